// Resonant state-variable filter run twice per sample on the same input, with
// a soft cubic limit in the band-pass integrator so that full resonance
// oscillates without blowing up. The two passes are averaged.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Lanes.h"
#include "params/Maths.h"

namespace corvane {

enum class FilterType : int32_t { LowPass, BandPass, HighPass };
enum class FilterPlace : int32_t { Input, Feedback, Output };

class StateVariableFilter {
public:
    void reset() {
        lp_ = bp_ = Pair{};
        lastCutoff_ = lastResonance_ = -1.0f;
    }

    // Coefficients for this sample's cutoff (Hz) and resonance (0.05 .. 1).
    // Each part is recomputed only when its input changed: under modulation
    // the cutoff moves every sample, the resonance rarely.
    // False once a state has become infinite or NaN.
    bool finite() const {
        const Pair sum = lp_ + bp_;
        return std::isfinite(sum[0] + sum[1]);
    }

    void setCoefficients(float cutoffHz, float resonance, float sampleRate) {
        setRate(sampleRate);
        setCoefficients(cutoffHz, resonance);
    }
    // The same for a sample rate set before.
    void setRate(float sampleRate) {
        if (sampleRate != lastRate_) {
            lastRate_ = sampleRate;
            lastCutoff_ = -1.0f;
            angleScale_ = 6.2831855f / sampleRate * 0.25f;
        }
    }
    void setCoefficients(float cutoffHz, float resonance) {
        if (cutoffHz != lastCutoff_) {
            lastCutoff_ = cutoffHz;
            f_ = 2.0f * math::sineOfSmallAngle(cutoffHz * angleScale_);
            const float qMax = 2.0f / f_ - 0.5f * f_;
            qMax_ = qMax < 2.0f ? qMax : 2.0f;
        }
        if (resonance != lastResonance_) {
            lastResonance_ = resonance;
            damping_ = (1.0f - std::sqrt(std::sqrt(resonance))) * 2.0f;
        }
        q_ = damping_ < qMax_ ? damping_ : qMax_;
    }

    // Zero the integrators that hold a denormal before they are used. Only a
    // zero or a denormal changes, so the test for one, which a branch keeps
    // off the chain from one sample to the next, spares the selects.
    void flushDenormals() {
        if (__builtin_expect(!holdsZeroOrDenormal(lp_, bp_), 1)) return;
        lp_ = flushed(lp_);
        bp_ = flushed(bp_);
    }

    // Both channels at once, one in each lane: the same operations as one
    // channel at a time. Both passes run first without the clip of the
    // band-pass state, which leaves a lane within the bound as it is; only
    // where one is past it, or NaN, they run again with it.
    Pair process(Pair x, FilterType type) {
        const Pair lp1 = lp_ + f_ * bp_;
        const Pair hp1 = x - q_ * bp_ - lp1;
        Pair bp1 = bp_ + f_ * hp1 - 0.075f * bp_ * bp_ * bp_;
        Pair lp2, hp2, bp2;
        auto secondPass = [&] {
            lp2 = lp1 + f_ * bp1;
            hp2 = x - q_ * bp1 - lp2;
            bp2 = bp1 + f_ * hp2 - 0.075f * bp1 * bp1 * bp1;
        };
        secondPass();
        if (__builtin_expect(!withinLimit(bp1, bp2), 0)) {
            bp1 = limited(bp1);
            secondPass();
            bp2 = limited(bp2);
        }
        lp_ = lp2;
        bp_ = bp2;
        return type == FilterType::LowPass    ? 0.5f * (lp1 + lp2)
               : type == FilterType::BandPass ? 0.5f * (bp1 + bp2)
                                              : 0.5f * (hp1 + hp2);
    }
    void process(float& left, float& right, FilterType type) {
        const Pair y = process(Pair{left, right}, type);
        left = y[0];
        right = y[1];
    }

    float f() const { return f_; }
    float q() const { return q_; }

private:
    using Bits = uint32_t __attribute__((vector_size(8)));

    // Past about 5 the cubic term overshoots and the integrator runs away to
    // infinity (an input of twice full scale at a high cutoff does it); the
    // band-pass state is held where the soft limit still works. Input up to
    // full scale never reaches the bound.
    static constexpr float kBandPassLimit = 4.0f;
    static Pair limited(Pair bp) { return clipped(bp, kBandPassLimit); }
    // Every lane of both within -limit .. limit, so not NaN.
    static bool withinLimit(Pair a, Pair b) {
        return magnitudesAtMost(lowHalves(widened(a), widened(b)), splat(kBandPassLimit));
    }

    static Bits exponentZero(Pair x) {
        Bits bits;
        std::memcpy(&bits, &x, sizeof bits);
        return (bits & 0x7F800000u) == 0;
    }
    static Pair flushed(Pair x) {
        const Pair zero = {0.0f, 0.0f};
        return exponentZero(x) ? zero : x;
    }
    // Both states' exponents in the lanes of one quad, one test for all four.
    static bool holdsZeroOrDenormal(Pair a, Pair b) {
        return anyExponentZero(lowHalves(widened(a), widened(b)));
    }

    Pair lp_ = {}, bp_ = {};
    float f_ = 0.0f, q_ = 0.0f, qMax_ = 0.0f, damping_ = 0.0f;
    float lastCutoff_ = -1.0f, lastResonance_ = -1.0f, lastRate_ = 0.0f, angleScale_ = 0.0f;
};

}  // namespace corvane
