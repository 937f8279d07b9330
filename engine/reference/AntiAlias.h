// The low-pass before the clocked lines: two second-order Butterworth
// sections in series at 14 kHz (0.45 of the rate below 28 kHz), the same
// coefficients for both sections and both channels.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/Denormal.h"
#include "params/Maths.h"

namespace corvane::reference {

class AntiAliasLowPass {
public:
    void design(float sampleRate) {
        const double fc = std::fmin(14000.0f, 0.45 * sampleRate);
        const double k = 1.0 / math::tan(3.14159265358979 * fc / sampleRate);
        const double norm = 1.0 / (k * k + std::sqrt(2.0) * k + 1.0);
        a0_ = static_cast<float>(norm);
        a1_ = static_cast<float>(2.0 * norm);
        a2_ = static_cast<float>(norm);
        b1_ = static_cast<float>(2.0 * (1.0 - k * k) * norm);
        b2_ = static_cast<float>((k * k - std::sqrt(2.0) * k + 1.0) * norm);
        // A group's outputs from its inputs and the state before it: the
        // responses to an impulse of a0 and to a last and second-last output
        // of 1, over four frames, in double.
        auto response = [this](double w0, double y1, double y2, float* out) {
            for (int32_t i = 0; i < 4; ++i) {
                const double y = (i == 0 ? w0 : 0.0) - static_cast<double>(b1_) * y1 - static_cast<double>(b2_) * y2;
                out[i] = static_cast<float>(y);
                y2 = y1;
                y1 = y;
            }
        };
        response(a0_, 0.0, 0.0, impulse_);
        response(0.0, 1.0, 0.0, fromY1_);
        response(0.0, 0.0, 1.0, fromY2_);
    }

    void reset() { settle(0, 0.0f), settle(1, 0.0f); }
    // Every state of a channel to one value, as after a long steady input.
    void settle(int32_t channel, float value) {
        for (Section& s : sections_[channel]) s = {value, value, value, value};
    }

    // One frame of a channel. Frame `inGroup` (0..3) of a group of four
    // takes the group form, -1 the recursive form. The group form gives
    // frame j from the group's inputs up to j and the state before the
    // group, so that only the last two outputs carry from one group to the
    // next; its rounding differs from the recursive form's.
    float process(int32_t channel, float x, int32_t inGroup) {
        Section* s = sections_[channel];
        if (inGroup < 0) {
            const float y1 = flushTiny(recursive(s[0], x));
            s[0].y1 = y1;
            const float y2 = flushTiny(recursive(s[1], y1));
            s[1].y1 = y2;
            return y2;
        }
        Group* g = groups_[channel];
        return grouped(s[1], g[1], grouped(s[0], g[0], x, inGroup), inGroup);
    }

    bool finite() const {
        float sum = 0.0f;
        for (const auto& channel : sections_)
            for (const Section& s : channel) sum += s.x1 + s.x2 + s.y1 + s.y2;
        return std::isfinite(sum);
    }

private:
    struct Section {
        float x1, x2, y1, y2;
    };
    struct Group {
        Section before;
        float u[4], w[4], out[4];
    };

    // The output; the caller stores it as y1, flushed.
    float recursive(Section& s, float x) const {
        const float y = a0_ * x + a1_ * s.x1 + a2_ * s.x2 - b1_ * s.y1 - b2_ * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        return y;
    }

    // With this design's numerator a0 (1 + 1/z)^2: out[j] = sum over i <= j
    // of impulse[j - i] w[i] plus the responses to the state, where w[i] =
    // x[i] + 2 x[i-1] + x[i-2]. The last two outputs, kept as state, are
    // flushed; the tiny value goes in before the state terms.
    float grouped(Section& s, Group& g, float x, int32_t j) const {
        constexpr float kTiny = 1e-18f;
        if (j == 0) g.before = s;
        g.u[j] = x + s.x1;  // x1 is the frame before, moved along below
        g.w[j] = j == 0 ? g.u[0] + (s.x1 + s.x2) : g.u[j] + g.u[j - 1];
        const float* h = impulse_;
        const float* w = g.w;
        float f;
        switch (j) {
            case 0: f = h[0] * w[0]; break;
            case 1: f = h[0] * w[1] + h[1] * w[0]; break;
            case 2: f = (h[0] * w[2] + h[1] * w[1] + h[2] * w[0]) + kTiny; break;
            default: f = (h[0] * w[3] + h[1] * w[2] + (h[2] * w[1] + h[3] * w[0])) + kTiny; break;
        }
        const float fromState = fromY1_[j] * g.before.y1 + fromY2_[j] * g.before.y2;
        const float y = j < 2 ? f + fromState : (f + fromState) - kTiny;
        g.out[j] = y;
        // Within the group the section's inputs move along; after the last
        // frame it holds the group's last two inputs and outputs.
        s.x2 = s.x1;
        s.x1 = x;
        if (j == 3) {
            s.y1 = g.out[3];
            s.y2 = g.out[2];
        }
        return y;
    }

    Section sections_[2][2] = {};  // [channel][section]
    Group groups_[2][2] = {};
    float a0_ = 0, a1_ = 0, a2_ = 0, b1_ = 0, b2_ = 0;
    float impulse_[4] = {}, fromY1_[4] = {}, fromY2_[4] = {};
};

}  // namespace corvane::reference
