// Modulation sources: a stereo LFO with five waves and an envelope follower
// per channel.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/Denormal.h"
#include "engine/Lanes.h"
#include "engine/RunWeights.h"
#include "engine/StageTables.h"

namespace corvane {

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
    static constexpr float kScale = kSineEntriesPerRadian;

    // negated: the entries of the opposite sign, +sin(phase) below.
    explicit SineTable(bool negated = false);
    // sin(pi + phase), that is -sin(phase), for a phase in -pi .. pi.
    float shifted(float phase) const {
        int32_t i = static_cast<int32_t>((kPi + phase) * kScale);
        i = i < 0 ? 0 : i > 999 ? 999 : i;
        return entries_[i];
    }

private:
    std::array<float, kSineEntries> entries_;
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
    void tick(LfoWave wave, float increment, float slow, const SineTable& sine) {
        float left, right;
        run(wave, increment, slow, sine, &left, &right, 1);
    }
    // n ticks, with their outputs.
    void run(LfoWave wave, float increment, float slow, const SineTable& sine, float* left, float* right, int32_t n);
    // n ticks that nobody hears: the same phases and state afterwards.
    void skip(LfoWave wave, float increment, float slow, const SineTable& sine, int32_t n);

    float left() const { return out_[0]; }
    float right() const { return out_[1]; }
    float mainPhase() const { return main_; }
    float leftPhase() const { return phase_[0]; }
    float rightPhase() const { return phase_[1]; }

private:
    template <LfoWave kWave>
    void step(float increment, float slow, const SineTable& sine);
    template <LfoWave kWave>
    void output(float increment, float slow, const SineTable& sine);
    void advancePhases(float increment);
    template <LfoWave kWave, bool kHeard>
    void runWave(float increment, float slow, const SineTable& sine, float* left, float* right, int32_t n);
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

// The instance's own generator.
inline float Lfo::randomBipolar() { return corvane::randomBipolar(randomState_); }

template <LfoWave kWave>
inline void Lfo::output(float increment, float slow, const SineTable& sine) {
    if constexpr (kWave == LfoWave::Sine) {
        out_[0] = sine.shifted(phase_[0]);
        out_[1] = sine.shifted(phase_[1]);
    } else if constexpr (kWave == LfoWave::Square) {
        for (int32_t c = 0; c < 2; ++c) out_[c] = out_[c] * slow + (phase_[c] > 0.0f ? 1.0f : -1.0f) * (1.0f - slow);
    } else if constexpr (kWave == LfoWave::Triangle) {
        out_[0] = triangle(phase_[0]);
        out_[1] = triangle(phase_[1]);
    } else if constexpr (kWave == LfoWave::Saw) {
        for (int32_t c = 0; c < 2; ++c) out_[c] = out_[c] * slow + phase_[c] / kPi * (1.0f - slow);
    } else {
        float x = holdAccumulator_;
        if (countdown_ > 0 && --countdown_ == 0) x = kHalfPi;
        if (x >= kHalfPi) {
            x -= kHalfPi;
            out_[0] = randomBipolar();
            out_[1] = phase_[1] == phase_[0] ? out_[0] : randomBipolar();
        }
        holdAccumulator_ = x + increment;
    }
}

inline void Lfo::advancePhases(float increment) {
    for (float* phase : {&phase_[0], &phase_[1], &main_}) {
        *phase += increment;
        if (*phase > kPi) *phase -= kTwoPi;
    }
}

template <LfoWave kWave>
inline void Lfo::step(float increment, float slow, const SineTable& sine) {
    output<kWave>(increment, slow, sine);
    advancePhases(increment);
}

// On a local copy, which stores into the outputs cannot touch. Unheard, the
// sine and the triangle, which follow from the phase alone, need only the
// output of the last tick.
template <LfoWave kWave, bool kHeard>
inline void Lfo::runWave(float increment, float slow, const SineTable& sine, float* left, float* right, int32_t n) {
    constexpr bool kFromPhase = kWave == LfoWave::Sine || kWave == LfoWave::Triangle;
    Lfo lfo = *this;
    for (int32_t i = 0; i < n; ++i) {
        if (kHeard || !kFromPhase || i == n - 1) lfo.output<kWave>(increment, slow, sine);
        lfo.advancePhases(increment);
        if constexpr (kHeard) {
            left[i] = lfo.out_[0];
            right[i] = lfo.out_[1];
        }
    }
    *this = lfo;
}

inline void Lfo::run(LfoWave wave, float increment, float slow, const SineTable& sine, float* left, float* right,
                     int32_t n) {
    switch (wave) {
        case LfoWave::Sine: return runWave<LfoWave::Sine, true>(increment, slow, sine, left, right, n);
        case LfoWave::Square: return runWave<LfoWave::Square, true>(increment, slow, sine, left, right, n);
        case LfoWave::Triangle: return runWave<LfoWave::Triangle, true>(increment, slow, sine, left, right, n);
        case LfoWave::Saw: return runWave<LfoWave::Saw, true>(increment, slow, sine, left, right, n);
        case LfoWave::SampleHold: return runWave<LfoWave::SampleHold, true>(increment, slow, sine, left, right, n);
    }
}

inline void Lfo::skip(LfoWave wave, float increment, float slow, const SineTable& sine, int32_t n) {
    switch (wave) {
        case LfoWave::Sine: return runWave<LfoWave::Sine, false>(increment, slow, sine, nullptr, nullptr, n);
        case LfoWave::Square: return runWave<LfoWave::Square, false>(increment, slow, sine, nullptr, nullptr, n);
        case LfoWave::Triangle: return runWave<LfoWave::Triangle, false>(increment, slow, sine, nullptr, nullptr, n);
        case LfoWave::Saw: return runWave<LfoWave::Saw, false>(increment, slow, sine, nullptr, nullptr, n);
        case LfoWave::SampleHold:
            return runWave<LfoWave::SampleHold, false>(increment, slow, sine, nullptr, nullptr, n);
    }
}

// One-pole smoothing of the drive detector's moving sums, per channel. Plain
// state, cheap to copy into a block's locals.
class EnvelopeFollower {
public:
    void reset() { envelope_ = modulation_ = Pair{}; }

    // a: pole; b: (1 - a) / detector length, so the envelope follows the mean.
    void tick(Pair sums, float a, float b) { envelope_ = flushTiny(a * envelope_ + b * sums); }
    // The same as n ticks, in closed form; only the rounding differs. The
    // levels of the run follow the detector length - 1 levels before it.
    void follow(const float* levelsLeft, const float* levelsRight, int32_t n, float b, RunWeights& weights) {
        float left, right;
        weightedSums(weights.levelWeights(n), levelsLeft, levelsRight, n, left, right);
        const float* older = weights.olderWeights(n);
        for (int32_t k = 1; k < weights.detectorLength(); ++k) {
            const float w = older[k - 1];
            left += w * levelsLeft[-k];
            right += w * levelsRight[-k];
        }
        envelope_ = flushTiny(weights.power(n) * envelope_ + b * Pair{left, right});
    }
    // The envelope's share of the modulation, for a source blend; only the
    // modulation reads it.
    void blend(float source) { modulation_ = (envelope_ - 0.5f) * source * 2.0f; }

    float envelope(int32_t channel) const { return envelope_[channel]; }
    float modulation(int32_t channel) const { return modulation_[channel]; }
    Pair modulations() const { return modulation_; }

private:
    // Two sets of four lanes per channel; the channels share the loop, so
    // that four chains of additions overlap.
    static void weightedSums(const float* w, const float* x, const float* y, int32_t n, float& sumX, float& sumY) {
        Quad accX[2] = {}, accY[2] = {};
        int32_t k = 0;
        for (; k + 8 <= n; k += 8)
            for (int32_t h = 0; h < 2; ++h) {
                const Quad wk = loadQuad(w + k + 4 * h);
                accX[h] += wk * loadQuad(x + k + 4 * h);
                accY[h] += wk * loadQuad(y + k + 4 * h);
            }
        const Quad x4 = accX[0] + accX[1], y4 = accY[0] + accY[1];
        sumX = (x4[0] + x4[1]) + (x4[2] + x4[3]);
        sumY = (y4[0] + y4[1]) + (y4[2] + y4[3]);
        for (; k < n; ++k) {
            sumX += w[k] * x[k];
            sumY += w[k] * y[k];
        }
    }

    Pair envelope_ = {}, modulation_ = {};
};

}  // namespace corvane
