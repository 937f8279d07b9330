#include "Parameters.h"

#include <cmath>
#include <cstring>

namespace corvane {

namespace {

constexpr float kNoLimit = 3.4e38f;

constexpr ParameterInfo continuous(const char* name, const char* label, float def) {
    return {name, ParamKind::Continuous, 0, 0, kNoLimit, Stored::Given, label, def};
}
constexpr ParameterInfo onOff(const char* name, float def) {
    return {name, ParamKind::Switch, 2, 1, kNoLimit, Stored::Quantised, "", def};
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
    continuous("Main In", "dB", 0.5f),
    continuous("Main Out", "dB", 0.5f),
    continuous("Main Mix", "%", 0.5f),
    continuous("DlyL Fb", "dB", 0.0f),
    continuous("DlyR Fb", "dB", 0.0f),
    continuous("DlyL FbPan", "%", 0.0f),
    continuous("DlyR FbPan", "%", 1.0f),
    onOff("DlyL FbInv", 0.0f),
    onOff("DlyR FbInv", 0.0f),
    stepped("Mod LfoWave", 5, "", 0.0f),
    continuous("Mod LfoRate", "Hz", 0.5f),
    continuous("Mod LfoOffset", "deg", 0.5f),
    {"Mod LfoInit", ParamKind::Trigger, 0, 0, kNoLimit, Stored::AlwaysZero, "", 0.0f},
    continuous("Mod Source", "%", 1.0f),
    continuous("Flt Mod", "%", 0.5f),
    stepped("Flt Type", 3, "", 0.0f),
    continuous("Flt Cutoff", "Hz", 1.0f),
    continuous("Flt Res", "", 0.0f),
    continuous("Vco Manual", "x", 0.5f),
    continuous("Vco Mod", "%", 0.5f),
    onOff("DlyL DlyInv", 0.0f),
    onOff("DlyR DlyInv", 0.0f),
    continuous("Drv Gain", "dB", 0.0f),
    stepped("Mod EnvSpeed", 901, "ms", 0.0f),
    stepped("Flt Mode", 3, "", 0.0f),
    continuous("Tempo", "BPM", 0.35f),
    onOff("DlyL Mode", 0.0f),
    onOff("DlyR Mode", 0.0f),
    stepped("DlyL Num", 5, "", 0.0f),
    stepped("DlyR Num", 5, "", 0.0f),
    denominator("DlyL Den", Stored::Given),
    denominator("DlyR Den", Stored::Given),
    stepped("DlyL Range", 3, "ms", 1.0f),
    stepped("DlyR Range", 3, "ms", 1.0f),
    onOff("Mod LfoMode", 0.0f),
    stepped("Mod LfoNum", 5, "", 0.0f),
    denominator("Mod LfoDen", Stored::Quantised),
    stepped("DlyL Time", 1001, "ms", 0.4f),
    stepped("DlyR Time", 1001, "ms", 0.4f),
    choiceKept("Rvb Mode", 0.0f),
    choiceKept("Rvb Type", 0.0f),
    continuous("Rvb Damp", "%", 0.0f),
    continuous("Rvb Amt", "%", 0.5f),
    onOff("Main Bypass", 0.0f),
    onOff("Flt On", 0.0f),
    onOff("Drv On", 0.0f),
    onOff("Mod On", 0.0f),
    onOff("Vco On", 1.0f),
    onOff("Rvb On", 0.0f),
    onOff("Dly Link", 1.0f),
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

int32_t findParam(const char* name) {
    for (int32_t i = 0; i < kNumParams; ++i)
        if (std::strcmp(kParameters[i].name, name) == 0) return i;
    return -1;
}

}  // namespace corvane
