#include "dx/ParamInfo.h"

#include <array>
#include <cmath>

namespace corvane::dx {

namespace {

constexpr MP_CAPS kEveryCurve =
    MP_CAPS_CURVE_JUMP | MP_CAPS_CURVE_LINEAR | MP_CAPS_CURVE_SQUARE | MP_CAPS_CURVE_INVSQUARE;

void copyText(const char* text, WCHAR (&field)[32]) {
    int32_t i = 0;
    for (; text[i] != '\0' && i < 31; ++i) field[i] = static_cast<WCHAR>(text[i]);
    for (; i < 32; ++i) field[i] = 0;
}

MP_PARAMINFO describe(int32_t index) {
    MP_PARAMINFO info{};
    info.mpType = MPT_FLOAT;
    info.mpdMaxValue = 1.0f;
    if (!isParam(index)) return info;  // a meter: no name, no curves

    const ParameterInfo& p = kParameters[index];
    if (isStepList(p)) {
        info.mpType = MPT_INT;
        info.mpdMaxValue = static_cast<float>(p.divisor);
    } else if (p.kind == ParamKind::Switch || p.kind == ParamKind::Trigger) {
        info.mpType = MPT_BOOL;
    }
    info.mopCaps = kEveryCurve;
    info.mpdNeutralValue = publishedValue(index, p.defaultValue);
    copyText(p.name, info.szLabel);
    // Only the tempo's published value is shown with its unit.
    if (index == kTempo) copyText(p.label, info.szUnitText);
    return info;
}

const std::array<MP_PARAMINFO, kNumMediaParams>& table() {
    static const std::array<MP_PARAMINFO, kNumMediaParams> records = [] {
        std::array<MP_PARAMINFO, kNumMediaParams> all{};
        for (int32_t i = 0; i < kNumMediaParams; ++i) all[i] = describe(i);
        return all;
    }();
    return records;
}

}  // namespace

const MP_PARAMINFO& paramInfo(int32_t index) { return table()[index]; }

float toInternal(const MP_PARAMINFO& info, float value) {
    switch (info.mpType) {
        case MPT_BOOL: return value >= 0.5f ? 1.0f : 0.0f;
        case MPT_INT:
        case MPT_ENUM: return static_cast<float>(std::floor(static_cast<double>(value) + 0.5));
        default: return value;
    }
}

float publishedValue(int32_t index, float normalised) {
    const ParameterInfo& p = kParameters[index];
    if (isStepList(p)) return static_cast<float>(stepIndex(index, normalised));
    if (p.kind == ParamKind::Switch || p.kind == ParamKind::Trigger) return normalised >= 0.5f ? 1.0f : 0.0f;
    return normalised;
}

float normalisedValue(int32_t index, float published) {
    const ParameterInfo& p = kParameters[index];
    return isStepList(p) ? published / static_cast<float>(p.divisor) : published;
}

}  // namespace corvane::dx
