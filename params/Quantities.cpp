#include "params/Quantities.h"

#include <algorithm>
#include <cmath>

#include "params/Maths.h"
#include "params/Parameters.h"

namespace corvane {

namespace {
constexpr float kPi = 3.1415927f;
}  // namespace

float levelGain(float v) { return 4.0f * v * v; }

float bipolar(float v) { return (v - 0.5f) * 2.0f; }

float lfoRateHz(float v) { return std::fmax(math::exp2(4.0f * v) - 1.0f, kMinLfoRateHz); }

float lfoRateValue(float hz) { return math::log(hz + 1.0f) / math::log(16.0f); }

float lfoOffsetRadians(float v) { return (v - 0.5f) * kPi; }

float cutoffHz(float v) { return std::fmin(math::exp2(8.0f * v) * 64.0f - 14.0f, kMaxCutoffHz); }

float cutoffHz(float v, float sampleRate) { return std::fmin(cutoffHz(v), 0.5f * sampleRate); }

float vcoPitchRatio(float v) { return math::exp2(bipolar(v)); }

float driveGain(float v) { return math::exp2(4.0f * v); }

float envelopeSpeedMs(float q) { return 900.0f * q + 100.0f; }

float tempoBpm(float v) { return 200.0f * v + kMinTempoBpm; }

float tempoValue(float bpm) { return (std::clamp(bpm, kMinTempoBpm, kMaxTempoBpm) - kMinTempoBpm) * 0.005f; }

float delayRangeMs(int32_t step) {
    return kDelayRangesMs[std::clamp(step, 0, static_cast<int32_t>(kDelayRangesMs.size()) - 1)];
}

float noteLengthMs(int32_t numerator, int32_t denominator, float bpm) {
    return static_cast<float>(numerator) * 240000.0f / (static_cast<float>(denominator) * bpm);
}

float noteRateHz(int32_t numerator, int32_t denominator, float bpm) {
    return bpm * static_cast<float>(denominator) / (240.0f * static_cast<float>(numerator));
}

}  // namespace corvane
