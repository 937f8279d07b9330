// Resonant state-variable filter run twice per sample on the same input, with
// a soft cubic limit in the band-pass integrator so that full resonance
// oscillates without blowing up. The two passes are averaged.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane {

enum class FilterType : int32_t { LowPass, BandPass, HighPass };
enum class FilterPlace : int32_t { Input, Feedback, Output };

class StateVariableFilter {
public:
    void reset() {
        for (auto& s : state_) s = {};
        lastCutoff_ = lastResonance_ = -1.0f;
    }

    // Coefficients for this sample's cutoff (Hz) and resonance (0.05 .. 1).
    // Each part is recomputed only when its input changed: under modulation
    // the cutoff moves every sample, the resonance rarely.
    void setCoefficients(float cutoffHz, float resonance, float sampleRate) {
        if (cutoffHz != lastCutoff_ || sampleRate != lastRate_) {
            lastCutoff_ = cutoffHz;
            lastRate_ = sampleRate;
            f_ = 2.0f * sineOfSmallAngle(6.2831855f * cutoffHz / sampleRate * 0.25f);
            const float qMax = 2.0f / f_ - 0.5f * f_;
            qMax_ = qMax < 2.0f ? qMax : 2.0f;
        }
        if (resonance != lastResonance_) {
            lastResonance_ = resonance;
            damping_ = (1.0f - std::sqrt(std::sqrt(resonance))) * 2.0f;
        }
        q_ = damping_ < qMax_ ? damping_ : qMax_;
    }

    // Zero the integrators that hold a denormal before they are used.
    void flushDenormals() {
        for (auto& s : state_) {
            s.lp = flushed(s.lp);
            s.bp = flushed(s.bp);
        }
    }

    float process(float x, int32_t channel, FilterType type) {
        State& s = state_[channel];
        const float lp1 = s.lp + f_ * s.bp;
        const float hp1 = x - q_ * s.bp - lp1;
        const float bp1 = limited(s.bp + f_ * hp1 - 0.075f * s.bp * s.bp * s.bp);
        const float lp2 = lp1 + f_ * bp1;
        const float hp2 = x - q_ * bp1 - lp2;
        const float bp2 = limited(bp1 + f_ * hp2 - 0.075f * bp1 * bp1 * bp1);
        s.lp = lp2;
        s.bp = bp2;
        s.hp = hp2;
        switch (type) {
            case FilterType::LowPass: return 0.5f * (lp1 + lp2);
            case FilterType::BandPass: return 0.5f * (bp1 + bp2);
            case FilterType::HighPass: break;
        }
        return 0.5f * (hp1 + hp2);
    }

    float f() const { return f_; }
    float q() const { return q_; }

private:
    struct State {
        float lp = 0.0f, bp = 0.0f, hp = 0.0f;
    };

    // Past about 5 the cubic term overshoots and the integrator runs away to
    // infinity (an input of twice full scale at a high cutoff does it); the
    // band-pass state is held where the soft limit still works. Input up to
    // full scale never reaches the bound.
    static constexpr float kBandPassLimit = 4.0f;
    static float limited(float bp) {
        return bp > kBandPassLimit ? kBandPassLimit : bp < -kBandPassLimit ? -kBandPassLimit : bp;
    }

    static float flushed(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return (bits & 0x7F800000u) == 0 ? 0.0f : x;
    }

    State state_[2];
    // sin(x) for 0 <= x <= pi/4, where the cutoff ceiling keeps the angle:
    // the odd series to x^11 is exact to float precision there.
    static float sineOfSmallAngle(float x) {
        const double x2 = static_cast<double>(x) * x;
        const double series =
            1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 - x2 / 39916800))));
        return static_cast<float>(x * series);
    }

    float f_ = 0.0f, q_ = 0.0f, qMax_ = 0.0f, damping_ = 0.0f;
    float lastCutoff_ = -1.0f, lastResonance_ = -1.0f, lastRate_ = 0.0f;
};

}  // namespace corvane
