// What a parameter's normalised value means in the units the user hears and
// reads: the engine's handlers, the display texts and every editor take
// their numbers from these functions, so each formula exists once.
#pragma once

#include <cstdint>

namespace corvane {

constexpr float kMinLfoRateHz = 0.01f;
constexpr float kMaxLfoRateHz = 15.0f;
constexpr float kMaxCutoffHz = 16000.0f;

// `Main In`, `Main Out`: 4 v^2, unity at 0.5, +12 dB at 1.
float levelGain(float v);

// `Flt Mod`, `Vco Mod` depth and `Vco Manual` in octaves: (v - 0.5) * 2.
float bipolar(float v);

// `Mod LfoRate`: 16^v - 1 Hz, at least 0.01 Hz (also for a NaN).
float lfoRateHz(float v);
// The value whose rate is hz, for rates the tempo sets.
float lfoRateValue(float hz);

// `Mod LfoOffset`: the phase between the channels, (v - 0.5) * pi.
float lfoOffsetRadians(float v);

// `Flt Cutoff`: 2^(8 v) * 64 - 14 Hz, at most 16000 Hz, and at a sample
// rate at most half the rate.
float cutoffHz(float v);
float cutoffHz(float v, float sampleRate);

// `Vco Manual`: the clock ratio 2^bipolar(v), 0.5 .. 2.
float vcoPitchRatio(float v);

// `Drv Gain`: 2^(4 v), 1 .. 16.
float driveGain(float v);

// `Mod EnvSpeed`: 100 + 900 q ms for the stored (quantised) value q.
float envelopeSpeedMs(float q);

// `Tempo`: 50 + 200 v BPM; tempoValue is its inverse, the tempo limited to
// 50 .. 250 BPM first.
float tempoBpm(float v);
float tempoValue(float bpm);

// `DlyL Range`, `DlyR Range`: the longest delay of a step 0..2, in ms.
float delayRangeMs(int32_t step);

// A note value numerator / denominator (value table entries) at a tempo:
// its length in ms, and as an LFO rate one cycle per note, in Hz.
float noteLengthMs(int32_t numerator, int32_t denominator, float bpm);
float noteRateHz(int32_t numerator, int32_t denominator, float bpm);

}  // namespace corvane
