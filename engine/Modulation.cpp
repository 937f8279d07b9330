#include "engine/Modulation.h"

#include <cmath>

#include "params/Maths.h"

namespace corvane {

namespace {

float wrapped(float phase) {
    if (phase > kPi) return phase - kTwoPi;
    if (phase < -kPi) return phase + kTwoPi;
    return phase;
}

}  // namespace

SineTable::SineTable(bool negated) {
    for (int32_t i = 0; i < static_cast<int32_t>(entries_.size()); ++i)
        entries_[i] = math::sin(static_cast<float>(i) / kScale);
    if (negated)
        for (float& entry : entries_) entry = -entry;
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

}  // namespace corvane
