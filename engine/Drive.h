// Level detector and overdrive on the signal sent into the delay lines: a
// moving sum of the rectified, gained level over a few samples sets a gain
// that falls as the level rises, towards a ceiling of 1 / drive gain.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/Lanes.h"

namespace corvane {

class Drive {
public:
    static constexpr int32_t kMaxLength = 16;

    // 2, 4, 8 or 16 samples, so the window lasts about the same at any rate.
    static int32_t lengthForRate(int32_t sampleRate) {
        if (sampleRate < 25001) return 2;
        if (sampleRate < 50001) return 4;
        if (sampleRate < 100001) return 8;
        return kMaxLength;
    }

    void setLength(int32_t length) {
        length_ = length;
        position_ = 0;
    }
    int32_t length() const { return length_; }

    void reset() {
        for (Pair& x : ring_) x = Pair{};
        sum[0] = sum[1] = 0.0f;
    }

    // Once per block: rebuild the sums, so rounding cannot creep in.
    void beginBlock() {
        for (int32_t c = 0; c < 2; ++c) {
            float s = 0.0f;
            for (int32_t i = 0; i < length_; ++i) s += ring_[i][c];
            sum[c] = s;
        }
    }

    // The detector as a block's locals: both channels' sums in the lanes of
    // a pair, the ring where it is.
    struct Cursor {
        Pair* ring;
        Pair sum;
        int32_t length;
        int32_t position;
        Pair size;  // the length, in both lanes
        Pair inverseSize;
        Quad twiceSize;  // in the low lanes, for the comparison

        void detect(Pair sends, float gain) {
            const Pair levels = magnitude(sends) * gain;
            sum = sum - ring[position] + levels;
            ring[position] = levels;
            position = (position + 1) & (length - 1);
        }
        Pair gains() const { return gainsFor(sum, size, inverseSize, twiceSize); }
    };
    Cursor cursor() {
        const float n = static_cast<float>(length_);
        return {ring_, Pair{sum[0], sum[1]}, length_, position_, Pair{n, n}, Pair{1.0f / n, 1.0f / n}, twice(n)};
    }
    void keep(const Cursor& c) {
        sum[0] = c.sum[0];
        sum[1] = c.sum[1];
        position_ = c.position;
    }

    void detect(float left, float right, float gain) {
        Cursor c = cursor();
        c.detect(Pair{left, right}, gain);
        keep(c);
    }
    float gain(int32_t channel) const {
        const float n = static_cast<float>(length_);
        return gainsFor(Pair{sum[0], sum[1]}, Pair{n, n}, Pair{1.0f / n, 1.0f / n}, twice(n))[channel];
    }

    // For a run of samples detected elsewhere: the length - 1 most recent
    // levels of a channel, oldest first, and the ring refilled from the
    // newest `length` levels of such a run, oldest first.
    void recent(int32_t channel, float* levels) const {
        int32_t at = position_;
        for (int32_t i = 0; i < length_ - 1; ++i) {
            if (++at == length_) at = 0;
            levels[i] = ring_[at][channel];
        }
    }
    void keepNewest(int32_t channel, const float* levels) {
        for (int32_t i = 0; i < length_; ++i) ring_[i][channel] = levels[i];
        position_ = 0;
    }

    float sum[2] = {0.0f, 0.0f};

private:
    // Gain for each channel's sum: 1 - m/4 up to a mean level m of 2, 1/m
    // above. The length is a power of two, so its inverse divides exactly;
    // n / sum is taken only where a lane needs it; 2n comes with the length.
    static Quad twice(float n) { return Quad{2.0f * n, 2.0f * n, 0.0f, 0.0f}; }
    static Pair gainsFor(Pair sum, Pair n, Pair inverseN, Quad twiceN) {
        const Pair low = 1.0f - sum * 0.25f * inverseN;
        if (allAtMost(widened(sum), twiceN)) return low;
        return sum <= 2.0f * n ? low : n / sum;
    }

    // Both channels' levels, one in each lane.
    Pair ring_[kMaxLength] = {};
    int32_t length_ = 4;
    int32_t position_ = 0;
};

}  // namespace corvane
