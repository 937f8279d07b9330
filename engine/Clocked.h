// Clocked delay lines: each line is written and read at a clock that runs at
// a variable multiple of the sample rate, with Catmull-Rom interpolation for
// the fractional write times and the output between read steps. A
// fourth-order Butterworth low-pass keeps the input clear of aliasing.
#pragma once

#include <cmath>
#include <cstdint>

#include "DelayLine.h"
#include "Denormal.h"
#include "Lanes.h"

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
        const double k = 1.0 / std::tan(3.14159265358979 * fc / sampleRate);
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
    void process(float& left, float& right) {
        const Pair y1 = flushed(step(sections_[0], Pair{left, right}));
        sections_[0].y1 = y1;
        const Pair y2 = flushed(step(sections_[1], y1));
        sections_[1].y1 = y2;
        left = y2[0];
        right = y2[1];
    }

    // Both channels of n frames in place; n >= 0, any size (the caller uses
    // up to 128 frames per call). The same filter as the form above up to
    // rounding, several times faster: four frames at a time, so that only
    // the last two outputs of each section carry from one four to the next.
    // Either form continues where the other left off.
    void process(float* left, float* right, int32_t n) {
        const int32_t blocks = n / 4;
        if (blocks > 0) processBlocks(left, right, blocks);
        for (int32_t i = blocks * 4; i < n; ++i) process(left[i], right[i]);
    }

    float a0() const { return a0_; }
    float b1() const { return b1_; }
    float b2() const { return b2_; }

private:
    using Pair = float __attribute__((vector_size(8)));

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
    // runs one block behind on the first section's outputs.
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
        const Quad early = _mm_unpacklo_ps(l, r), late = _mm_unpackhi_ps(l, r);
        in[0] = _mm_movelh_ps(early, first[0]);
        in[1] = _mm_shuffle_ps(early, first[1], _MM_SHUFFLE(1, 0, 3, 2));
        in[2] = _mm_movelh_ps(late, first[2]);
        in[3] = _mm_shuffle_ps(late, first[3], _MM_SHUFFLE(1, 0, 3, 2));
    }
    // The second section's outputs, lanes 2 and 3 of out[], to both channels.
    static void scatter(const Quad out[4], float* left, float* right) {
        const Quad early = _mm_unpackhi_ps(out[0], out[1]), late = _mm_unpackhi_ps(out[2], out[3]);
        storeQuad(left, _mm_movelh_ps(early, late));
        storeQuad(right, _mm_movehl_ps(late, early));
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
    template <bool kFirstTakes, bool kSecondTakes>
    static void stage(const BlockCoefficients& c, Pipeline& p, float* left, float* right, int32_t k) {
        Quad in[4], out[4] = {};
        if constexpr (kFirstTakes || kSecondTakes) {
            if constexpr (kFirstTakes) {
                gather(left + 4 * k, right + 4 * k, p.older, in);
            } else {
                for (int32_t i = 0; i < 4; ++i) in[i] = _mm_movelh_ps(p.older[i], p.older[i]);
            }
            const QuadSection before = p.s;
            block(c, p.s, in, out);
            if constexpr (!kSecondTakes) p.s = lanesFrom(p.s, before);
            if constexpr (!kFirstTakes) p.s = lanesFrom(before, p.s);
            if constexpr (kSecondTakes) scatter(out, left + 4 * (k - kLag), right + 4 * (k - kLag));
        }
        for (int32_t i = 0; i < 4; ++i) {
            p.older[i] = p.old[i];
            p.old[i] = out[i];
        }
    }

    void processBlocks(float* left, float* right, int32_t blocks) {
        BlockCoefficients c;
        for (int32_t i = 0; i < 4; ++i) {
            c.impulse[i] = splat(impulse_[i]);
            c.fromY1[i] = splat(fromY1_[i]);
            c.fromY2[i] = splat(fromY2_[i]);
        }
        const Section& a = sections_[0];
        const Section& b = sections_[1];
        Pipeline p = {{joined(a.x1, b.x1), joined(a.x2, b.x2), joined(a.y1, b.y1), joined(a.y2, b.y2)}, {}, {}};
        int32_t k = 0;
        for (; k < kLag && k < blocks; ++k) stage<true, false>(c, p, left, right, k);
        for (; k < kLag; ++k) stage<false, false>(c, p, left, right, k);
        for (; k < blocks; ++k) stage<true, true>(c, p, left, right, k);
        for (; k < blocks + kLag; ++k) stage<false, true>(c, p, left, right, k);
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

// Catmull-Rom weights of four neighbours, oldest first, for the value at
// fraction t between the middle two. At t = 0 and t = 1 they are exactly
// 0, 1, 0, 0 and 0, 0, 1, 0: a clock step at either end takes one neighbour.
inline Quad catmullRomWeights(float t) {
    const Quad k3 = {-0.5f, 1.5f, -1.5f, 0.5f}, k2 = {1.0f, -2.5f, 2.0f, -0.5f};
    const Quad k1 = {-0.5f, 0.0f, 0.5f, 0.0f}, k0 = {0.0f, 1.0f, 0.0f, 0.0f};
    return ((k3 * t + k2) * t + k1) * t + k0;
}

inline float sum(Quad v) { return (v[0] + v[1]) + (v[2] + v[3]); }
inline float interpolate(Quad history, float t) { return sum(history * catmullRomWeights(t)); }

// The last four of a history and a new value.
inline Quad shifted(Quad history, float newest) { return Quad{history[1], history[2], history[3], newest}; }

// The clock of one line: ratio, phase and the interpolation histories.
class ClockedLine {
public:
    void reset() {
        ratio_ = inverseRatio_ = 1.0f;
        accumulator_ = 0.0f;
        written_ = read_ = Quad{};
    }

    // The send history is kept in both modes.
    void push(float send) { written_ = shifted(written_, send); }

    // Ratios that in-range parameters can reach lie well inside these; the
    // limits keep the step loop finite whatever the inputs are.
    static constexpr float kMinRatio = 1.0f / 64.0f;
    static constexpr float kMaxRatio = 16.0f;

    // New clock ratio for this sample; keeps the time to the next clock step
    // and advances the phase by one sample. Returns the rescaled phase, from
    // which the steps take their times.
    float advance(float ratio) {
        ratio = ratio < kMaxRatio ? ratio : kMaxRatio;  // NaN lands here too
        ratio = ratio > kMinRatio ? ratio : kMinRatio;
        // A steady unit clock is its own fixed point (r = 0, one step a
        // sample); taking it as such spares the chain of divisions that would
        // arrive at the same values.
        if (ratio == 1.0f && ratio_ == 1.0f && accumulator_ == 0.0f) {
            accumulator_ = 1.0f;
            return 0.0f;
        }
        const float previousInverse = inverseRatio_;
        ratio_ = ratio;
        inverseRatio_ = 1.0f / ratio;
        const float r = 1.0f - (1.0f - accumulator_) * ratio * previousInverse;
        accumulator_ = r + ratio;
        return r;
    }

    // Runs the clock steps due in this sample and returns the line's output.
    float run(DelayLine::Cursor& line, float r) {
        float* ring = line.ring;
        const int32_t len = line.length;
        for (int32_t k = 0; accumulator_ >= 1.0f; ++k) {
            const float t = (1.0f - r + static_cast<float>(k)) * inverseRatio_;
            accumulator_ -= 1.0f;
            ring[line.write] = interpolate(written_, t);
            read_ = shifted(read_, ring[line.read]);
            if (++line.read == len) line.read = 0;
            if (++line.write == len) line.write = 0;
        }
        return interpolate(read_, accumulator_);
    }

    // Two lines on one clock, the same ratio and phase, as both lines run
    // without modulation: one clock serves both and their steps share a loop,
    // with the results of running them one after the other.
    bool sharesClockWith(const ClockedLine& other) const {
        return ratio_ == other.ratio_ && accumulator_ == other.accumulator_;
    }
    static void runTogether(ClockedLine& a, ClockedLine& b, DelayLine::Cursor& la, DelayLine::Cursor& lb,
                            float ratio, float& outA, float& outB) {
        const float r = a.advance(ratio);
        b.ratio_ = a.ratio_;
        b.inverseRatio_ = a.inverseRatio_;
        for (int32_t k = 0; a.accumulator_ >= 1.0f; ++k) {
            const float t = (1.0f - r + static_cast<float>(k)) * a.inverseRatio_;
            a.accumulator_ -= 1.0f;
            const Quad weights = catmullRomWeights(t);
            la.ring[la.write] = sum(a.written_ * weights);
            lb.ring[lb.write] = sum(b.written_ * weights);
            a.read_ = shifted(a.read_, la.ring[la.read]);
            b.read_ = shifted(b.read_, lb.ring[lb.read]);
            for (DelayLine::Cursor* line : {&la, &lb}) {
                if (++line->read == line->length) line->read = 0;
                if (++line->write == line->length) line->write = 0;
            }
        }
        b.accumulator_ = a.accumulator_;
        const Quad weights = catmullRomWeights(a.accumulator_);
        outA = sum(a.read_ * weights);
        outB = sum(b.read_ * weights);
    }

    // A unit clock at rest takes one step per sample at phase 0: the line is
    // then a plain delay whose writes interpolate at t = 1 and whose output
    // at t = 0, which a caller can run over many samples at once.
    bool atUnitRest() const { return ratio_ == 1.0f && accumulator_ == 0.0f; }
    // The last four sends and reads, oldest first, and their replacement
    // after such a run.
    Quad sends() const { return written_; }
    Quad reads() const { return read_; }
    void keepHistories(Quad lastSends, Quad lastReads) {
        written_ = lastSends;
        read_ = lastReads;
    }

    // Takes the last four sends from a line that ran in plain mode.
    void recall(const DelayLine::Cursor& line) {
        for (int32_t k = 0; k < 4; ++k) {
            int32_t at = line.write - 4 + k;
            if (at < 0) at += line.length;
            written_[k] = line.ring[at];
        }
    }

    float ratio() const { return ratio_; }

private:
    float ratio_ = 1.0f, inverseRatio_ = 1.0f;
    float accumulator_ = 0.0f;
    Quad written_ = {};  // oldest first
    Quad read_ = {};
};

}  // namespace corvane
