// Small stereo reverb after the mix: a spring (cross-coupled damped delays
// with short allpasses) or a plate (diffusing allpasses into damped allpass
// lines with multi-tap outputs), each ending in a wide band-pass per side.
#pragma once

#include <cstdint>

#include "engine/Buffer.h"
#include "engine/StageTables.h"

namespace corvane {

enum class ReverbType : int32_t { Spring, Plate };

class Reverb {
public:
    static constexpr int32_t kBuffers = kReverbBuffers;

    // Buffer length minus one: every index wraps with one AND.
    static int32_t maskForRate(float sampleRate) {
        if (sampleRate < 50000.0f) return 0x7FFF;
        if (sampleRate < 100000.0f) return 0xFFFF;
        if (sampleRate <= 200000.0f) return 0x1FFFF;
        return 0;
    }

    bool allocate(int32_t mask);
    void clear();
    // False once a filter state has become infinite or NaN.
    bool finite() const;
    int32_t mask() const { return mask_; }
    explicit operator bool() const { return ready_; }

    // Places the taps for the type at this rate and sets the type's
    // band-pass and decay coefficients; the buffers keep their contents.
    void configure(ReverbType type, float damping, float sampleRate);
    // Decay and damping for a new damping value, taps unchanged.
    void setDamping(float damping);

    // Tap distance in samples from the write position, for the tap's slot
    // (0..5 group A, 6..11 group B, 12..15 group C).
    int32_t tapDistance(int32_t slot) const { return distance_[slot]; }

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

    Buffer buffer_[kBuffers];
    int32_t distance_[kBuffers] = {};
    int32_t mask_ = 0;
    int32_t write_ = 0;
    bool ready_ = false;

    ReverbType type_ = ReverbType::Spring;
    float decayGain_ = 0.0f;    // g2
    float crossGain_ = 0.0f;    // g3
    float damping_ = 0.0f;      // one-pole coefficient k
    float outputScale_ = 0.1625f;
    float damped_[6] = {};
    float b0_ = 0.0f, b2_ = 0.0f, a1_ = 0.0f, a2_ = 0.0f;
    struct BandPassState {
        float x1, x2, y1, y2;
    } bandPass_[2] = {};
};

}  // namespace corvane
