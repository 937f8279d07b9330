// How the DirectX host sees the parameters: the 50 of the parameter table
// and two hidden slots that carry the input peak meters. Choices (waves,
// filter types, note values, ranges) are published as whole step numbers,
// switches as 0 or 1, everything else as 0..1. The engine takes normalised
// values; a run converts them as it hands them over.
#pragma once

#include <cstdint>

#include "dx/kit/ComTypes.h"
#include "params/Parameters.h"

namespace corvane::dx {

constexpr int32_t kMeterLeft = kNumParams;        // 50
constexpr int32_t kMeterRight = kNumParams + 1;   // 51
constexpr int32_t kNumMediaParams = kNumParams + 2;

inline bool isMediaParam(DWORD index) { return index < static_cast<DWORD>(kNumMediaParams); }
inline bool isAutomatable(DWORD index) { return index < static_cast<DWORD>(kNumParams); }

// The record of index 0..51, as GetParamInfo hands it out.
const MP_PARAMINFO& paramInfo(int32_t index);

// A written value in the parameter's own units: whole step numbers rounded
// to the nearest (half up), switches on from 0.5; not clamped.
float toInternal(const MP_PARAMINFO& info, float value);

// A normalised value of the parameter table (as programs hold them) in the
// published units of parameter 0..49.
float publishedValue(int32_t index, float normalised);

// A published value of parameter 0..49 as the engine takes it: a step number
// as its share of the parameter's steps, the rest as it is; not clamped.
float normalisedValue(int32_t index, float published);

}  // namespace corvane::dx
