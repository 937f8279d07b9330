// The glide after a delay change: for a tenth of a second the wet signal
// follows a one-pole low-pass, which smooths the jump of the read index.
#pragma once

#include <cstdint>

namespace corvane {

struct DelayJump {
    // Samples still to glide.
    int32_t remaining = 0;
    // The last wet sample of each channel, the pole's state.
    float previousWet[2] = {0.0f, 0.0f};

    void start(int32_t length) { remaining = length; }
    void reset() {
        remaining = 0;
        previousWet[0] = previousWet[1] = 0.0f;
    }
    float sum() const { return previousWet[0] + previousWet[1]; }
};

}  // namespace corvane
