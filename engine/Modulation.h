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

class Lfo {
public:
    // Sine table entries per radian: 999 / (2 pi).
    static constexpr float kTableScale = 158.99579f;

    Lfo();

    // Phases back to the start: left and right spread around a main phase of 0.
    void restart(float offset);
    // Clears the outputs and the sample-and-hold state, then restarts.
    void reset(float offset);
    // Spreads left and right around the running main phase.
    void spread(float offset);

    // Arms a sample-and-hold restart after that many samples; negative disarms.
    void armRestart(int32_t samples) { countdown_ = samples; }

    // Outputs of this sample from the phases as they stand, then the advance.
    void tick(LfoWave wave, float increment, float slow);

    float left() const { return out_[0]; }
    float right() const { return out_[1]; }
    float mainPhase() const { return main_; }
    float leftPhase() const { return phase_[0]; }
    float rightPhase() const { return phase_[1]; }

private:
    float sine(float phase) const;
    float triangle(float phase) const;
    float randomBipolar();

    std::array<float, 1000> sineTable_;
    float main_ = 0.0f;
    float phase_[2] = {0.0f, 0.0f};
    float out_[2] = {0.0f, 0.0f};
    float holdAccumulator_ = 0.0f;
    int32_t countdown_ = -1;
    uint32_t randomState_ = 1;
};

// One-pole smoothing of the drive detector's moving sums, per channel.
class EnvelopeFollower {
public:
    void reset() {
        envelope_[0] = envelope_[1] = 0.0f;
        modulation_[0] = modulation_[1] = 0.0f;
    }

    // a: pole; b: (1 - a) / detector length, so the envelope follows the mean.
    void tick(const float sums[2], float a, float b, float source) {
        for (int32_t c = 0; c < 2; ++c) {
            envelope_[c] = flushTiny(a * envelope_[c] + b * sums[c]);
            modulation_[c] = (envelope_[c] - 0.5f) * source * 2.0f;
        }
    }

    float envelope(int32_t channel) const { return envelope_[channel]; }
    float modulation(int32_t channel) const { return modulation_[channel]; }

private:
    float envelope_[2] = {0.0f, 0.0f};
    float modulation_[2] = {0.0f, 0.0f};
};

}  // namespace corvane
