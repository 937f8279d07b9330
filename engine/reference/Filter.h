// The state-variable filter: two passes per sample on the same input, a soft
// cubic limit in the band-pass integrator, the passes' outputs averaged.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "params/Maths.h"

namespace corvane::reference {

enum class FilterType : int32_t { LowPass, BandPass, HighPass };
enum class FilterPlace : int32_t { Input, Feedback, Output };

class StateVariableFilter {
public:
    void reset() {
        for (Channel& c : channels_) c = {};
    }

    // This sample's coefficients, shared by both channels: f from the
    // cutoff at twice the sample rate, the damping from the resonance, held
    // below the stability limit of f.
    void setCoefficients(float cutoffHz, float resonance, float sampleRate) {
        const float angleScale = 6.2831855f / sampleRate * 0.25f;
        f_ = 2.0f * math::sineOfSmallAngle(cutoffHz * angleScale);
        float qMax = 2.0f / f_ - 0.5f * f_;
        qMax = qMax < 2.0f ? qMax : 2.0f;
        const float damping = (1.0f - std::sqrt(std::sqrt(resonance))) * 2.0f;
        q_ = damping < qMax ? damping : qMax;
    }

    // Integrator states that hold a zero or a denormal start again from 0.
    void flushDenormals() {
        for (Channel& c : channels_) {
            c.lp = zeroIfDenormal(c.lp);
            c.bp = zeroIfDenormal(c.bp);
        }
    }

    float process(int32_t channel, float x, FilterType type) {
        Channel& c = channels_[channel];
        const float lp1 = c.lp + f_ * c.bp;
        const float hp1 = x - q_ * c.bp - lp1;
        const float bp1 = limited(c.bp + f_ * hp1 - 0.075f * c.bp * c.bp * c.bp);
        const float lp2 = lp1 + f_ * bp1;
        const float hp2 = x - q_ * bp1 - lp2;
        const float bp2 = limited(bp1 + f_ * hp2 - 0.075f * bp1 * bp1 * bp1);
        c.lp = lp2;
        c.bp = bp2;
        return type == FilterType::LowPass    ? 0.5f * (lp1 + lp2)
               : type == FilterType::BandPass ? 0.5f * (bp1 + bp2)
                                              : 0.5f * (hp1 + hp2);
    }

    bool finite() const {
        return std::isfinite((channels_[0].lp + channels_[0].bp) + (channels_[1].lp + channels_[1].bp));
    }
    float f() const { return f_; }
    float q() const { return q_; }

private:
    // Past about 5 the cubic term overshoots and the integrator runs away;
    // the band-pass state is held at 4, which input up to full scale never
    // reaches. A NaN passes.
    static float limited(float bp) {
        constexpr float kLimit = 4.0f;
        return bp > kLimit ? kLimit : bp < -kLimit ? -kLimit : bp;
    }
    static float zeroIfDenormal(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return (bits & 0x7F800000u) == 0 ? 0.0f : x;
    }

    struct Channel {
        float lp = 0.0f, bp = 0.0f;
    };
    Channel channels_[2];
    float f_ = 0.0f, q_ = 0.0f;
};

}  // namespace corvane::reference
