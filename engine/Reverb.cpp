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

// The block forms keep every index, coefficient and state in locals: the
// buffer stores could otherwise alias the members and force reloads.
void Reverb::springBlock(float* left, float* right, int32_t frames, float amount) {
    float* A[6];
    float* B[6];
    float* C[4];
    for (int32_t i = 0; i < 6; ++i) A[i] = buffer_[A0 + i].data(), B[i] = buffer_[B0 + i].data();
    for (int32_t i = 0; i < 4; ++i) C[i] = buffer_[C0 + i].data();
    int32_t dA[6], dB[6], dC[4];
    for (int32_t i = 0; i < 6; ++i) dA[i] = distance_[A0 + i], dB[i] = distance_[B0 + i];
    for (int32_t i = 0; i < 4; ++i) dC[i] = distance_[C0 + i];
    const int32_t mask = mask_;
    int32_t w = write_;
    const float k = damping_, g2 = decayGain_, g3 = crossGain_, scale = outputScale_;
    const float b0 = b0_, b2 = b2_, a1 = a1_, a2 = a2_;
    float s0 = damped_[0], s2 = damped_[2], s4 = damped_[4];
    BandPassState bl = bandPass_[0], br = bandPass_[1];
    for (int32_t n = 0; n < frames; ++n) {
        const float xl = left[n], xr = right[n];
        const float in = xl + xr;
        float t[6];
        t[0] = s0 += (A[0][(w - dA[0]) & mask] - s0) * k;
        t[1] = A[1][(w - dA[1]) & mask];
        t[2] = s2 += (A[2][(w - dA[2]) & mask] - s2) * k;
        t[3] = A[3][(w - dA[3]) & mask];
        t[4] = s4 += (A[4][(w - dA[4]) & mask] - s4) * k;
        t[5] = A[5][(w - dA[5]) & mask];
        float u[6];
        for (int32_t i = 0; i < 6; ++i) {
            u[i] = -kDiffusion * t[i] + B[i][(w - dB[i]) & mask];
            B[i][w] = kDiffusion * u[i] + t[i];
        }
        const float h0 = (g3 * u[1] + u[0]) * g2 + in;
        const float h1 = u[0] + g2 * u[1];
        const float h2 = (g3 * u[3] + u[2]) * g2 * 0.975f + in;
        const float h3 = g2 * u[3] * 0.975f + u[2];
        const float h4 = (g3 * u[5] + u[4]) * g2 * 0.95f + in;
        const float h5 = g2 * u[5] * 0.95f + u[4];
        A[0][w] = h0, A[1][w] = h1, A[2][w] = h2, A[3][w] = h3, A[4][w] = h4, A[5][w] = h5;
        const int32_t r1 = (w - dA[1]) & mask;
        const float pLeft = h1 + A[3][r1] + h5;
        const float pRight = A[1][r1] + h3 + h5;
        const float l1 = -kDiffusion * pLeft + C[0][(w - dC[0]) & mask];
        C[0][w] = pLeft + kDiffusion * l1;
        const float l2 = -kDiffusion * l1 + C[2][(w - dC[2]) & mask];
        C[2][w] = l1 + kDiffusion * l2;
        const float q1 = -kDiffusion * pRight + C[1][(w - dC[1]) & mask];
        C[1][w] = pRight + kDiffusion * q1;
        const float q2 = -kDiffusion * q1 + C[3][(w - dC[3]) & mask];
        C[3][w] = q1 + kDiffusion * q2;
        const float yl = b0 * l2 + b2 * bl.x2 - a1 * bl.y1 - a2 * bl.y2;
        bl.x2 = bl.x1, bl.x1 = l2, bl.y2 = bl.y1, bl.y1 = flushTiny(yl);
        const float yr = b0 * q2 + b2 * br.x2 - a1 * br.y1 - a2 * br.y2;
        br.x2 = br.x1, br.x1 = q2, br.y2 = br.y1, br.y1 = flushTiny(yr);
        left[n] = xl + (scale * yl - xl) * amount;
        right[n] = xr + (scale * yr - xr) * amount;
        w = (w + 1) & mask;
    }
    for (int32_t i = 1; i < 6; i += 2) damped_[i] = A[i][(w - 1 - dA[i]) & mask];
    damped_[0] = s0, damped_[2] = s2, damped_[4] = s4;
    bandPass_[0] = bl, bandPass_[1] = br;
    write_ = w;
}

void Reverb::plateBlock(float* left, float* right, int32_t frames, float amount) {
    float* B[6];
    float* C[4];
    for (int32_t i = 0; i < 6; ++i) B[i] = buffer_[B0 + i].data();
    for (int32_t i = 0; i < 4; ++i) C[i] = buffer_[C0 + i].data();
    int32_t dB[6], dC[4];
    for (int32_t i = 0; i < 6; ++i) dB[i] = distance_[B0 + i];
    for (int32_t i = 0; i < 4; ++i) dC[i] = distance_[C0 + i];
    const int32_t mask = mask_;
    int32_t w = write_;
    const float g = 0.7f * crossGain_, h = 0.7f * decayGain_, k = damping_, scale = outputScale_;
    const float b0 = b0_, b2 = b2_, a1 = a1_, a2 = a2_;
    float s[6];
    for (int32_t i = 0; i < 6; ++i) s[i] = damped_[i];
    BandPassState bl = bandPass_[0], br = bandPass_[1];
    for (int32_t n = 0; n < frames; ++n) {
        const float xl = left[n], xr = right[n];
        const float in = xl + xr;
        const float a = C[0][(w - dC[0]) & mask] - g * in;
        C[0][w] = in + g * a;
        const float b = C[1][(w - dC[1]) & mask] + g * a;
        C[1][w] = a - g * b;
        const float c = C[2][(w - dC[2]) & mask] - g * b;
        C[2][w] = b + g * c;
        const float e = C[3][(w - dC[3]) & mask] + g * c;
        C[3][w] = c - g * e;
        float hd[6];
        for (int32_t i = 0; i < 6; ++i) {
            const float hi = (i % 2 == 0) ? h : -h;
            s[i] += (B[i][(w - dB[i]) & mask] - s[i]) * k;
            hd[i] = e - hi * (s[i] + hi * e);
            B[i][w] = hd[i];
        }
        const float pLeft = B[0][(w - dC[0]) & mask] + B[3][(w - dC[2]) & mask] + hd[4];
        const float pRight = B[1][(w - dC[1]) & mask] + B[2][(w - dC[3]) & mask] + hd[5];
        const float yl = b0 * pLeft + b2 * bl.x2 - a1 * bl.y1 - a2 * bl.y2;
        bl.x2 = bl.x1, bl.x1 = pLeft, bl.y2 = bl.y1, bl.y1 = flushTiny(yl);
        const float yr = b0 * pRight + b2 * br.x2 - a1 * br.y1 - a2 * br.y2;
        br.x2 = br.x1, br.x1 = pRight, br.y2 = br.y1, br.y1 = flushTiny(yr);
        left[n] = xl + (scale * yl - xl) * amount;
        right[n] = xr + (scale * yr - xr) * amount;
        w = (w + 1) & mask;
    }
    for (int32_t i = 0; i < 6; ++i) damped_[i] = s[i];
    bandPass_[0] = bl, bandPass_[1] = br;
    write_ = w;
}

void Reverb::process(float* left, float* right, int32_t frames, float amount) {
    if (frames <= 0) return;
    if (type_ == ReverbType::Spring)
        springBlock(left, right, frames, amount);
    else
        plateBlock(left, right, frames, amount);
}

}  // namespace corvane
