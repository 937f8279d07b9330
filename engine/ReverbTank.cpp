#include "engine/ReverbTank.h"

#include <cmath>

#include "params/Maths.h"

namespace corvane {

bool ReverbTank::allocate(int32_t mask) {
    mask_ = mask;
    write_ = 0;
    bool allocated = true;
    for (Buffer& b : buffer_) allocated = b.allocate(mask + 1) && allocated;
    ready_ = allocated && mask > 0;
    return allocated;
}

void ReverbTank::clear() {
    for (Buffer& b : buffer_) b.clear();
    for (float& s : damped_) s = 0.0f;
    for (BandPassState& s : bandPass_) s = {};
}

bool ReverbTank::finite() const {
    float sum = 0.0f;
    for (float s : damped_) sum += s;
    for (const BandPassState& s : bandPass_) sum += s.x1 + s.x2 + s.y1 + s.y2;
    return std::isfinite(sum);
}

void ReverbTank::configure(ReverbType type, float damping, float sampleRate) {
    type_ = type;
    const bool isSpring = type == ReverbType::Spring;
    const double s = sampleRate * (isSpring ? kSpringScale : kPlateScale);
    const double* factors = isSpring ? kSpringFactors : kPlateFactors;
    write_ = mask_;
    for (int32_t i = 0; i < kBuffers; ++i)
        distance_[i] = mask_ - static_cast<int32_t>(mask_ - factors[i] * s);

    const float w = (isSpring ? 5026.4f : 12566.0f) / sampleRate;
    const float alpha = math::sin(w) * (isSpring ? 5.0f : 8.333333333333334f);
    const float n = 1.0f / (1.0f + alpha);
    b0_ = alpha * n;
    b2_ = -alpha * n;
    a1_ = -2.0f * math::cos(w) * n;
    a2_ = (1.0f - alpha) * n;
    outputScale_ = isSpring ? 0.1625f : 0.3f;
    setDamping(damping);
}

void ReverbTank::setDamping(float damping) {
    const float d = math::pow(0.5f, math::pow(100.0f, damping) * 0.01f);
    if (type_ == ReverbType::Spring) {
        decayGain_ = 0.7f * 0.7483314773547883f * d;
        crossGain_ = 0.3f * 0.7483314773547883f * d;
        damping_ = (1.0f - damping) * 0.52f + 0.2f;
    } else {
        decayGain_ = d;
        crossGain_ = std::sqrt(std::sqrt(d));
        damping_ = (1.0f - damping) * 0.4f + 0.4f;
    }
}

}  // namespace corvane
