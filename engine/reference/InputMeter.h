// The input meter: the dry signal passes a ring as long as the output
// latency, and the oldest sample in it is measured, so that the meter sees
// the input as late as the host plays the output.
#pragma once

#include <cstdint>

#include "engine/Buffer.h"
#include "engine/Shared.h"

namespace corvane::reference {

class InputMeter {
public:
    bool allocate(int32_t length) {
        index_ = 0;
        return history_[0].allocate(length) && history_[1].allocate(length);
    }
    explicit operator bool() const { return history_[0] && history_[1]; }
    int32_t length() const { return history_[0].size(); }
    void clear() {
        history_[0].clear();
        history_[1].clear();
        for (auto& p : largest_) p = 0.0f;
        for (auto& p : smallest_) p = 0.0f;
    }

    void step(float left, float right) {
        history_[0][index_] = left;
        history_[1][index_] = right;
        if (++index_ == history_[0].size()) index_ = 0;
        for (int32_t c = 0; c < 2; ++c) {
            const float x = history_[c][index_];
            if (x > largest_[c])
                largest_[c] = x;
            else if (x < smallest_[c])
                smallest_[c] = x;
        }
    }

    // Any thread: the peak magnitude per channel since the last call.
    void takePeaks(float& left, float& right) {
        float* to[2] = {&left, &right};
        for (int32_t c = 0; c < 2; ++c) {
            const float largest = largest_[c], smallest = smallest_[c];
            *to[c] = -smallest > largest ? -smallest : largest;
            largest_[c] = 0.0f;
            smallest_[c] = 0.0f;
        }
    }

private:
    Buffer history_[2];
    int32_t index_ = 0;
    Shared<float> largest_[2], smallest_[2];
};

}  // namespace corvane::reference
