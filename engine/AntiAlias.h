// The low-pass that keeps the input of the clocked lines clear of aliasing.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/Denormal.h"
#include "engine/Lanes.h"
#include "params/Maths.h"

namespace corvane {

// Two second-order Butterworth sections in series, one set of coefficients
// for both channels.
class AntiAlias {
public:
    static constexpr float kCutoffHz = 14000.0f;

    // Below 28 kHz the fixed cutoff would reach half the sample rate, where
    // the bilinear design turns unstable; the cutoff then stays at 0.45 of
    // the rate.
    void design(float sampleRate) {
        const double fc = std::fmin(kCutoffHz, 0.45 * sampleRate);
        const double k = 1.0 / math::tan(3.14159265358979 * fc / sampleRate);
        const double norm = 1.0 / (k * k + std::sqrt(2.0) * k + 1.0);
        a0_ = static_cast<float>(norm);
        a1_ = static_cast<float>(2.0 * norm);
        a2_ = static_cast<float>(norm);
        b1_ = static_cast<float>(2.0 * (1.0 - k * k) * norm);
        b2_ = static_cast<float>((k * k - std::sqrt(2.0) * k + 1.0) * norm);
        designBlocks();
    }

    void reset() { settle(0, 0.0f), settle(1, 0.0f); }

    // Every state of a channel to one value, as if the input had long been
    // steady there.
    void settle(int32_t channel, float value) {
        for (Section& s : sections_) s.x1[channel] = s.x2[channel] = s.y1[channel] = s.y2[channel] = value;
    }

    // Both channels at once, one in each lane: the same operations as one
    // channel at a time, in half the instructions. The outputs kept as state
    // are flushed in both sections: below 32 kHz an unflushed second section
    // rings on in denormals for ever after a signal.
    Pair process(Pair x) {
        const Pair y1 = flushed(step(sections_[0], x));
        sections_[0].y1 = y1;
        const Pair y2 = flushed(step(sections_[1], y1));
        sections_[1].y1 = y2;
        return y2;
    }
    void process(float& left, float& right) {
        const Pair y = process(Pair{left, right});
        left = y[0];
        right = y[1];
    }

    // Both channels of n >= 0 frames, from the inputs into the outputs,
    // which may be the same arrays. The same filter as the form above up to
    // rounding, twice as fast: four frames at a time, so that only the last
    // two outputs of each section carry from one four to the next. Either
    // form continues where the other left off.
    void process(const float* inLeft, const float* inRight, float* left, float* right, int32_t n) {
        const int32_t blocks = n / 4;
        if (blocks > 0) processBlocks(inLeft, inRight, left, right, blocks);
        for (int32_t i = blocks * 4; i < n; ++i) {
            left[i] = inLeft[i];
            right[i] = inRight[i];
            process(left[i], right[i]);
        }
    }
    void process(float* left, float* right, int32_t n) { process(left, right, left, right, n); }

    // False once a state has become infinite or NaN.
    bool finite() const {
        Pair sum = {0.0f, 0.0f};
        for (const Section& s : sections_) sum += s.x1 + s.x2 + s.y1 + s.y2;
        return std::isfinite(sum[0] + sum[1]);
    }

    float a0() const { return a0_; }
    float b1() const { return b1_; }
    float b2() const { return b2_; }

private:
    struct Section {
        Pair x1, x2, y1, y2;
    };

    // Computes the output and shifts the history; the caller stores y1.
    Pair step(Section& s, Pair x) const {
        const Pair y = a0_ * x + a1_ * s.x1 + a2_ * s.x2 - b1_ * s.y1 - b2_ * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        return y;
    }
    static Pair flushed(Pair x) {
        const Pair tiny = {1e-18f, 1e-18f};
        return (x + tiny) - tiny;
    }

    // A section over four frames j = 0..3 from its state: with the numerator
    // a0 (1 + 1/z)^2 of this design, y[i] = sum over j <= i of impulse[i - j]
    // w[j] + fromY1[i] y1 + fromY2[i] y2, where w[j] = x[j] + 2 x[j-1] + x[j-2].
    // Derived in double from the coefficients the form above uses.
    void designBlocks() {
        const double b1 = b1_, b2 = b2_;
        auto response = [b1, b2](double w0, double y1, double y2, float* out) {
            for (int32_t i = 0; i < 4; ++i) {
                const double y = (i == 0 ? w0 : 0.0) - b1 * y1 - b2 * y2;
                out[i] = static_cast<float>(y);
                y2 = y1;
                y1 = y;
            }
        };
        response(a0_, 0.0, 0.0, impulse_);
        response(0.0, 1.0, 0.0, fromY1_);
        response(0.0, 0.0, 1.0, fromY2_);
    }

    // Lanes: left and right of the first section, then of the second, which
    // runs kLag blocks behind on the first section's outputs.
    struct QuadSection {
        Quad x1, x2, y1, y2;
    };
    struct BlockCoefficients {
        Quad impulse[4], fromY1[4], fromY2[4];
    };

    // Four frames of both sections, in[i] and out[i] holding frame i. The
    // outputs kept as state are flushed; adding the tiny value before the
    // state terms keeps that off the carried chain.
    static void block(const BlockCoefficients& c, QuadSection& s, const Quad in[4], Quad out[4]) {
        const Quad* g = c.impulse;
        const Quad u0 = in[0] + s.x1, u1 = in[1] + in[0], u2 = in[2] + in[1], u3 = in[3] + in[2];
        const Quad w0 = u0 + (s.x1 + s.x2), w1 = u1 + u0, w2 = u2 + u1, w3 = u3 + u2;
        const Quad tiny = splat(1e-18f);
        const Quad f0 = g[0] * w0;
        const Quad f1 = g[0] * w1 + g[1] * w0;
        const Quad f2 = (g[0] * w2 + g[1] * w1 + g[2] * w0) + tiny;
        const Quad f3 = (g[0] * w3 + g[1] * w2 + (g[2] * w1 + g[3] * w0)) + tiny;
        out[0] = f0 + (c.fromY1[0] * s.y1 + c.fromY2[0] * s.y2);
        out[1] = f1 + (c.fromY1[1] * s.y1 + c.fromY2[1] * s.y2);
        out[2] = (f2 + (c.fromY1[2] * s.y1 + c.fromY2[2] * s.y2)) - tiny;
        out[3] = (f3 + (c.fromY1[3] * s.y1 + c.fromY2[3] * s.y2)) - tiny;
        s = QuadSection{in[3], in[2], out[3], out[2]};
    }

    // Frames of both channels into lanes 0 and 1 of in[], beside the first
    // section's outputs of the block before from lanes 0 and 1 of first[].
    static void gather(const float* left, const float* right, const Quad first[4], Quad in[4]) {
        const Quad l = loadQuad(left), r = loadQuad(right);
        const Quad early = interleavedLow(l, r), late = interleavedHigh(l, r);
        in[0] = lowHalves(early, first[0]);
        in[1] = highThenLowHalf(early, first[1]);
        in[2] = lowHalves(late, first[2]);
        in[3] = highThenLowHalf(late, first[3]);
    }
    // The second section's outputs, lanes 2 and 3 of out[], to both channels.
    static void scatter(const Quad out[4], float* left, float* right) {
        const Quad early = interleavedHigh(out[0], out[1]), late = interleavedHigh(out[2], out[3]);
        storeQuad(left, lowHalves(early, late));
        storeQuad(right, highHalves(early, late));
    }
    static QuadSection lanesFrom(const QuadSection& low, const QuadSection& high) {
        return {lowAndHigh(low.x1, high.x1), lowAndHigh(low.x2, high.x2), lowAndHigh(low.y1, high.y1),
                lowAndHigh(low.y2, high.y2)};
    }

    // The second section takes a block two blocks after the first: with a
    // lag of one its whole input path would be on the carried chain.
    static constexpr int32_t kLag = 2;
    struct Pipeline {
        QuadSection s;
        Quad older[4], old[4];  // the first section's last two outputs, lanes 0 and 1
    };

    // Block k of the first section and block k - kLag of the second, for
    // those that have it; the lanes of a section that has none keep their
    // state.
    struct Channels {
        const float* inLeft;
        const float* inRight;
        float* left;
        float* right;
    };
    template <bool kFirstTakes, bool kSecondTakes>
    static void stage(const BlockCoefficients& c, Pipeline& p, const Channels& io, int32_t k) {
        Quad in[4], out[4] = {};
        if constexpr (kFirstTakes || kSecondTakes) {
            if constexpr (kFirstTakes) {
                gather(io.inLeft + 4 * k, io.inRight + 4 * k, p.older, in);
            } else {
                for (int32_t i = 0; i < 4; ++i) in[i] = lowHalves(p.older[i], p.older[i]);
            }
            const QuadSection before = p.s;
            block(c, p.s, in, out);
            if constexpr (!kSecondTakes) p.s = lanesFrom(p.s, before);
            if constexpr (!kFirstTakes) p.s = lanesFrom(before, p.s);
            if constexpr (kSecondTakes) scatter(out, io.left + 4 * (k - kLag), io.right + 4 * (k - kLag));
        }
        for (int32_t i = 0; i < 4; ++i) {
            p.older[i] = p.old[i];
            p.old[i] = out[i];
        }
    }

    void processBlocks(const float* inLeft, const float* inRight, float* left, float* right, int32_t blocks) {
        BlockCoefficients c;
        for (int32_t i = 0; i < 4; ++i) {
            c.impulse[i] = splat(impulse_[i]);
            c.fromY1[i] = splat(fromY1_[i]);
            c.fromY2[i] = splat(fromY2_[i]);
        }
        const Section& a = sections_[0];
        const Section& b = sections_[1];
        Pipeline p = {{joined(a.x1, b.x1), joined(a.x2, b.x2), joined(a.y1, b.y1), joined(a.y2, b.y2)}, {}, {}};
        const Channels io = {inLeft, inRight, left, right};
        int32_t k = 0;
        for (; k < kLag && k < blocks; ++k) stage<true, false>(c, p, io, k);
        for (; k < kLag; ++k) stage<false, false>(c, p, io, k);
        for (; k < blocks; ++k) stage<true, true>(c, p, io, k);
        for (; k < blocks + kLag; ++k) stage<false, true>(c, p, io, k);
        const QuadSection& s = p.s;
        sections_[0] = {low(s.x1), low(s.x2), low(s.y1), low(s.y2)};
        sections_[1] = {high(s.x1), high(s.x2), high(s.y1), high(s.y2)};
    }
    static Quad joined(Pair low, Pair high) { return Quad{low[0], low[1], high[0], high[1]}; }
    static Pair low(Quad q) { return Pair{q[0], q[1]}; }
    static Pair high(Quad q) { return Pair{q[2], q[3]}; }

    Section sections_[2] = {};
    float a0_ = 0, a1_ = 0, a2_ = 0, b1_ = 0, b2_ = 0;
    float impulse_[4] = {}, fromY1_[4] = {}, fromY2_[4] = {};
};

}  // namespace corvane
