// The level detector and the drive on the sends: a moving sum of the
// rectified, gained send over 2 to 16 samples sets a gain that falls as the
// level rises, towards a ceiling of 1 / drive gain.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/StageTables.h"

namespace corvane::reference {

class Drive {
public:
    static constexpr int32_t kMaxLength = kMaxDetectorLength;

    // A power of two, so that the window lasts about as long at any rate.
    static int32_t lengthForRate(int32_t sampleRate) { return detectorLengthForRate(sampleRate); }
    void setLength(int32_t length) {
        length_ = length;
        position_ = 0;
    }
    int32_t length() const { return length_; }

    void reset() {
        for (auto& slot : ring_) slot[0] = slot[1] = 0.0f;
        sum_[0] = sum_[1] = 0.0f;
    }

    // Once per block the sums start again from the ring, slot 0 first, so
    // that rounding cannot creep in.
    void beginBlock() {
        for (int32_t c = 0; c < 2; ++c) {
            float s = 0.0f;
            for (int32_t i = 0; i < length_; ++i) s += ring_[i][c];
            sum_[c] = s;
        }
    }

    // Levels of this sample's sends into the window.
    void detect(const float send[2], float driveGain) {
        for (int32_t c = 0; c < 2; ++c) {
            const float level = std::fabs(send[c]) * driveGain;
            sum_[c] = sum_[c] - ring_[position_][c] + level;
            ring_[position_][c] = level;
        }
        position_ = (position_ + 1) & (length_ - 1);
    }

    // 1 - m/4 up to a mean level m of 2, 1/m above, continuous at 2.
    float gain(int32_t channel) const {
        const float n = static_cast<float>(length_);
        const float s = sum_[channel];
        return s <= 2.0f * n ? 1.0f - s * 0.25f * (1.0f / n) : n / s;
    }

    float sum(int32_t channel) const { return sum_[channel]; }

    // The window's levels oldest first from slot 0, as a block without any
    // stage that reads the detector leaves them.
    void keepOldestFirst() {
        float levels[kMaxLength][2];
        for (int32_t i = 0; i < length_; ++i)
            for (int32_t c = 0; c < 2; ++c) levels[i][c] = ring_[(position_ + i) & (length_ - 1)][c];
        for (int32_t i = 0; i < length_; ++i)
            for (int32_t c = 0; c < 2; ++c) ring_[i][c] = levels[i][c];
        position_ = 0;
    }
    // The level `back` samples before the newest (0 the newest).
    float recentLevel(int32_t channel, int32_t back) const {
        return ring_[(position_ - 1 - back) & (length_ - 1)][channel];
    }

private:
    float ring_[kMaxLength][2] = {};
    float sum_[2] = {0.0f, 0.0f};
    int32_t length_ = 4;
    int32_t position_ = 0;
};

}  // namespace corvane::reference
