// The modulation sources: a stereo LFO with five waves and an envelope
// follower per channel.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/Denormal.h"
#include "params/Maths.h"
#include "engine/RunWeights.h"
#include "engine/StageTables.h"
#include "engine/reference/Drive.h"

namespace corvane::reference {

enum class LfoWave : int32_t { Sine, Square, Triangle, Saw, SampleHold };

class Lfo {
public:
    // negated: the table of the opposite sign, a wave of +sin(phase).
    explicit Lfo(bool negated = false) {
        for (int32_t i = 0; i < kSineEntries; ++i) {
            const float s = math::sin(static_cast<float>(i) / kSineEntriesPerRadian);
            sine_[i] = negated ? -s : s;
        }
    }

    // Left and right spread around a main phase of 0.
    void restart(float offset) {
        main_ = 0.0f;
        phase_[0] = -offset;
        phase_[1] = offset;
        holdAccumulator_ = 0.0f;
    }
    void reset(float offset) {
        out_[0] = out_[1] = 0.0f;
        restart(offset);
    }
    // Left and right spread around the running main phase.
    void spread(float offset) {
        phase_[0] = wrapped(main_ - offset);
        phase_[1] = wrapped(main_ + offset);
    }
    // A sample-and-hold draw after that many samples; negative: none.
    void armRestart(int32_t samples) { countdown_ = samples; }

    // This sample's outputs from the phases as they stand, then the advance.
    void step(LfoWave wave, float increment, float slow) {
        switch (wave) {
            case LfoWave::Sine:
                for (int32_t c = 0; c < 2; ++c) out_[c] = sineOfPiPlus(phase_[c]);
                break;
            case LfoWave::Square:
                // A 30 Hz one-pole softens the edges.
                for (int32_t c = 0; c < 2; ++c)
                    out_[c] = out_[c] * slow + (phase_[c] > 0.0f ? 1.0f : -1.0f) * (1.0f - slow);
                break;
            case LfoWave::Triangle:
                for (int32_t c = 0; c < 2; ++c) out_[c] = triangle(phase_[c]);
                break;
            case LfoWave::Saw:
                for (int32_t c = 0; c < 2; ++c) out_[c] = out_[c] * slow + phase_[c] / kPi * (1.0f - slow);
                break;
            case LfoWave::SampleHold: {
                // A new value every quarter cycle, and on the grid point.
                float x = holdAccumulator_;
                if (countdown_ > 0 && --countdown_ == 0) x = kHalfPi;
                if (x >= kHalfPi) {
                    x -= kHalfPi;
                    out_[0] = randomBipolar(random_);
                    out_[1] = phase_[1] == phase_[0] ? out_[0] : randomBipolar(random_);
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

    float out(int32_t channel) const { return out_[channel]; }
    float mainPhase() const { return main_; }

private:
    static float wrapped(float phase) {
        if (phase > kPi) return phase - kTwoPi;
        if (phase < -kPi) return phase + kTwoPi;
        return phase;
    }
    // sin(pi + phase) from the table, for a phase in -pi .. pi.
    float sineOfPiPlus(float phase) const {
        int32_t i = static_cast<int32_t>((kPi + phase) * kSineEntriesPerRadian);
        i = i < 0 ? 0 : i > kSineEntries - 1 ? kSineEntries - 1 : i;
        return sine_[i];
    }
    static float triangle(float phase) {
        const float p = phase / kHalfPi;
        if (phase > kHalfPi) return 2.0f - p;
        if (phase < -kHalfPi) return -2.0f - p;
        return p;
    }

    float sine_[kSineEntries];
    float main_ = 0.0f;
    float phase_[2] = {0.0f, 0.0f};
    float out_[2] = {0.0f, 0.0f};
    float holdAccumulator_ = 0.0f;
    int32_t countdown_ = -1;
    uint32_t random_ = 1;
};

// One-pole smoothing of the detector's moving sums, per channel; with b
// holding 1 / detector length it follows the mean level.
class EnvelopeFollower {
public:
    void reset() { envelope_[0] = envelope_[1] = modulation_[0] = modulation_[1] = 0.0f; }

    void step(float sumLeft, float sumRight, float a, float b) {
        envelope_[0] = flushTiny(a * envelope_[0] + b * sumLeft);
        envelope_[1] = flushTiny(a * envelope_[1] + b * sumRight);
    }
    // The envelope's share of the modulation for a source blend.
    void blend(float source) {
        for (int32_t c = 0; c < 2; ++c) modulation_[c] = (envelope_[c] - 0.5f) * source * 2.0f;
    }

    float envelope(int32_t channel) const { return envelope_[channel]; }
    float modulation(int32_t channel) const { return modulation_[channel]; }
    void setEnvelope(int32_t channel, float value) { envelope_[channel] = value; }

private:
    float envelope_[2] = {}, modulation_[2] = {};
};

// The envelope over a run of up to 256 samples at once, for blocks in which
// nothing hears it: a^n times the envelope before the run plus b times the
// run's detector levels, each weighted by the powers of a of the detector
// sums it belongs to, and the levels just before the run that those sums
// reach. The rounding is that of this sum, not of n steps: the weighted
// levels are added in eight interleaved partial sums, then the remainder.
class EnvelopeRun {
public:
    static constexpr int32_t kLongest = RunWeights::kLongest;

    // Before the run's first sample: the levels back to the detector
    // length - 1 samples before the run.
    void begin(const Drive& drive) {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t k = 1; k < drive.length(); ++k) before_[c][k - 1] = drive.recentLevel(c, k - 1);
        n_ = 0;
    }
    bool full() const { return n_ == kLongest; }
    void add(float left, float right) {
        levels_[0][n_] = left;
        levels_[1][n_] = right;
        ++n_;
    }
    void finish(EnvelopeFollower& envelope, float b, RunWeights& weights) {
        if (n_ == 0) return;
        const float* w = weights.levelWeights(n_);
        const float* older = weights.olderWeights(n_);
        float sum[2];
        for (int32_t c = 0; c < 2; ++c) {
            const float* x = levels_[c];
            float partial[8] = {};
            int32_t k = 0;
            for (; k + 8 <= n_; k += 8)
                for (int32_t j = 0; j < 8; ++j) partial[j] += w[k + j] * x[k + j];
            float quarter[4];
            for (int32_t j = 0; j < 4; ++j) quarter[j] = partial[j] + partial[4 + j];
            sum[c] = (quarter[0] + quarter[1]) + (quarter[2] + quarter[3]);
            for (; k < n_; ++k) sum[c] += w[k] * x[k];
            for (int32_t back = 1; back < weights.detectorLength(); ++back) sum[c] += older[back - 1] * before_[c][back - 1];
        }
        for (int32_t c = 0; c < 2; ++c)
            envelope.setEnvelope(c, flushTiny(weights.power(n_) * envelope.envelope(c) + b * sum[c]));
        n_ = 0;
    }

private:
    float levels_[2][kLongest];
    float before_[2][Drive::kMaxLength - 1];
    int32_t n_ = 0;
};

}  // namespace corvane::reference
