// A parameter value that glides to its target over one block: the step is
// fixed when the block starts, and the block's end lands on the target.
#pragma once

#include "engine/Shared.h"

namespace corvane {

struct Ramp {
    float value;
    float step;
    float next() { return value += step; }
};

class Smoothed {
public:
    void reset(float value) {
        target = value;
        current_ = value;
    }
    Ramp begin(float inverseFrames) const { return rampTo(target, inverseFrames); }
    Ramp rampTo(float end, float inverseFrames) const { return {current_, (end - current_) * inverseFrames}; }
    void finish() { current_ = target; }
    bool settled() const { return current_ == target; }
    float current() const { return current_; }

    Shared<float> target;

private:
    float current_ = 0.0f;
};

}  // namespace corvane
