#include "params/Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane {

namespace {

constexpr float kNoLimit = 3.4e38f;

constexpr ParameterInfo continuous(const char* name, const char* label, float def) {
    return {name, ParamKind::Continuous, 0, 0, kNoLimit, Stored::Given, label, def};
}
constexpr const char* kOffOn[] = {"off", "on"};
constexpr const char* kTimeNote[] = {"time", "note"};
constexpr const char* kFreqNote[] = {"freq", "note"};
constexpr const char* kWaves[] = {"sin", "sqr", "tri", "saw", "s&h"};
constexpr const char* kFilterTypes[] = {"LPF", "BPF", "HPF"};
constexpr const char* kFilterModes[] = {"in", "fb", "fx"};
constexpr const char* kReverbModes[] = {"fx", "out"};
constexpr const char* kReverbTypes[] = {"spring", "plate"};

constexpr ParameterInfo onOff(const char* name, float def) {
    return ParameterInfo{name, ParamKind::Switch, 2, 1, kNoLimit, Stored::Quantised, "", def}.named(kOffOn);
}
// A two-way choice whose written value is kept as it is.
constexpr ParameterInfo choiceKept(const char* name, float def) {
    return {name, ParamKind::Switch, 2, 0, kNoLimit, Stored::Given, "", def};
}
constexpr ParameterInfo stepped(const char* name, int32_t steps, const char* label, float def) {
    return {name, ParamKind::Stepped, steps, steps - 1, kNoLimit, Stored::Quantised, label, def};
}
// Note denominators: 13 steps of 1/13, the last reached from 23/26 upwards.
// The value kept is either the quantised or the written one.
constexpr ParameterInfo denominator(const char* name, Stored stored) {
    return {name, ParamKind::Stepped, 13, 13, kMaxDenominatorValue, stored, "", 0.0f};
}

}  // namespace

const std::array<ParameterInfo, kNumParams> kParameters{{
    continuous("Main In", "dB", 0.5f).drivenBy(20),
    continuous("Main Out", "dB", 0.5f).drivenBy(22),
    continuous("Main Mix", "%", 0.5f).drivenBy(21),
    continuous("DlyL Fb", "dB", 0.0f).drivenBy(23).pairedWith(kDlyRFb),
    continuous("DlyR Fb", "dB", 0.0f).drivenBy(24).pairedWith(kDlyLFb),
    continuous("DlyL FbPan", "%", 0.0f).drivenBy(25).pairedWith(kDlyRFbPan),
    continuous("DlyR FbPan", "%", 1.0f).drivenBy(26).pairedWith(kDlyLFbPan),
    onOff("DlyL FbInv", 0.0f).drivenBy(27).pairedWith(kDlyRFbInv),
    onOff("DlyR FbInv", 0.0f).drivenBy(28).pairedWith(kDlyLFbInv),
    stepped("Mod LfoWave", 5, "", 0.0f).drivenBy(29).named(kWaves),
    continuous("Mod LfoRate", "Hz", 0.5f).drivenBy(30),
    continuous("Mod LfoOffset", "deg", 0.5f).drivenBy(31),
    ParameterInfo{"Mod LfoInit", ParamKind::Trigger, 0, 0, kNoLimit, Stored::AlwaysZero, "", 0.0f}.drivenBy(35),
    continuous("Mod Source", "%", 1.0f).drivenBy(41),
    continuous("Flt Mod", "%", 0.5f).drivenBy(44),
    stepped("Flt Type", 3, "", 0.0f).drivenBy(45).named(kFilterTypes),
    continuous("Flt Cutoff", "Hz", 1.0f).drivenBy(46),
    continuous("Flt Res", "", 0.0f).drivenBy(47),
    continuous("Vco Manual", "x", 0.5f).drivenBy(48),
    continuous("Vco Mod", "%", 0.5f).drivenBy(49),
    onOff("DlyL DlyInv", 0.0f).drivenBy(50).pairedWith(kDlyRDlyInv),
    onOff("DlyR DlyInv", 0.0f).drivenBy(51).pairedWith(kDlyLDlyInv),
    continuous("Drv Gain", "dB", 0.0f).drivenBy(52),
    stepped("Mod EnvSpeed", 901, "ms", 0.0f).drivenBy(53),
    stepped("Flt Mode", 3, "", 0.0f).drivenBy(54).named(kFilterModes),
    continuous("Tempo", "BPM", 0.35f).drivenBy(55),
    onOff("DlyL Mode", 0.0f).drivenBy(56).pairedWith(kDlyRMode).named(kTimeNote),
    onOff("DlyR Mode", 0.0f).drivenBy(57).pairedWith(kDlyLMode).named(kTimeNote),
    stepped("DlyL Num", 5, "", 0.0f).drivenBy(58).pairedWith(kDlyRNum),
    stepped("DlyR Num", 5, "", 0.0f).drivenBy(59).pairedWith(kDlyLNum),
    denominator("DlyL Den", Stored::Given).drivenBy(60).pairedWith(kDlyRDen),
    denominator("DlyR Den", Stored::Given).drivenBy(61).pairedWith(kDlyLDen),
    stepped("DlyL Range", 3, "ms", 1.0f).drivenBy(62).pairedWith(kDlyRRange),
    stepped("DlyR Range", 3, "ms", 1.0f).drivenBy(63).pairedWith(kDlyLRange),
    onOff("Mod LfoMode", 0.0f).drivenBy(75).named(kFreqNote),
    stepped("Mod LfoNum", 5, "", 0.0f).drivenBy(76),
    denominator("Mod LfoDen", Stored::Quantised).drivenBy(77),
    stepped("DlyL Time", 1001, "ms", 0.4f).drivenBy(78).pairedWith(kDlyRTime),
    stepped("DlyR Time", 1001, "ms", 0.4f).drivenBy(79).pairedWith(kDlyLTime),
    choiceKept("Rvb Mode", 0.0f).drivenBy(85).named(kReverbModes),
    choiceKept("Rvb Type", 0.0f).drivenBy(86).named(kReverbTypes),
    continuous("Rvb Damp", "%", 0.0f).drivenBy(87),
    continuous("Rvb Amt", "%", 0.5f).drivenBy(88),
    onOff("Main Bypass", 0.0f).drivenBy(89),
    onOff("Flt On", 0.0f).drivenBy(90),
    onOff("Drv On", 0.0f).drivenBy(102),
    onOff("Mod On", 0.0f).drivenBy(103),
    onOff("Vco On", 1.0f).drivenBy(104),
    onOff("Rvb On", 0.0f).drivenBy(105),
    onOff("Dly Link", 1.0f).drivenBy(106).notAutomatable(),
}};

float quantiseSteps(float v, int32_t n) {
    return static_cast<float>(std::floor(static_cast<double>(n) * v + 0.5) / n);
}

float appliedValue(int32_t index, float v) {
    if (!isParam(index) || kParameters[index].divisor == 0) return v;
    const ParameterInfo& p = kParameters[index];
    const float q = quantiseSteps(v, p.divisor);
    return q < p.maxQuantised ? q : p.maxQuantised;
}

float storedValue(int32_t index, float v) {
    if (!isParam(index)) return v;
    switch (kParameters[index].stored) {
        case Stored::Given: return v;
        case Stored::Quantised: return appliedValue(index, v);
        case Stored::AlwaysZero: return 0.0f;
    }
    return v;
}

int32_t stepIndex(int32_t index, float stored) {
    if (!isParam(index)) return 0;
    const int32_t divisor = kParameters[index].divisor;
    const double scale = divisor > 0 ? divisor : 1;
    return static_cast<int32_t>(scale * appliedValue(index, stored) + 0.5);
}

const char* choiceName(int32_t index, int32_t step) {
    if (!isParam(index) || !kParameters[index].choices || step < 0 || step >= kParameters[index].steps) return nullptr;
    return kParameters[index].choices[step];
}

int32_t clampedStep(int32_t index, float stored) {
    if (!isParam(index)) return 0;
    return std::clamp(stepIndex(index, stored), 0, kParameters[index].steps - 1);
}

int32_t findParam(const char* name) {
    for (int32_t i = 0; i < kNumParams; ++i)
        if (std::strcmp(kParameters[i].name, name) == 0) return i;
    return -1;
}

}  // namespace corvane
