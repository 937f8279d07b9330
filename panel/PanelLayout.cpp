#include "panel/PanelLayout.h"

#include "params/Parameters.h"

namespace corvane {

namespace {

using F = BitmapFormat;
using B = BitmapKind;
using M = Motif;

constexpr PanelBitmap knob(int32_t id, int32_t width, int32_t frameHeight) {
    return {id, width, 101 * frameHeight, 101, F::Palette8, B::Knob, M::None, nullptr};
}
constexpr PanelBitmap twoFrames(int32_t id, int32_t width, int32_t frameHeight, BitmapKind kind, Motif motif) {
    return {id, width, 2 * frameHeight, 2, F::Palette8, kind, motif, nullptr};
}
constexpr PanelBitmap slideSwitch(int32_t id, int32_t width, int32_t positions, int32_t frameHeight) {
    return {id, width, positions * frameHeight, positions, F::Palette8, B::SlideSwitch, M::None, nullptr};
}
constexpr PanelBitmap sectionLabel(int32_t id, int32_t width, int32_t frameHeight, const char* caption) {
    return {id, width, 2 * frameHeight, 2, F::Palette8, B::SectionLabel, M::None, caption};
}

using K = ControlKind;
using S = StartValue;

constexpr PanelControl dragKnob(int32_t tag, int32_t bitmap, ControlRect rect, const char* caption) {
    return {tag, K::DragKnob, bitmap, rect, 101, S::Parameter, caption};
}
constexpr PanelControl button(int32_t tag, int32_t bitmap, ControlRect rect, StartValue start, const char* caption) {
    return {tag, K::OnOffButton, bitmap, rect, 2, start, caption};
}
// The note sign names a switch's note-value position.
constexpr PanelControl slide(int32_t tag, int32_t bitmap, ControlRect rect, int32_t positions, const char* caption) {
    return {tag, K::HorizontalSwitch, bitmap, rect, positions, S::Parameter, caption};
}
constexpr PanelControl label(int32_t tag, int32_t bitmap, ControlRect rect, StartValue start) {
    return {tag, K::OnOffButton, bitmap, rect, 2, start, nullptr};
}
constexpr PanelControl display(int32_t tag, int32_t bitmap, ControlRect rect, int32_t frames, StartValue start) {
    return {tag, K::MovieBitmap, bitmap, rect, frames, start, nullptr};
}
constexpr PanelControl meter(int32_t tag, ControlRect rect, const char* caption) {
    return {tag, K::MovieBitmap, art::kLevelMeter, rect, 21, S::Zero, caption};
}
constexpr PanelControl stepper(int32_t tag, int32_t bitmap, ControlRect rect) {
    return {tag, K::StepButton, bitmap, rect, 2, S::Unset, nullptr};
}
constexpr PanelControl wave(int32_t tag, int32_t bitmap, ControlRect rect) {
    return {tag, K::OnOffButton, bitmap, rect, 2, S::WaveSelection, nullptr};
}
constexpr PanelControl dragField(int32_t tag, ControlRect rect, const char* caption) {
    return {tag, K::DragField, art::kNone, rect, 0, S::ParameterSquareRoot, caption};
}

}  // namespace

const std::array<PanelBitmap, kPanelBitmapCount> kPanelBitmaps{{
    {art::kFrontPanel, kPanelWidth, kPanelHeight, 1, F::Rgb24, B::FrontPanel, M::None, nullptr},
    {art::kRearPanel, kPanelWidth, kPanelHeight, 1, F::Palette8, B::RearPanel, M::None, nullptr},
    knob(art::kLeftDelayKnob, 37, 36),
    knob(art::kRightDelayKnob, 37, 36),
    knob(art::kMainKnob, 37, 36),
    knob(art::kDampKnob, 37, 36),
    knob(art::kResonanceKnob, 36, 36),
    knob(art::kFilterModKnob, 36, 36),
    knob(art::kDriveKnob, 36, 36),
    knob(art::kVcoManualKnob, 36, 36),
    knob(art::kVcoModKnob, 36, 36),
    knob(art::kReverbAmountKnob, 36, 36),
    knob(art::kCutoffKnob, 36, 37),
    knob(art::kLfoRateKnob, 36, 37),
    knob(art::kLfoOffsetKnob, 36, 37),
    knob(art::kModSourceKnob, 37, 37),
    twoFrames(art::kBypassButton, 25, 22, B::LampButton, M::AmberLamp),
    twoFrames(art::kLeftDelayInvertButton, 24, 20, B::LampButton, M::RedLamp),
    twoFrames(art::kRightDelayInvertButton, 24, 20, B::LampButton, M::RedLamp),
    twoFrames(art::kLeftFeedbackInvertButton, 24, 20, B::LampButton, M::RedLamp),
    twoFrames(art::kRightFeedbackInvertButton, 24, 20, B::LampButton, M::RedLamp),
    twoFrames(art::kLinkButton, 24, 20, B::LampButton, M::RedLamp),
    slideSwitch(art::kDelayModeSwitch, 27, 2, 13),
    slideSwitch(art::kLfoModeSwitch, 22, 2, 12),
    slideSwitch(art::kReverbSwitch, 23, 2, 12),
    slideSwitch(art::kRangeSwitch, 30, 3, 13),
    slideSwitch(art::kFilterSwitch, 31, 3, 11),
    sectionLabel(art::kVcoLabel, 8, 26, "VCO"),
    sectionLabel(art::kRightDelayLabel, 7, 40, "DLY R"),
    sectionLabel(art::kDriveLabel, 7, 25, "DRV"),
    sectionLabel(art::kFilterLabel, 6, 25, "FLT"),
    sectionLabel(art::kMainLabel, 7, 35, "MAIN"),
    sectionLabel(art::kModLabel, 8, 26, "MOD"),
    sectionLabel(art::kReverbLabel, 7, 26, "RVB"),
    sectionLabel(art::kLeftDelayLabel, 7, 40, "DLY L"),
    {art::kLedPoint, 3, 4, 2, F::Palette4, B::LedPoint, M::None, nullptr},
    {art::kLedDigit, 13, 176, 11, F::Palette8, B::LedDigit, M::None, nullptr},
    {art::kLedSignDigit, 13, 208, 13, F::Palette8, B::LedDigit, M::None, nullptr},
    {art::kLedColon, 3, 16, 2, F::Palette4, B::LedColon, M::None, nullptr},
    twoFrames(art::kLeftDelayRightStepper, 20, 19, B::Stepper, M::ArrowRight),
    twoFrames(art::kLeftDelayLeftStepper, 19, 19, B::Stepper, M::ArrowLeft),
    twoFrames(art::kRightDelayRightStepper, 19, 19, B::Stepper, M::ArrowRight),
    twoFrames(art::kRightDelayLeftStepper, 19, 19, B::Stepper, M::ArrowLeft),
    twoFrames(art::kModRightStepper, 19, 19, B::Stepper, M::ArrowRight),
    twoFrames(art::kModLeftStepper, 19, 19, B::Stepper, M::ArrowLeft),
    twoFrames(art::kSineWave, 14, 10, B::WaveSymbol, M::Sine),
    twoFrames(art::kSquareWave, 14, 11, B::WaveSymbol, M::Square),
    twoFrames(art::kTriangleWave, 14, 12, B::WaveSymbol, M::Triangle),
    twoFrames(art::kRandomStepsWave, 14, 12, B::WaveSymbol, M::RandomSteps),
    twoFrames(art::kSawWave, 14, 12, B::WaveSymbol, M::Saw),
    {art::kLevelMeter, 7, 945, 21, F::Palette8, B::LevelMeter, M::None, nullptr},
}};

const std::array<PanelControl, kPanelControlCount> kPanelControls{{
    dragKnob(kDlyLFb, art::kLeftDelayKnob, {162, 29, 199, 65}, "FEEDBACK"),
    dragKnob(kDlyLFbPan, art::kLeftDelayKnob, {209, 29, 246, 65}, "PAN"),
    dragKnob(kDlyRFb, art::kRightDelayKnob, {162, 93, 199, 129}, "FEEDBACK"),
    dragKnob(kDlyRFbPan, art::kRightDelayKnob, {209, 93, 246, 129}, "PAN"),
    dragKnob(kFltRes, art::kResonanceKnob, {486, 29, 522, 65}, "RESO"),
    dragKnob(kFltCutoff, art::kCutoffKnob, {440, 28, 476, 65}, "CUTOFF"),
    dragKnob(kFltMod, art::kFilterModKnob, {533, 29, 569, 65}, "MOD"),
    dragKnob(kModLfoRate, art::kLfoRateKnob, {392, 93, 428, 130}, "RATE"),
    dragKnob(kModLfoOffset, art::kLfoOffsetKnob, {439, 93, 475, 130}, "OFFSET"),
    dragKnob(kModSource, art::kModSourceKnob, {486, 93, 523, 130}, "LFO/ENV"),
    dragKnob(kModEnvSpeed, art::kModSourceKnob, {532, 93, 569, 130}, "SPEED"),
    dragKnob(kDrvGain, art::kDriveKnob, {600, 29, 636, 65}, "GAIN"),
    dragKnob(kMainIn, art::kMainKnob, {672, 29, 709, 65}, "INPUT"),
    dragKnob(kMainMix, art::kMainKnob, {719, 29, 756, 65}, "MIX"),
    dragKnob(kMainOut, art::kMainKnob, {766, 29, 803, 65}, "OUTPUT"),
    dragKnob(kVcoManual, art::kVcoManualKnob, {599, 93, 635, 129}, "MANUAL"),
    dragKnob(kVcoMod, art::kVcoModKnob, {646, 93, 682, 129}, "MOD"),
    dragKnob(kRvbDamp, art::kDampKnob, {758, 93, 795, 129}, "DAMP"),
    dragKnob(kRvbAmt, art::kReverbAmountKnob, {805, 93, 841, 129}, "AMOUNT"),
    button(kMainBypass, art::kBypassButton, {814, 44, 839, 66}, S::Parameter, "BYPASS"),
    button(kDlyLink, art::kLinkButton, {67, 70, 91, 90}, S::LinkActive, "LINK"),
    button(kDlyLDlyInv, art::kLeftDelayInvertButton, {258, 54, 282, 74}, S::Parameter, "\xc3\x98 DLY"),
    button(kDlyRDlyInv, art::kRightDelayInvertButton, {258, 118, 282, 138}, S::Parameter, "\xc3\x98 DLY"),
    button(kDlyLFbInv, art::kLeftFeedbackInvertButton, {258, 27, 282, 47}, S::Parameter, "\xc3\x98 FB"),
    button(kDlyRFbInv, art::kRightFeedbackInvertButton, {258, 91, 282, 111}, S::Parameter, "\xc3\x98 FB"),
    slide(kDlyLMode, art::kDelayModeSwitch, {87, 25, 114, 38}, 2, "ms|\xe2\x99\xaa"),
    slide(kDlyRMode, art::kDelayModeSwitch, {87, 89, 114, 102}, 2, "ms|\xe2\x99\xaa"),
    slide(kDlyLRange, art::kRangeSwitch, {122, 25, 152, 38}, 3, ".1|1|5"),
    slide(kDlyRRange, art::kRangeSwitch, {122, 89, 152, 102}, 3, ".1|1|5"),
    slide(kModLfoMode, art::kLfoModeSwitch, {321, 89, 343, 101}, 2, "Hz|\xe2\x99\xaa"),
    slide(kFltMode, art::kFilterSwitch, {397, 25, 428, 36}, 3, "IN|FB|FX"),
    slide(kFltType, art::kFilterSwitch, {397, 55, 428, 66}, 3, "LP|BP|HP"),
    slide(kRvbMode, art::kReverbSwitch, {721, 89, 744, 101}, 2, "FX|OUT"),
    slide(kRvbType, art::kReverbSwitch, {721, 120, 744, 132}, 2, "SPR|PLT"),
    label(kTagLeftDelayLabel, art::kLeftDelayLabel, {59, 19, 66, 59}, S::Zero),
    label(kTagRightDelayLabel, art::kRightDelayLabel, {59, 83, 66, 123}, S::Zero),
    label(kFltOn, art::kFilterLabel, {382, 19, 388, 44}, S::Parameter),
    label(kDrvOn, art::kDriveLabel, {585, 19, 592, 44}, S::Parameter),
    display(kTagMainLabel, art::kMainLabel, {657, 18, 664, 53}, 2, S::BypassInverse),
    label(kModOn, art::kModLabel, {290, 82, 298, 108}, S::Parameter),
    label(kVcoOn, art::kVcoLabel, {584, 83, 592, 109}, S::Parameter),
    label(kRvbOn, art::kReverbLabel, {697, 82, 704, 108}, S::Parameter),
    display(kTagDigit1, art::kLedSignDigit, {298, 26, 311, 42}, 13, S::Unset),
    display(kTagDigit2, art::kLedDigit, {314, 26, 327, 42}, 11, S::Unset),
    display(kTagDigit3, art::kLedDigit, {330, 26, 343, 42}, 11, S::Unset),
    display(kTagDigit4, art::kLedDigit, {347, 26, 360, 42}, 11, S::Unset),
    display(kTagPoint1, art::kLedPoint, {311, 40, 314, 42}, 2, S::Unset),
    display(kTagPoint2, art::kLedPoint, {327, 40, 330, 42}, 2, S::Unset),
    display(kTagPoint3, art::kLedPoint, {343, 40, 346, 42}, 2, S::Unset),
    display(kTagColon1, art::kLedColon, {311, 30, 314, 38}, 2, S::Unset),
    display(kTagColon2, art::kLedColon, {327, 30, 330, 38}, 2, S::Unset),
    display(kTagColon3, art::kLedColon, {344, 30, 347, 38}, 2, S::Unset),
    stepper(kTagLeftDelayLeftStep, art::kLeftDelayLeftStepper, {91, 50, 110, 69}),
    stepper(kTagLeftDelayRightStep, art::kLeftDelayRightStepper, {127, 50, 147, 69}),
    stepper(kTagRightDelayLeftStep, art::kRightDelayLeftStepper, {91, 114, 110, 133}),
    stepper(kTagRightDelayRightStep, art::kRightDelayRightStepper, {128, 114, 147, 133}),
    stepper(kTagModulationLeftStep, art::kModLeftStepper, {305, 114, 324, 133}),
    stepper(kTagModulationRightStep, art::kModRightStepper, {341, 114, 360, 133}),
    wave(kTagWaveSine, art::kSineWave, {371, 81, 385, 91}),
    wave(kTagWaveSquare, art::kSquareWave, {371, 91, 385, 102}),
    wave(kTagWaveTriangle, art::kTriangleWave, {371, 102, 385, 114}),
    wave(kTagWaveSaw, art::kSawWave, {371, 114, 385, 126}),
    wave(kTagWaveRandomSteps, art::kRandomStepsWave, {371, 126, 385, 138}),
    dragField(kDlyLTime, {113, 48, 124, 70}, "TIME"),
    dragField(kDlyRTime, {113, 112, 124, 134}, "TIME"),
    dragField(kTempo, {293, 21, 364, 46}, nullptr),
    meter(kTagLeftMeter, {43, 23, 50, 68}, "L"),
    meter(kTagRightMeter, {43, 87, 50, 132}, "R"),
    {kTagRearPanel, K::SplashScreen, art::kRearPanel, {307, 51, 352, 75}, 1, S::Zero, nullptr},
}};

const PanelBitmap* findPanelBitmap(int32_t id) {
    for (const PanelBitmap& bitmap : kPanelBitmaps) {
        if (bitmap.id == id) return &bitmap;
    }
    return nullptr;
}

int32_t findPanelControl(int32_t tag) {
    for (int32_t row = 0; row < kPanelControlCount; ++row) {
        if (kPanelControls[row].tag == tag) return row;
    }
    return -1;
}

const PanelControl& panelControl(int32_t tag) { return kPanelControls[findPanelControl(tag)]; }

float defaultValueOf(const PanelControl& control) {
    return isParam(control.tag) ? kParameters[control.tag].defaultValue : 0.5f;
}

}  // namespace corvane
