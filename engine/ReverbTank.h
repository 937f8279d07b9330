// The reverb's buffers, tap places and coefficients, and the coefficient
// update for a type, rate and damping: what the reverb and its plain twin in
// reference/ share; each runs its own per-sample step over them.
#pragma once

#include <cstdint>

#include "engine/Buffer.h"
#include "engine/StageTables.h"

namespace corvane {

enum class ReverbType : int32_t { Spring, Plate };

class ReverbTank {
public:
    static constexpr int32_t kBuffers = kReverbBuffers;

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

protected:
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
