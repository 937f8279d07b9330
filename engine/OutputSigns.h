// The output inversion of each line: a change waits for the line's output to
// cross zero, so that the flip makes no click.
#pragma once

#include <cmath>
#include <cstdint>

namespace corvane {

struct OutputSigns {
    // 1, or -1 with the inversion on.
    float sign[2] = {1.0f, 1.0f};
    // Each line's last raw output, where the search for a crossing starts.
    float previousOut[2] = {0.0f, 0.0f};

    // From silence; the signs stay.
    void reset() { previousOut[0] = previousOut[1] = 0.0f; }

    // The first of n raw outputs that lies across zero from the one before,
    // or n; a previous output of exactly 0 is no crossing.
    int32_t zeroCrossing(int32_t line, const float* raw, int32_t n) const {
        float before = previousOut[line];
        for (int32_t i = 0; i < n; ++i) {
            if (std::copysign(before, raw[i]) != before) return i;
            before = raw[i];
        }
        return n;
    }
};

}  // namespace corvane
