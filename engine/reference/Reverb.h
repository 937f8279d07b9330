// The small stereo reverb after the mix: a spring (cross-coupled damped
// delays with short allpasses, then two allpasses per side) or a plate (four
// diffusing allpasses into six damped allpass lines with multi-tap outputs),
// each ending in a wide band-pass per side and a crossfade by the amount.
#pragma once

#include <cstdint>

#include "engine/Buffer.h"
#include "engine/StageTables.h"

namespace corvane::reference {

enum class ReverbType : int32_t { Spring, Plate };

class Reverb {
public:
    // Buffer length minus one: every index wraps with one AND.
    static int32_t maskForRate(float sampleRate) {
        if (sampleRate < 50000.0f) return 0x7FFF;
        if (sampleRate < 100000.0f) return 0xFFFF;
        if (sampleRate <= 200000.0f) return 0x1FFFF;
        return 0;
    }

    // True when every buffer could be allocated; the stage then runs if the
    // mask is not 0.
    bool allocate(int32_t mask);
    explicit operator bool() const { return ready_; }
    void clear();
    bool finite() const;

    // The taps for the type at this rate, the band-pass and the decay; the
    // buffers keep their contents.
    void configure(ReverbType type, float damping, float sampleRate);
    void setDamping(float damping);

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

    Buffer buffer_[kReverbBuffers];
    int32_t distance_[kReverbBuffers] = {};
    int32_t mask_ = 0;
    int32_t write_ = 0;
    bool ready_ = false;

    ReverbType type_ = ReverbType::Spring;
    float g2_ = 0.0f, g3_ = 0.0f, k_ = 0.0f, outputScale_ = 0.1625f;
    float damped_[6] = {};
    float b0_ = 0.0f, b2_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;
    struct BandPassState {
        float x1, x2, y1, y2;
    } bandPass_[2] = {};
};

}  // namespace corvane::reference
