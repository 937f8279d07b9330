// Modulation sources: a stereo LFO with five waves and an envelope follower
// per channel.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "Denormal.h"

namespace corvane {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// Samples from song position `quarters` to the next sample-and-hold restart
// on a grid of 4 x numeratorIndex quarter notes; -1 for index 0 (no grid).
inline int32_t sampleHoldCountdown(double quarters, int32_t numeratorIndex, float tempoBpm, int32_t sampleRate) {
    if (numeratorIndex <= 0 || !std::isfinite(quarters) || !(tempoBpm > 0.0f)) return -1;
    const double span = 4.0 * numeratorIndex;
    const double grid = std::trunc(1.0 + quarters / span) * span;
    return static_cast<int32_t>((grid - quarters) * 60.0 * sampleRate / tempoBpm);
}

enum class LfoWave : int32_t { Sine, Square, Triangle, Saw, SampleHold };

// One cycle of the sine in 1000 steps, entry 999 being sin(2 pi).
class SineTable {
public:
    // Entries per radian: 999 / (2 pi).
    static constexpr float kScale = 158.99579f;

    SineTable();
    // sin(pi + phase), that is -sin(phase), for a phase in -pi .. pi.
    float shifted(float phase) const {
        int32_t i = static_cast<int32_t>((kPi + phase) * kScale);
        i = i < 0 ? 0 : i > 999 ? 999 : i;
        return entries_[i];
    }

private:
    std::array<float, 1000> entries_;
};

// Plain state, cheap to copy into a block's locals.
class Lfo {
public:
    // Phases back to the start: left and right spread around a main phase of 0.
    void restart(float offset);
    // Clears the outputs and the sample-and-hold state, then restarts.
    void reset(float offset);
    // Spreads left and right around the running main phase.
    void spread(float offset);

    // Arms a sample-and-hold restart after that many samples; negative disarms.
    void armRestart(int32_t samples) { countdown_ = samples; }

    // Outputs of this sample from the phases as they stand, then the advance.
    void tick(LfoWave wave, float increment, float slow, const SineTable& sine);

    float left() const { return out_[0]; }
    float right() const { return out_[1]; }
    float mainPhase() const { return main_; }
    float leftPhase() const { return phase_[0]; }
    float rightPhase() const { return phase_[1]; }

private:
    float triangle(float phase) const;
    float randomBipolar();

    float main_ = 0.0f;
    float phase_[2] = {0.0f, 0.0f};
    float out_[2] = {0.0f, 0.0f};
    float holdAccumulator_ = 0.0f;
    int32_t countdown_ = -1;
    uint32_t randomState_ = 1;
};

inline float Lfo::triangle(float phase) const {
    const float p = phase / kHalfPi;
    if (phase > kHalfPi) return 2.0f - p;
    if (phase < -kHalfPi) return -2.0f - p;
    return p;
}

// Uniform over 0..32767, mapped to -1..1; a linear congruential generator of
// the instance's own.
inline float Lfo::randomBipolar() {
    randomState_ = randomState_ * 214013u + 2531011u;
    const int32_t r = static_cast<int32_t>((randomState_ >> 16) & 0x7FFF);
    return 2.0f * static_cast<float>(r) / 32767.0f - 1.0f;
}

inline void Lfo::tick(LfoWave wave, float increment, float slow, const SineTable& sine) {
    switch (wave) {
        case LfoWave::Sine:
            out_[0] = sine.shifted(phase_[0]);
            out_[1] = sine.shifted(phase_[1]);
            break;
        case LfoWave::Square:
            for (int32_t c = 0; c < 2; ++c)
                out_[c] = out_[c] * slow + (phase_[c] > 0.0f ? 1.0f : -1.0f) * (1.0f - slow);
            break;
        case LfoWave::Triangle:
            out_[0] = triangle(phase_[0]);
            out_[1] = triangle(phase_[1]);
            break;
        case LfoWave::Saw:
            for (int32_t c = 0; c < 2; ++c) out_[c] = out_[c] * slow + phase_[c] / kPi * (1.0f - slow);
            break;
        case LfoWave::SampleHold: {
            float x = holdAccumulator_;
            if (countdown_ > 0 && --countdown_ == 0) x = kHalfPi;
            if (x >= kHalfPi) {
                x -= kHalfPi;
                out_[0] = randomBipolar();
                out_[1] = phase_[1] == phase_[0] ? out_[0] : randomBipolar();
            }
            holdAccumulator_ = x + increment;
            break;
        }
    }
    for (float* phase : {&phase_[0], &phase_[1], &main_}) {
        *phase += increment;
        if (*phase > kPi) *phase -= kTwoPi;
    }
}

// One-pole smoothing of the drive detector's moving sums, per channel.
class EnvelopeFollower {
public:
    void reset() {
        envelope_[0] = envelope_[1] = 0.0f;
        modulation_[0] = modulation_[1] = 0.0f;
    }

    // a: pole; b: (1 - a) / detector length, so the envelope follows the mean.
    void tick(const float sums[2], float a, float b) {
        for (int32_t c = 0; c < 2; ++c) envelope_[c] = flushTiny(a * envelope_[c] + b * sums[c]);
    }
    // The envelope's share of the modulation, for a source blend; only the
    // modulation reads it.
    void blend(float source) {
        for (int32_t c = 0; c < 2; ++c) modulation_[c] = (envelope_[c] - 0.5f) * source * 2.0f;
    }

    float envelope(int32_t channel) const { return envelope_[channel]; }
    float modulation(int32_t channel) const { return modulation_[channel]; }

private:
    float envelope_[2] = {0.0f, 0.0f};
    float modulation_[2] = {0.0f, 0.0f};
};

}  // namespace corvane
