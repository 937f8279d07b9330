// Clocked delay lines: each line is written and read at a clock that runs at
// a variable multiple of the sample rate, with Catmull-Rom interpolation for
// the fractional write times and the output between read steps. The
// anti-alias low-pass keeps their input clear of aliasing.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/AntiAlias.h"
#include "engine/DelayLine.h"
#include "engine/Lanes.h"

namespace corvane {

// Catmull-Rom weights of four neighbours, oldest first, for the value at
// fraction t between the middle two. At t = 0 and t = 1 they are exactly
// 0, 1, 0, 0 and 0, 0, 1, 0: a clock step at either end takes one neighbour.
inline Quad catmullRomWeights(float t) {
    const Quad k3 = {-0.5f, 1.5f, -1.5f, 0.5f}, k2 = {1.0f, -2.5f, 2.0f, -0.5f};
    const Quad k1 = {-0.5f, 0.0f, 0.5f, 0.0f}, k0 = {0.0f, 1.0f, 0.0f, 0.0f};
    // In pairs of terms: under modulation the weights are on the chain from
    // one sample's clock to the next.
    return (k3 * t + k2) * (t * t) + (k1 * t + k0);
}

inline float interpolate(Quad history, float t) { return sum(history * catmullRomWeights(t)); }

// The last four of a history and a new value.
inline Quad shifted(Quad history, float newest) { return shiftedIn(history, newest); }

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
        ratio = limited(ratio);
        if (steadyUnit(ratio)) {
            accumulator_ = 1.0f;
            return 0.0f;
        }
        return rescaled(ratio);
    }

    // One sample of one line: advance, then run. For a clock under
    // modulation, which is seldom steady; its ratio comes limited, as
    // limited() leaves it.
    float tick(DelayLine::Cursor& line, float ratio) {
        if (__builtin_expect(steadyUnit(ratio), 0)) return unitStep(line);
        return run(line, rescaled(ratio));
    }
    // The same for a steady unit clock, which takes its step at t = 1 and
    // gives its output at t = 0, where the weights are constants.
    float unitStep(DelayLine::Cursor& line) {
        line.ring[line.write] = sum(written_ * catmullRomWeights(1.0f));
        read_ = shifted(read_, line.ring[line.read]);
        line.advance(1);
        return sum(read_ * catmullRomWeights(0.0f));
    }

    // Runs the clock steps due in this sample and returns the line's output.
    // Near a unit ratio most samples take one step: the first, whose time
    // needs no k (1 - r is never -0, so adding 0 changes nothing), comes
    // before the loop over the others.
    float run(DelayLine::Cursor& line, float r) {
        if (accumulator_ >= 1.0f) {
            const float start = 1.0f - r;
            step(line, start * inverseRatio_);
            for (float k = 1.0f; accumulator_ >= 1.0f; k += 1.0f) step(line, (start + k) * inverseRatio_);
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
            la.advance(1);
            lb.advance(1);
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

    // Takes the sends of a block that ran in plain mode back from the line:
    // the newest of the `frames` samples it wrote, after the sends before.
    // Samples from before such a block need not be sends: in clocked mode
    // the line holds the clock steps' writes.
    void recall(const DelayLine::Cursor& line, int32_t frames) {
        const int32_t count = frames < 4 ? frames : 4;
        for (int32_t k = 0; k < count; ++k) {
            int32_t at = line.write - count + k;
            if (at < 0) at += line.length;
            push(line.ring[at]);
        }
    }

    float ratio() const { return ratio_; }

    // Each lane ratio < kMaxRatio ? ratio : kMaxRatio, where a NaN lands
    // too, then ratio > kMinRatio ? ratio : kMinRatio, without branches: both
    // lines' ratios at once.
    static Quad limited(Quad ratios) { return maxLanes(minLanes(ratios, splat(kMaxRatio)), splat(kMinRatio)); }

private:
    // The ratio in every lane: one shuffle, where a zeroed quad would cost
    // two moves through an integer register.
    static float limited(float ratio) { return limited(splat(ratio))[0]; }
    // A steady unit clock is its own fixed point (r = 0, one step a sample);
    // taking it as such spares the chain of divisions that would arrive at
    // the same values. Under modulation the first comparison settles it.
    bool steadyUnit(float ratio) const { return ratio == 1.0f && ratio_ == 1.0f && accumulator_ == 0.0f; }
    // One clock step at time t: the write between the last sends, then the
    // read.
    void step(DelayLine::Cursor& line, float t) {
        accumulator_ -= 1.0f;
        line.ring[line.write] = interpolate(written_, t);
        read_ = shifted(read_, line.ring[line.read]);
        line.advance(1);
    }
    float rescaled(float ratio) {
        const float previousInverse = inverseRatio_;
        ratio_ = ratio;
        inverseRatio_ = 1.0f / ratio;
        const float r = 1.0f - (1.0f - accumulator_) * ratio * previousInverse;
        accumulator_ = r + ratio;
        return r;
    }

    float ratio_ = 1.0f, inverseRatio_ = 1.0f;
    float accumulator_ = 0.0f;
    Quad written_ = {};  // oldest first
    Quad read_ = {};
};

// Two lines on unit clocks at rest, sample by sample: their histories in the
// lanes of pairs, oldest first, so that the constant weights of the step at
// t = 1 and of the output at t = 0 take one operation for both lines, term
// for term the sums of ClockedLine::unitStep. Runs over stretches in which
// no cursor wraps, so that one index serves all four.
class UnitRestPair {
public:
    UnitRestPair(const ClockedLine& left, const ClockedLine& right) {
        const Quad sendsL = left.sends(), sendsR = right.sends();
        const Quad readsL = left.reads(), readsR = right.reads();
        for (int32_t k = 0; k < 4; ++k) {
            sent_[k] = Pair{sendsL[k], sendsR[k]};
            got_[k] = Pair{readsL[k], readsR[k]};
        }
    }
    void keep(ClockedLine& left, ClockedLine& right) const {
        left.keepHistories(Quad{sent_[0][0], sent_[1][0], sent_[2][0], sent_[3][0]},
                           Quad{got_[0][0], got_[1][0], got_[2][0], got_[3][0]});
        right.keepHistories(Quad{sent_[0][1], sent_[1][1], sent_[2][1], sent_[3][1]},
                            Quad{got_[0][1], got_[1][1], got_[2][1], got_[3][1]});
    }

    // Where a stretch starts in both rings, and how long it may be.
    struct Stretch {
        float* writeL;
        float* writeR;
        const float* readL;
        const float* readR;
        int32_t length;
    };
    static Stretch stretch(const DelayLine::Cursor& l, const DelayLine::Cursor& r, int32_t most) {
        const int32_t length = std::min({most, l.length - l.write, l.length - l.read, r.length - r.write,
                                         r.length - r.read});
        return {l.ring + l.write, r.ring + r.write, l.ring + l.read, r.ring + r.read, length};
    }

    // Sample k of a stretch: the send in, the write at t = 1 (weights 0, 0,
    // 1, 0), then the read, and the output at t = 0 (weights 0, 1, 0, 0).
    Pair step(Pair send, const Stretch& at, int32_t k) {
        shift(sent_, send);
        const Pair write = (sent_[0] * 0.0f + sent_[1] * 0.0f) + (sent_[2] + sent_[3] * 0.0f);
        at.writeL[k] = write[0];
        at.writeR[k] = write[1];
        shift(got_, Pair{at.readL[k], at.readR[k]});
        return (got_[0] * 0.0f + got_[1]) + (got_[2] * 0.0f + got_[3] * 0.0f);
    }

private:
    static void shift(Pair (&history)[4], Pair newest) {
        history[0] = history[1];
        history[1] = history[2];
        history[2] = history[3];
        history[3] = newest;
    }

    Pair sent_[4], got_[4];
};

}  // namespace corvane
