// The feedback matrix: each line's output, through its sign, is fed back on
// the next sample, moved by the pan towards the other line.
#pragma once

#include <cstdint>

#include "engine/Denormal.h"
#include "engine/Lanes.h"

namespace corvane {

// What the lines feed back from block to block.
struct FeedbackTaps {
    // Each line's last output as it feeds back.
    float tap[2] = {0.0f, 0.0f};
    // 1, or -1 with the inversion on; it changes between blocks only.
    float sign[2] = {1.0f, 1.0f};

    // From silence; the signs stay.
    void reset() { tap[0] = tap[1] = 0.0f; }
    float sum() const { return tap[0] + tap[1]; }
};

// The sends of one sample: each line's feedback, flushed, moves by its pan
// towards the other line.
inline void feedbackSends(const float tap[2], float fb0, float fb1, float pan0, float pan1, float lineL,
                          float lineR, float& sendL, float& sendR) {
    const float fbL = flushTiny(tap[0] * fb0);
    const float fbR = flushTiny(tap[1] * fb1);
    const float cross = pan0 * fbL + pan1 * fbR;
    sendL = lineL + fbL + fbR - cross;
    sendR = lineR + cross;
}

// A line's output as the tap it feeds back, held by clipping; a single float
// or four at a time.
template <typename T>
inline T clippedTap(float sign, T out) {
    return clippedToUnit(sign * out);
}

}  // namespace corvane
