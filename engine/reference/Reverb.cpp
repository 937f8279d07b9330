#include "engine/reference/Reverb.h"

#include "engine/Denormal.h"

namespace corvane::reference {

namespace {
constexpr float kDiffusion = 0.7071f;
}  // namespace

float Reverb::bandPass(int32_t side, float x) {
    BandPassState& s = bandPass_[side];
    const float y = b0_ * x + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = flushTiny(y);
    return y;
}

void Reverb::spring(float in, float wet[2]) {
    // The A taps, the even ones damped.
    float t[6];
    for (int32_t i = 0; i < 6; ++i) {
        const float x = tap(A + i, A + i);
        t[i] = i % 2 == 0 ? (damped_[i] += (x - damped_[i]) * damping_) : (damped_[i] = x);
    }
    // Short allpasses.
    float u[6];
    for (int32_t i = 0; i < 6; ++i) {
        u[i] = -kDiffusion * t[i] + tap(B + i, B + i);
        head(B + i) = kDiffusion * u[i] + t[i];
    }
    // Cross-coupled writes, the later pairs a little shorter-lived.
    const float factor[3] = {1.0f, 0.975f, 0.95f};
    for (int32_t p = 0; p < 3; ++p) {
        const float even = u[2 * p], odd = u[2 * p + 1];
        head(A + 2 * p) = (crossGain_ * odd + even) * decayGain_ * factor[p] + in;
        head(A + 2 * p + 1) = decayGain_ * odd * factor[p] + even;
    }
    // Each side sums three lines (the left reads the fourth line at the
    // second one's distance), then two allpasses.
    const float sums[2] = {head(A + 1) + tap(A + 3, A + 1) + head(A + 5),
                           tap(A + 1, A + 1) + head(A + 3) + head(A + 5)};
    for (int32_t side = 0; side < 2; ++side) {
        const float p = sums[side];
        const float q1 = -kDiffusion * p + tap(C + side, C + side);
        head(C + side) = p + kDiffusion * q1;
        const float q2 = -kDiffusion * q1 + tap(C + 2 + side, C + 2 + side);
        head(C + 2 + side) = q1 + kDiffusion * q2;
        wet[side] = q2;
    }
}

void Reverb::plate(float in, float wet[2]) {
    const float g = 0.7f * crossGain_, h = 0.7f * decayGain_;
    // Four diffusing allpasses with alternating sign.
    const float a = tap(C + 0, C + 0) - g * in;
    head(C + 0) = in + g * a;
    const float b = tap(C + 1, C + 1) + g * a;
    head(C + 1) = a - g * b;
    const float c = tap(C + 2, C + 2) - g * b;
    head(C + 2) = b + g * c;
    const float e = tap(C + 3, C + 3) + g * c;
    head(C + 3) = c - g * e;
    // Six damped allpass lines fed by the diffusion.
    for (int32_t i = 0; i < 6; ++i) {
        damped_[i] += (tap(B + i, B + i) - damped_[i]) * damping_;
        const float hi = i % 2 == 0 ? h : -h;
        head(B + i) = e - hi * (damped_[i] + hi * e);
    }
    // The B lines tapped at the C distances.
    wet[0] = tap(B + 0, C + 0) + tap(B + 3, C + 2) + head(B + 4);
    wet[1] = tap(B + 1, C + 1) + tap(B + 2, C + 3) + head(B + 5);
}

void Reverb::step(float& left, float& right, float amount) {
    if (!ready_) return;
    const float in = left + right;
    float wet[2];
    if (type_ == ReverbType::Spring)
        spring(in, wet);
    else
        plate(in, wet);
    float* io[2] = {&left, &right};
    for (int32_t side = 0; side < 2; ++side) {
        const float band = bandPass(side, wet[side]);
        *io[side] = *io[side] + (outputScale_ * band - *io[side]) * amount;
    }
    write_ = (write_ + 1) & mask_;
}

}  // namespace corvane::reference
