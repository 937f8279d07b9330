#include "EditorLayout.h"

#include "Parameters.h"

namespace corvane {

namespace {

using F = BitmapFormat;
using B = BitmapKind;
using M = Motif;

constexpr EditorBitmap knob(int32_t id, int32_t width, int32_t frameHeight) {
    return {id, width, 101 * frameHeight, 101, F::Palette8, B::Knob, M::None, nullptr};
}
constexpr EditorBitmap twoFrames(int32_t id, int32_t width, int32_t frameHeight, BitmapKind kind, Motif motif) {
    return {id, width, 2 * frameHeight, 2, F::Palette8, kind, motif, nullptr};
}
constexpr EditorBitmap slideSwitch(int32_t id, int32_t width, int32_t positions, int32_t frameHeight) {
    return {id, width, positions * frameHeight, positions, F::Palette8, B::SlideSwitch, M::None, nullptr};
}
constexpr EditorBitmap sectionLabel(int32_t id, int32_t width, int32_t frameHeight, const char* caption) {
    return {id, width, 2 * frameHeight, 2, F::Palette8, B::SectionLabel, M::None, caption};
}

using K = ControlKind;
using S = StartValue;

constexpr float kNoDefault = 0.5f;  // the kit's own default value

constexpr EditorControl dragKnob(int32_t tag, int32_t bitmap, ControlRect rect, float defaultValue,
                                 const char* caption) {
    return {tag, K::DragKnob, bitmap, rect, 101, true, defaultValue, S::Parameter, caption};
}
constexpr EditorControl button(int32_t tag, int32_t bitmap, ControlRect rect, float defaultValue,
                               StartValue start, const char* caption) {
    return {tag, K::OnOffButton, bitmap, rect, 2, true, defaultValue, start, caption};
}
// The note sign names a switch's note-value position.
constexpr EditorControl slide(int32_t tag, int32_t bitmap, ControlRect rect, int32_t positions,
                              float defaultValue, const char* caption) {
    return {tag, K::HorizontalSwitch, bitmap, rect, positions, true, defaultValue, S::Parameter, caption};
}
constexpr EditorControl label(int32_t tag, int32_t bitmap, ControlRect rect, StartValue start) {
    return {tag, K::OnOffButton, bitmap, rect, 2, false, kNoDefault, start, nullptr};
}
constexpr EditorControl display(int32_t tag, int32_t bitmap, ControlRect rect, int32_t frames, StartValue start) {
    return {tag, K::MovieBitmap, bitmap, rect, frames, false, kNoDefault, start, nullptr};
}
constexpr EditorControl meter(int32_t tag, ControlRect rect, const char* caption) {
    return {tag, K::MovieBitmap, 167, rect, 21, false, kNoDefault, S::Zero, caption};
}
constexpr EditorControl stepper(int32_t tag, int32_t bitmap, ControlRect rect) {
    return {tag, K::StepButton, bitmap, rect, 2, false, kNoDefault, S::Unset, nullptr};
}
constexpr EditorControl wave(int32_t tag, int32_t bitmap, ControlRect rect) {
    return {tag, K::OnOffButton, bitmap, rect, 2, false, kNoDefault, S::WaveSelection, nullptr};
}
constexpr EditorControl dragField(int32_t tag, ControlRect rect, const char* caption) {
    return {tag, K::DragField, kNoBitmap, rect, 0, false, kNoDefault, S::ParameterSquareRoot, caption};
}

}  // namespace

const std::array<EditorBitmap, kEditorBitmapCount> kEditorBitmaps{{
    {kFrontPanelBitmap, kEditorWidth, kEditorHeight, 1, F::Rgb24, B::FrontPanel, M::None, nullptr},
    {kRearPanelBitmap, kEditorWidth, kEditorHeight, 1, F::Palette8, B::RearPanel, M::None, nullptr},
    knob(104, 37, 36), knob(105, 37, 36), knob(116, 37, 36), knob(119, 37, 36),
    knob(108, 36, 36), knob(110, 36, 36), knob(115, 36, 36), knob(117, 36, 36), knob(118, 36, 36),
    knob(120, 36, 36),
    knob(109, 36, 37), knob(112, 36, 37), knob(113, 36, 37),
    knob(114, 37, 37),
    twoFrames(127, 25, 22, B::LampButton, M::AmberLamp),
    twoFrames(128, 24, 20, B::LampButton, M::RedLamp), twoFrames(129, 24, 20, B::LampButton, M::RedLamp),
    twoFrames(130, 24, 20, B::LampButton, M::RedLamp), twoFrames(131, 24, 20, B::LampButton, M::RedLamp),
    twoFrames(132, 24, 20, B::LampButton, M::RedLamp),
    slideSwitch(134, 27, 2, 13),
    slideSwitch(137, 22, 2, 12),
    slideSwitch(138, 23, 2, 12),
    slideSwitch(139, 30, 3, 13),
    slideSwitch(140, 31, 3, 11),
    sectionLabel(141, 8, 26, "VCO"),
    sectionLabel(142, 7, 40, "DLY R"),
    sectionLabel(143, 7, 25, "DRV"),
    sectionLabel(144, 6, 25, "FLT"),
    sectionLabel(145, 7, 35, "MAIN"),
    sectionLabel(146, 8, 26, "MOD"),
    sectionLabel(147, 7, 26, "RVB"),
    sectionLabel(148, 7, 40, "DLY L"),
    {149, 3, 4, 2, F::Palette4, B::LedPoint, M::None, nullptr},
    {150, 13, 176, 11, F::Palette8, B::LedDigit, M::None, nullptr},
    {151, 13, 208, 13, F::Palette8, B::LedDigit, M::None, nullptr},
    {153, 3, 16, 2, F::Palette4, B::LedColon, M::None, nullptr},
    twoFrames(154, 20, 19, B::Stepper, M::ArrowRight),
    twoFrames(155, 19, 19, B::Stepper, M::ArrowLeft),
    twoFrames(156, 19, 19, B::Stepper, M::ArrowRight),
    twoFrames(157, 19, 19, B::Stepper, M::ArrowLeft),
    twoFrames(160, 19, 19, B::Stepper, M::ArrowRight),
    twoFrames(161, 19, 19, B::Stepper, M::ArrowLeft),
    twoFrames(162, 14, 10, B::WaveSymbol, M::Sine),
    twoFrames(163, 14, 11, B::WaveSymbol, M::Square),
    twoFrames(164, 14, 12, B::WaveSymbol, M::Triangle),
    twoFrames(165, 14, 12, B::WaveSymbol, M::RandomSteps),
    twoFrames(166, 14, 12, B::WaveSymbol, M::Saw),
    {167, 7, 945, 21, F::Palette8, B::LevelMeter, M::None, nullptr},
}};

const std::array<EditorControl, kEditorControlCount> kEditorControls{{
    dragKnob(kDlyLFb, 104, {162, 29, 199, 65}, 0.0f, "FEEDBACK"),
    dragKnob(kDlyLFbPan, 104, {209, 29, 246, 65}, 0.0f, "PAN"),
    dragKnob(kDlyRFb, 105, {162, 93, 199, 129}, 0.0f, "FEEDBACK"),
    dragKnob(kDlyRFbPan, 105, {209, 93, 246, 129}, 1.0f, "PAN"),
    dragKnob(kFltRes, 108, {486, 29, 522, 65}, 0.0f, "RESO"),
    dragKnob(kFltCutoff, 109, {440, 28, 476, 65}, 1.0f, "CUTOFF"),
    dragKnob(kFltMod, 110, {533, 29, 569, 65}, 0.5f, "MOD"),
    dragKnob(kModLfoRate, 112, {392, 93, 428, 130}, 0.5f, "RATE"),
    dragKnob(kModLfoOffset, 113, {439, 93, 475, 130}, 0.5f, "OFFSET"),
    dragKnob(kModSource, 114, {486, 93, 523, 130}, 1.0f, "LFO/ENV"),
    dragKnob(kModEnvSpeed, 114, {532, 93, 569, 130}, 11.0f / 111.0f, "SPEED"),
    dragKnob(kDrvGain, 115, {600, 29, 636, 65}, 0.0f, "GAIN"),
    dragKnob(kMainIn, 116, {672, 29, 709, 65}, 0.5f, "INPUT"),
    dragKnob(kMainMix, 116, {719, 29, 756, 65}, 0.5f, "MIX"),
    dragKnob(kMainOut, 116, {766, 29, 803, 65}, 0.5f, "OUTPUT"),
    dragKnob(kVcoManual, 117, {599, 93, 635, 129}, 0.5f, "MANUAL"),
    dragKnob(kVcoMod, 118, {646, 93, 682, 129}, 0.5f, "MOD"),
    dragKnob(kRvbDamp, 119, {758, 93, 795, 129}, 0.5f, "DAMP"),
    dragKnob(kRvbAmt, 120, {805, 93, 841, 129}, 0.0f, "AMOUNT"),
    {kMainBypass, K::OnOffButton, 127, {814, 44, 839, 66}, 2, false, kNoDefault, S::Parameter, "BYPASS"},
    button(kDlyLink, 132, {67, 70, 91, 90}, 1.0f, S::LinkActive, "LINK"),
    button(kDlyLDlyInv, 128, {258, 54, 282, 74}, 0.0f, S::Parameter, "\xc3\x98 DLY"),
    button(kDlyRDlyInv, 129, {258, 118, 282, 138}, 0.0f, S::Parameter, "\xc3\x98 DLY"),
    button(kDlyLFbInv, 130, {258, 27, 282, 47}, 0.0f, S::Parameter, "\xc3\x98 FB"),
    button(kDlyRFbInv, 131, {258, 91, 282, 111}, 0.0f, S::Parameter, "\xc3\x98 FB"),
    slide(kDlyLMode, 134, {87, 25, 114, 38}, 2, 0.0f, "ms|\xe2\x99\xaa"),
    slide(kDlyRMode, 134, {87, 89, 114, 102}, 2, 0.0f, "ms|\xe2\x99\xaa"),
    slide(kDlyLRange, 139, {122, 25, 152, 38}, 3, 1.0f, ".1|1|5"),
    slide(kDlyRRange, 139, {122, 89, 152, 102}, 3, 1.0f, ".1|1|5"),
    slide(kModLfoMode, 137, {321, 89, 343, 101}, 2, 0.0f, "Hz|\xe2\x99\xaa"),
    slide(kFltMode, 140, {397, 25, 428, 36}, 3, 0.0f, "IN|FB|FX"),
    slide(kFltType, 140, {397, 55, 428, 66}, 3, 0.0f, "LP|BP|HP"),
    slide(kRvbMode, 138, {721, 89, 744, 101}, 2, 0.0f, "FX|OUT"),
    slide(kRvbType, 138, {721, 120, 744, 132}, 2, 0.0f, "SPR|PLT"),
    label(kTagLeftDelayLabel, 148, {59, 19, 66, 59}, S::Zero),
    label(kTagRightDelayLabel, 142, {59, 83, 66, 123}, S::Zero),
    label(kFltOn, 144, {382, 19, 388, 44}, S::Parameter),
    label(kDrvOn, 143, {585, 19, 592, 44}, S::Parameter),
    display(kTagMainLabel, 145, {657, 18, 664, 53}, 2, S::BypassInverse),
    label(kModOn, 146, {290, 82, 298, 108}, S::Parameter),
    label(kVcoOn, 141, {584, 83, 592, 109}, S::Parameter),
    label(kRvbOn, 147, {697, 82, 704, 108}, S::Parameter),
    display(kTagDigit1, 151, {298, 26, 311, 42}, 13, S::Unset),
    display(kTagDigit2, 150, {314, 26, 327, 42}, 11, S::Unset),
    display(kTagDigit3, 150, {330, 26, 343, 42}, 11, S::Unset),
    display(kTagDigit4, 150, {347, 26, 360, 42}, 11, S::Unset),
    display(kTagPoint1, 149, {311, 40, 314, 42}, 2, S::Unset),
    display(kTagPoint2, 149, {327, 40, 330, 42}, 2, S::Unset),
    display(kTagPoint3, 149, {343, 40, 346, 42}, 2, S::Unset),
    display(kTagColon1, 153, {311, 30, 314, 38}, 2, S::Unset),
    display(kTagColon2, 153, {327, 30, 330, 38}, 2, S::Unset),
    display(kTagColon3, 153, {344, 30, 347, 38}, 2, S::Unset),
    stepper(kTagLeftDelayLeftStep, 155, {91, 50, 110, 69}),
    stepper(kTagLeftDelayRightStep, 154, {127, 50, 147, 69}),
    stepper(kTagRightDelayLeftStep, 157, {91, 114, 110, 133}),
    stepper(kTagRightDelayRightStep, 156, {128, 114, 147, 133}),
    stepper(kTagModulationLeftStep, 161, {305, 114, 324, 133}),
    stepper(kTagModulationRightStep, 160, {341, 114, 360, 133}),
    wave(kTagWaveSine, 162, {371, 81, 385, 91}),
    wave(kTagWaveSquare, 163, {371, 91, 385, 102}),
    wave(kTagWaveTriangle, 164, {371, 102, 385, 114}),
    wave(kTagWaveSaw, 166, {371, 114, 385, 126}),
    wave(kTagWaveRandomSteps, 165, {371, 126, 385, 138}),
    dragField(kDlyLTime, {113, 48, 124, 70}, "TIME"),
    dragField(kDlyRTime, {113, 112, 124, 134}, "TIME"),
    dragField(kTempo, {293, 21, 364, 46}, nullptr),
    meter(kTagLeftMeter, {43, 23, 50, 68}, "L"),
    meter(kTagRightMeter, {43, 87, 50, 132}, "R"),
    {kTagRearPanel, K::SplashScreen, kRearPanelBitmap, {307, 51, 352, 75}, 1, false, kNoDefault, S::Zero, nullptr},
}};

const EditorBitmap* findEditorBitmap(int32_t id) {
    for (const EditorBitmap& bitmap : kEditorBitmaps) {
        if (bitmap.id == id) return &bitmap;
    }
    return nullptr;
}

int32_t findEditorControl(int32_t tag) {
    for (int32_t row = 0; row < kEditorControlCount; ++row) {
        if (kEditorControls[row].tag == tag) return row;
    }
    return -1;
}

}  // namespace corvane
