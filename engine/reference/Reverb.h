// The small stereo reverb after the mix: a spring (cross-coupled damped
// delays with short allpasses, then two allpasses per side) or a plate (four
// diffusing allpasses into six damped allpass lines with multi-tap outputs),
// each ending in a wide band-pass per side and a crossfade by the amount.
#pragma once

#include <cstdint>

#include "engine/ReverbTank.h"

namespace corvane::reference {

using corvane::ReverbType;

// The reverb's step one frame at a time, over the buffers and coefficients
// it shares with the fast reverb.
class Reverb : public ReverbTank {
public:
    // One frame: the mix in, the stage's output out.
    void step(float& left, float& right, float amount);

private:
    void spring(float in, float wet[2]);
    void plate(float in, float wet[2]);
    float bandPass(int32_t side, float x);
    // Buffer i read at the distance of tap `slot` behind the write index,
    // and written at the write index.
    float& tap(int32_t buffer, int32_t slot) { return buffer_[buffer][(write_ - distance_[slot]) & mask_]; }
    float& head(int32_t buffer) { return buffer_[buffer][write_]; }

    static constexpr int32_t A = 0, B = 6, C = 12;  // the first buffer of each group
};

}  // namespace corvane::reference
