// What the plug-in benchmarks feed an effect and how they tell that it
// processed: white noise from a fixed seed, walked through block by block.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane {

// A stretch of white noise on each channel that the blocks walk through, so
// that no plug-in sees the same block twice in a row.
class Noise {
public:
    static constexpr int32_t kFrames = 4096;  // a multiple of every block size
    Noise() : left_(kFrames), right_(kFrames) {
        uint32_t state = 12345u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
        };
        for (int32_t i = 0; i < kFrames; ++i) {
            left_[i] = next();
            right_[i] = next();
        }
    }
    // The next block of frames, which kFrames must be a multiple of.
    float** next(int32_t frames) {
        channels_[0] = left_.data() + at_;
        channels_[1] = right_.data() + at_;
        at_ = (at_ + frames) % kFrames;
        return channels_;
    }

private:
    std::vector<float> left_, right_;
    float* channels_[2] = {};
    int32_t at_ = 0;
};

// Why a block shows that the effect did not process, or null.
inline const char* blockFault(float* const* input, float* const* output, int32_t frames) {
    bool silent = true, unchanged = true;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i) {
            if (!std::isfinite(output[c][i])) return "its output is not finite";
            silent = silent && output[c][i] == 0.0f;
            unchanged = unchanged && output[c][i] == input[c][i];
        }
    if (silent) return "its output is silent";
    if (unchanged) return "its output is its input";
    return nullptr;
}

}  // namespace corvane
