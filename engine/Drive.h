// Level detector and overdrive on the signal sent into the delay lines: a
// moving sum of the rectified, gained level over a few samples sets a gain
// that falls as the level rises, towards a ceiling of 1 / drive gain.
#pragma once

#include <cmath>
#include <cstdint>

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
        for (int32_t c = 0; c < 2; ++c) {
            for (float& x : ring_[c]) x = 0.0f;
            sum[c] = 0.0f;
        }
    }

    // Once per block: rebuild the sums, so rounding cannot creep in.
    void beginBlock() {
        for (int32_t c = 0; c < 2; ++c) {
            float s = 0.0f;
            for (int32_t i = 0; i < length_; ++i) s += ring_[c][i];
            sum[c] = s;
        }
    }

    void detect(float left, float right, float gain) {
        const float l = std::fabs(left) * gain;
        const float r = std::fabs(right) * gain;
        sum[0] = sum[0] - ring_[0][position_] + l;
        sum[1] = sum[1] - ring_[1][position_] + r;
        ring_[0][position_] = l;
        ring_[1][position_] = r;
        if (++position_ == length_) position_ = 0;
    }

    // Gain for the channel's current sum: 1 - m/4 up to a mean level m of 2,
    // 1/m above.
    float gain(int32_t channel) const {
        const float s = sum[channel];
        const float n = static_cast<float>(length_);
        return s <= 2.0f * n ? 1.0f - s * 0.25f / n : n / s;
    }

    // For a run of samples detected elsewhere: the length - 1 most recent
    // levels of a channel, oldest first, and the ring refilled from the
    // newest `length` levels of such a run, oldest first.
    void recent(int32_t channel, float* levels) const {
        int32_t at = position_;
        for (int32_t i = 0; i < length_ - 1; ++i) {
            if (++at == length_) at = 0;
            levels[i] = ring_[channel][at];
        }
    }
    void keepNewest(int32_t channel, const float* levels) {
        for (int32_t i = 0; i < length_; ++i) ring_[channel][i] = levels[i];
        position_ = 0;
    }

    float sum[2] = {0.0f, 0.0f};

private:
    float ring_[2][kMaxLength] = {};
    int32_t length_ = 4;
    int32_t position_ = 0;
};

}  // namespace corvane
