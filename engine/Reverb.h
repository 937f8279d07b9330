// Small stereo reverb after the mix: a spring (cross-coupled damped delays
// with short allpasses) or a plate (diffusing allpasses into damped allpass
// lines with multi-tap outputs), each ending in a wide band-pass per side.
#pragma once

#include <cstdint>

#include "engine/ReverbTank.h"

namespace corvane {

class Reverb : public ReverbTank {
public:
    // In place: left/right hold the mix going in and the reverb's output
    // coming out, for `frames` frames (distinct arrays, frames >= 0).
    void process(float* left, float* right, int32_t frames, float amount);

private:
    void springBlock(float* left, float* right, int32_t frames, float amount);
    void plateBlock(float* left, float* right, int32_t frames, float amount);
    // Frames from the write position, at most `frames`, in which no index of
    // the slots from `first` on wraps and no delayed read reaches a sample
    // written in the same run.
    int32_t chunkLength(int32_t first, int32_t frames) const;
    void bandPassChunk(const float* left, const float* right, float* outLeft, float* outRight, int32_t n);
    // A buffer read at the distance of some slot; a tap reads at its own.
    float& at(int32_t buffer, int32_t slot) { return buffer_[buffer][(write_ - distance_[slot]) & mask_]; }
    float& tap(int32_t slot) { return at(slot, slot); }
    float& head(int32_t slot) { return buffer_[slot][write_]; }
};

}  // namespace corvane
