// The two delay lines: plain rings, and the clock that runs a ring at a
// variable multiple of the sample rate.
#pragma once

#include <cstdint>

#include "engine/Buffer.h"

namespace corvane::reference {

// A ring of samples with a write and a read index; the delay is the distance
// from the read index forward to the write index.
class DelayLine {
public:
    bool allocate(int32_t length) {
        write_ = read_ = 0;
        return ring_.allocate(length);
    }
    explicit operator bool() const { return static_cast<bool>(ring_); }
    void clear() { ring_.clear(); }
    int32_t length() const { return ring_.size(); }

    // The read index that many samples behind the write index, the delay
    // kept within the ring.
    void placeRead(int32_t delay) {
        const int32_t length = ring_.size();
        if (length == 0) return;
        delay = delay < 0 ? 0 : delay >= length ? length - 1 : delay;
        read_ = write_ - delay;
        if (read_ < 0) read_ += length;
    }

    int32_t delay() const { return write_ >= read_ ? write_ - read_ : write_ - read_ + ring_.size(); }

    void write(float x) { ring_[write_] = x; }
    float read() { return ring_[read_]; }
    void advance() {
        if (++write_ == ring_.size()) write_ = 0;
        if (++read_ == ring_.size()) read_ = 0;
    }
    // Plain mode: write, read, advance; a delay of 0 gives the sample just
    // written.
    float step(float send) {
        write(send);
        const float out = read();
        advance();
        return out;
    }

private:
    Buffer ring_;
    int32_t write_ = 0;
    int32_t read_ = 0;
};

// The Catmull-Rom value between the middle two of four neighbours (oldest
// first) at fraction t: each neighbour's weight a cubic in t, the weighted
// neighbours added in pairs. At t = 0 and t = 1 the weights are exactly
// 0, 1, 0, 0 and 0, 0, 1, 0.
inline float catmullRom(const float h[4], float t) {
    static constexpr float k3[4] = {-0.5f, 1.5f, -1.5f, 0.5f}, k2[4] = {1.0f, -2.5f, 2.0f, -0.5f};
    static constexpr float k1[4] = {-0.5f, 0.0f, 0.5f, 0.0f}, k0[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float w[4];
    for (int32_t j = 0; j < 4; ++j) w[j] = (k3[j] * t + k2[j]) * (t * t) + (k1[j] * t + k0[j]);
    return (h[0] * w[0] + h[1] * w[1]) + (h[2] * w[2] + h[3] * w[3]);
}

// The clock of one line in clocked mode: each clock step writes the send
// interpolated at the step's time and reads one sample; the output glides
// between the samples read.
class LineClock {
public:
    static constexpr float kMinRatio = 1.0f / 64.0f;
    static constexpr float kMaxRatio = 16.0f;

    void reset() {
        ratio_ = inverseRatio_ = 1.0f;
        accumulator_ = 0.0f;
        for (int32_t k = 0; k < 4; ++k) sends_[k] = reads_[k] = 0.0f;
    }

    // The send history is kept in both modes.
    void push(float send) { shiftIn(sends_, send); }
    float lastSend() const { return sends_[3]; }

    // Ratios that in-range parameters reach lie well inside the limits; they
    // keep the steps of a sample few whatever the inputs (a NaN gives the
    // largest).
    static float limited(float ratio) {
        ratio = ratio < kMaxRatio ? ratio : kMaxRatio;
        return ratio > kMinRatio ? ratio : kMinRatio;
    }

    // One sample at this ratio: the phase rescaled so that the time to the
    // next step stays, advanced by one sample, then the steps it passes.
    float step(DelayLine& line, float ratio) {
        const float previousInverse = inverseRatio_;
        ratio_ = ratio;
        inverseRatio_ = 1.0f / ratio;
        const float r = 1.0f - (1.0f - accumulator_) * ratio * previousInverse;
        accumulator_ = r + ratio;
        for (float k = 0.0f; accumulator_ >= 1.0f; k += 1.0f) {
            const float t = (1.0f - r + k) * inverseRatio_;
            accumulator_ -= 1.0f;
            line.write(catmullRom(sends_, t));
            shiftIn(reads_, line.read());
            line.advance();
        }
        return catmullRom(reads_, accumulator_);
    }

    float ratio() const { return ratio_; }
    float accumulator() const { return accumulator_; }
    // Both histories summed, which is finite while every value in them is.
    float historySum() const {
        return (sends_[0] + sends_[1]) + (sends_[2] + sends_[3]) + ((reads_[0] + reads_[1]) + (reads_[2] + reads_[3]));
    }

private:
    static void shiftIn(float (&h)[4], float x) {
        h[0] = h[1];
        h[1] = h[2];
        h[2] = h[3];
        h[3] = x;
    }

    float ratio_ = 1.0f, inverseRatio_ = 1.0f, accumulator_ = 0.0f;
    float sends_[4] = {}, reads_[4] = {};
};

}  // namespace corvane::reference
