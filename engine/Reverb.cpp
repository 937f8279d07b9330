#include "Reverb.h"

#include <cmath>

#include "Denormal.h"

namespace corvane {

namespace {

// Group A, then B, then C. Read positions sit at mask - factor * s, where s
// scales the structure to the sample rate.
constexpr double kSpringFactors[Reverb::kBuffers] = {
    0.5 * 32767.0, 0.5 * 32767.0, 0.5 * 39513.06570839413, 0.5 * 39513.06570839413,
    0.5 * 47647.92275589291, 0.5 * 47647.92275589291,
    515.4478875, 515.4478875, 427.4463375, 427.4463375, 389.250225, 389.250225,
    2606.01705, 2568.42495, 2129.11335, 2160.07155};
constexpr double kPlateFactors[Reverb::kBuffers] = {
    0, 0, 0, 0, 0, 0,
    0.5 * 3182331.04, 0.5 * 2662541.5656, 0.5 * 3295698.3066, 0.5 * 2506079.1406,
    0.5 * 3064032.3399, 0.5 * 2924267.9781,
    0.75 * 417287.745, 0.75 * 156341.1871, 0.75 * 304978.8525, 0.75 * 117807.1951};
constexpr double kSpringScale = 3.298289012574727e-06;
constexpr double kPlateScale = 44.1 * 5.0 * 6.920296933332697e-10;

constexpr int32_t A0 = 0, B0 = 6, C0 = 12;
constexpr float kDiffusion = 0.7071f;

}  // namespace

bool Reverb::allocate(int32_t mask) {
    mask_ = mask;
    write_ = 0;
    bool allocated = true;
    for (Buffer& b : buffer_) allocated = b.allocate(mask + 1) && allocated;
    ready_ = allocated && mask > 0;
    return allocated;
}

void Reverb::clear() {
    for (Buffer& b : buffer_) b.clear();
    for (float& s : damped_) s = 0.0f;
    for (BandPassState& s : bandPass_) s = {};
}

void Reverb::configure(ReverbType type, float damping, float sampleRate) {
    type_ = type;
    const bool isSpring = type == ReverbType::Spring;
    const double s = sampleRate * (isSpring ? kSpringScale : kPlateScale);
    const double* factors = isSpring ? kSpringFactors : kPlateFactors;
    write_ = mask_;
    for (int32_t i = 0; i < kBuffers; ++i)
        distance_[i] = mask_ - static_cast<int32_t>(mask_ - factors[i] * s);

    const float w = (isSpring ? 5026.4f : 12566.0f) / sampleRate;
    const float alpha = std::sin(w) * (isSpring ? 5.0f : 8.333333333333334f);
    const float n = 1.0f / (1.0f + alpha);
    b0_ = alpha * n;
    b2_ = -alpha * n;
    a1_ = -2.0f * std::cos(w) * n;
    a2_ = (1.0f - alpha) * n;
    outputScale_ = isSpring ? 0.1625f : 0.3f;
    setDamping(damping);
}

void Reverb::setDamping(float damping) {
    const float d = std::pow(0.5f, std::pow(100.0f, damping) * 0.01f);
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

float Reverb::bandPass(int32_t side, float x) {
    BandPassState& s = bandPass_[side];
    const float y = b0_ * x + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = flushTiny(y);
    return y;
}

void Reverb::spring(float in, float& outLeft, float& outRight) {
    const float k = damping_, g2 = decayGain_, g3 = crossGain_;
    float t[6];
    for (int32_t i = 0; i < 6; ++i) {
        const float x = tap(A0 + i);
        t[i] = (i % 2 == 0) ? (damped_[i] += (x - damped_[i]) * k) : (damped_[i] = x);
    }
    float u[6];
    for (int32_t i = 0; i < 6; ++i) {
        u[i] = -kDiffusion * t[i] + tap(B0 + i);
        head(B0 + i) = kDiffusion * u[i] + t[i];
    }
    head(A0 + 0) = (g3 * u[1] + u[0]) * g2 + in;
    head(A0 + 1) = u[0] + g2 * u[1];
    head(A0 + 2) = (g3 * u[3] + u[2]) * g2 * 0.975f + in;
    head(A0 + 3) = g2 * u[3] * 0.975f + u[2];
    head(A0 + 4) = (g3 * u[5] + u[4]) * g2 * 0.95f + in;
    head(A0 + 5) = g2 * u[5] * 0.95f + u[4];

    // The left sum reads the fourth line at the second line's distance.
    const float pLeft = head(A0 + 1) + at(A0 + 3, A0 + 1) + head(A0 + 5);
    const float pRight = tap(A0 + 1) + head(A0 + 3) + head(A0 + 5);

    const float l1 = -kDiffusion * pLeft + tap(C0 + 0);
    head(C0 + 0) = pLeft + kDiffusion * l1;
    const float l2 = -kDiffusion * l1 + tap(C0 + 2);
    head(C0 + 2) = l1 + kDiffusion * l2;
    const float r1 = -kDiffusion * pRight + tap(C0 + 1);
    head(C0 + 1) = pRight + kDiffusion * r1;
    const float r2 = -kDiffusion * r1 + tap(C0 + 3);
    head(C0 + 3) = r1 + kDiffusion * r2;
    outLeft = l2;
    outRight = r2;
}

void Reverb::plate(float in, float& outLeft, float& outRight) {
    const float g = 0.7f * crossGain_, h = 0.7f * decayGain_, k = damping_;
    const float a = tap(C0 + 0) - g * in;
    head(C0 + 0) = in + g * a;
    const float b = tap(C0 + 1) + g * a;
    head(C0 + 1) = a - g * b;
    const float c = tap(C0 + 2) - g * b;
    head(C0 + 2) = b + g * c;
    const float e = tap(C0 + 3) + g * c;
    head(C0 + 3) = c - g * e;
    for (int32_t i = 0; i < 6; ++i) {
        const float hi = (i % 2 == 0) ? h : -h;
        damped_[i] += (tap(B0 + i) - damped_[i]) * k;
        head(B0 + i) = e - hi * (damped_[i] + hi * e);
    }
    // The B lines are tapped at the C read distances.
    outLeft = at(B0 + 0, C0 + 0) + at(B0 + 3, C0 + 2) + head(B0 + 4);
    outRight = at(B0 + 1, C0 + 1) + at(B0 + 2, C0 + 3) + head(B0 + 5);
}

void Reverb::process(float& left, float& right, float amount) {
    const float in = left + right;
    float pLeft, pRight;
    if (type_ == ReverbType::Spring)
        spring(in, pLeft, pRight);
    else
        plate(in, pLeft, pRight);
    const float bLeft = bandPass(0, pLeft);
    const float bRight = bandPass(1, pRight);
    left = left + (outputScale_ * bLeft - left) * amount;
    right = right + (outputScale_ * bRight - right) * amount;
    write_ = (write_ + 1) & mask_;
}

}  // namespace corvane
