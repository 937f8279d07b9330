#include "Modulation.h"

#include <cmath>

namespace corvane {

namespace {

float wrapped(float phase) {
    if (phase > kPi) return phase - kTwoPi;
    if (phase < -kPi) return phase + kTwoPi;
    return phase;
}

}  // namespace

Lfo::Lfo() {
    for (int32_t i = 0; i < static_cast<int32_t>(sineTable_.size()); ++i)
        sineTable_[i] = std::sin(static_cast<float>(i) / kTableScale);
}

void Lfo::restart(float offset) {
    main_ = 0.0f;
    phase_[0] = -offset;
    phase_[1] = offset;
    holdAccumulator_ = 0.0f;
}

void Lfo::reset(float offset) {
    out_[0] = out_[1] = 0.0f;
    restart(offset);
}

void Lfo::spread(float offset) {
    phase_[0] = wrapped(main_ - offset);
    phase_[1] = wrapped(main_ + offset);
}

// sin(pi + phase), that is -sin(phase).
float Lfo::sine(float phase) const {
    int32_t i = static_cast<int32_t>((kPi + phase) * kTableScale);
    if (i < 0) i = 0;
    if (i > 999) i = 999;
    return sineTable_[i];
}

float Lfo::triangle(float phase) const {
    const float p = phase / kHalfPi;
    if (phase > kHalfPi) return 2.0f - p;
    if (phase < -kHalfPi) return -2.0f - p;
    return p;
}

// Uniform over 0..32767, mapped to -1..1; a linear congruential generator of
// the instance's own.
float Lfo::randomBipolar() {
    randomState_ = randomState_ * 214013u + 2531011u;
    const int32_t r = static_cast<int32_t>((randomState_ >> 16) & 0x7FFF);
    return 2.0f * static_cast<float>(r) / 32767.0f - 1.0f;
}

void Lfo::tick(LfoWave wave, float increment, float slow) {
    switch (wave) {
        case LfoWave::Sine:
            out_[0] = sine(phase_[0]);
            out_[1] = sine(phase_[1]);
            break;
        case LfoWave::Square:
            for (int32_t c = 0; c < 2; ++c)
                out_[c] = out_[c] * slow + (phase_[c] > 0.0f ? 1.0f : -1.0f) * (1.0f - slow);
            break;
        case LfoWave::Triangle:
            out_[0] = triangle(phase_[0]);
            out_[1] = triangle(phase_[1]);
            break;
        case LfoWave::Saw:
            for (int32_t c = 0; c < 2; ++c) out_[c] = out_[c] * slow + phase_[c] / kPi * (1.0f - slow);
            break;
        case LfoWave::SampleHold: {
            float x = holdAccumulator_;
            if (countdown_ > 0 && --countdown_ == 0) x = kHalfPi;
            if (x >= kHalfPi) {
                x -= kHalfPi;
                out_[0] = randomBipolar();
                out_[1] = phase_[1] == phase_[0] ? out_[0] : randomBipolar();
            }
            holdAccumulator_ = x + increment;
            break;
        }
    }
    for (float* phase : {&phase_[0], &phase_[1], &main_}) {
        *phase += increment;
        if (*phase > kPi) *phase -= kTwoPi;
    }
}

}  // namespace corvane
