#include "dx/page/PageLayout.h"

#include "panel/PanelForm.h"

namespace corvane::dx {
namespace {

using K = ControlKind;

struct DialogItem {
    int32_t id;
    ControlKind kind;
    int32_t tag;
};

constexpr DialogItem kDialog[kPageControlCount] = {
    {1000, K::Knob, kDlyLFb},
    {1001, K::Knob, kDlyRFb},
    {1002, K::Knob, kDlyLFbPan},
    {1003, K::Knob, kDlyRFbPan},
    {1004, K::Knob, kFltCutoff},
    {1005, K::Knob, kFltRes},
    {1006, K::Knob, kFltMod},
    {1007, K::Knob, kDrvGain},
    {1008, K::Knob, kMainIn},
    {1009, K::Knob, kMainMix},
    {1010, K::Knob, kMainOut},
    {1011, K::Knob, kModLfoRate},
    {1012, K::Knob, kModLfoOffset},
    {1013, K::Knob, kModSource},
    {1014, K::Knob, kModEnvSpeed},
    {1015, K::Knob, kVcoManual},
    {1016, K::Knob, kVcoMod},
    {1017, K::Knob, kRvbDamp},
    {1018, K::Knob, kRvbAmt},
    {1069, K::DragStrip, kDlyLTime},
    {1070, K::DragStrip, kDlyRTime},
    {1071, K::DragStrip, kTempo},
    {1019, K::PushButton, kDlyLink},
    {1020, K::PushButton, kDlyLFbInv},
    {1021, K::PushButton, kDlyLDlyInv},
    {1022, K::PushButton, kDlyRFbInv},
    {1023, K::PushButton, kDlyRDlyInv},
    {1024, K::PushButton, kMainBypass},
    {1026, K::Switch, kDlyLMode},
    {1027, K::Switch, kDlyRMode},
    {1028, K::Switch, kDlyLRange},
    {1029, K::Switch, kDlyRRange},
    {1030, K::Switch, kModLfoMode},
    {1031, K::Switch, kFltMode},
    {1032, K::Switch, kFltType},
    {1033, K::Switch, kRvbMode},
    {1034, K::Switch, kRvbType},
    {1035, K::Lamp, kTagLeftDelayLabel},
    {1036, K::Lamp, kTagRightDelayLabel},
    {1037, K::Lamp, kModOn},
    {1038, K::Lamp, kFltOn},
    {1039, K::Lamp, kDrvOn},
    {1040, K::Lamp, kVcoOn},
    {1041, K::Lamp, kTagMainLabel},
    {1042, K::Lamp, kRvbOn},
    {1043, K::Lamp, kTagWaveSine},
    {1044, K::Lamp, kTagWaveSquare},
    {1045, K::Lamp, kTagWaveTriangle},
    {1046, K::Lamp, kTagWaveSaw},
    {1047, K::Lamp, kTagWaveRandomSteps},
    {1048, K::KickButton, kTagLeftDelayLeftStep},
    {1049, K::KickButton, kTagLeftDelayRightStep},
    {1050, K::KickButton, kTagRightDelayLeftStep},
    {1051, K::KickButton, kTagRightDelayRightStep},
    {1052, K::KickButton, kTagModulationLeftStep},
    {1053, K::KickButton, kTagModulationRightStep},
    {kIdLeftMeter, K::FilmStrip, kTagLeftMeter},
    {kIdRightMeter, K::FilmStrip, kTagRightMeter},
    {1056, K::FilmStrip, kTagDigit1},
    {1057, K::FilmStrip, kTagDigit2},
    {1058, K::FilmStrip, kTagDigit3},
    {1059, K::FilmStrip, kTagDigit4},
    {1060, K::FilmStrip, kTagPoint1},
    {1061, K::FilmStrip, kTagPoint2},
    {1062, K::FilmStrip, kTagPoint3},
    {1063, K::FilmStrip, kTagColon1},
    {1064, K::FilmStrip, kTagColon2},
    {1065, K::FilmStrip, kTagColon3},
};

std::array<PageControl, kPageControlCount> makeControls() {
    std::array<PageControl, kPageControlCount> controls{};
    for (int32_t i = 0; i < kPageControlCount; ++i) {
        const DialogItem& item = kDialog[i];
        const PanelControl& panel = panelControl(item.tag);
        const ControlRect r = kPageForm.rectOf(panel);
        controls[i] = {item.id, item.kind, item.tag, r.left, r.top, r.width(), r.height(), panel.bitmapId,
                       panel.frames > 0 ? panel.frames : 1, kPageForm.restoredValueOf(panel)};
    }
    return controls;
}

}  // namespace

const std::array<PageControl, kPageControlCount>& pageControls() {
    static const std::array<PageControl, kPageControlCount> controls = makeControls();
    return controls;
}

int32_t rowOfTag(int32_t tag) {
    const auto& controls = pageControls();
    for (int32_t i = 0; i < kPageControlCount; ++i)
        if (controls[i].tag == tag) return i;
    return -1;
}

int32_t rowOfId(int32_t id) {
    const auto& controls = pageControls();
    for (int32_t i = 0; i < kPageControlCount; ++i)
        if (controls[i].id == id) return i;
    return -1;
}

}  // namespace corvane::dx
