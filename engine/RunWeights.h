// The weights that follow the envelope over a run of samples at once.
#pragma once

#include <cstdint>

namespace corvane {

// Weights for following a run of n samples in closed form: after the run the
// envelope is a^n times the one before plus b times a weighted sum of the
// detector levels of the run, each level weighted by the powers of a of the
// detector sums it belongs to. Instead of a dependent step per sample.
class RunWeights {
public:
    static constexpr int32_t kLongest = 256;

    void update(float pole, int32_t detectorLength) {
        if (pole == pole_ && detectorLength == detectorLength_) return;
        pole_ = pole;
        detectorLength_ = detectorLength;
        olderRun_ = -1;
        float p = 1.0f;
        for (float& power : power_) {
            power = p;
            p *= pole;
        }
        for (int32_t d = 0; d < kLongest; ++d) {
            float w = 0.0f;
            for (int32_t j = 0; j < detectorLength && j <= d; ++j) w += power_[d - j];
            levelWeight_[kLongest - 1 - d] = w;
        }
    }
    int32_t detectorLength() const { return detectorLength_; }
    float power(int32_t n) const { return power_[n]; }
    // Weights of the levels of a run of n <= kLongest samples, oldest first.
    const float* levelWeights(int32_t n) const { return levelWeight_ + kLongest - n; }
    // Weights of the levels before such a run, from the one just before it:
    // element k - 1 for the level k samples before, 0 < k < detector length.
    // Kept for the last run length, which most blocks repeat.
    const float* olderWeights(int32_t n) {
        if (n != olderRun_) {
            olderRun_ = n;
            for (int32_t k = 1; k < detectorLength_; ++k) {
                float w = 0.0f;
                for (int32_t i = 0; i < detectorLength_ - k && i < n; ++i) w += power_[n - 1 - i];
                olderWeight_[k - 1] = w;
            }
        }
        return olderWeight_;
    }

private:
    float pole_ = -1.0f;
    int32_t detectorLength_ = 0;
    float power_[kLongest + 1] = {};
    float levelWeight_[kLongest] = {};  // for the oldest level of a full run first
    int32_t olderRun_ = -1;
    float olderWeight_[kLongest] = {};  // a detector is far shorter than a run
};

}  // namespace corvane
