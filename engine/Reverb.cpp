#include "engine/Reverb.h"

#include <algorithm>

#include "engine/Denormal.h"
#include "engine/StageTables.h"

namespace corvane {

namespace {

constexpr int32_t A0 = 0, B0 = 6, C0 = 12;
constexpr float kDiffusion = 0.7071f;

// A block runs in chunks no longer than the shortest tap distance, so that
// every delayed read of a chunk sees samples written before it. The stages
// that are no recursion over time then run as loops over the chunk that the
// compiler vectorises; the damping low-passes and the band-passes stay serial.
constexpr int32_t kChunk = 64;

void sum(const float* __restrict a, const float* __restrict b, float* __restrict out, int32_t n) {
    for (int32_t j = 0; j < n; ++j) out[j] = a[j] + b[j];
}

void sum3(const float* __restrict a, const float* __restrict b, const float* __restrict c, float* __restrict out,
          int32_t n) {
    for (int32_t j = 0; j < n; ++j) out[j] = a[j] + b[j] + c[j];
}

// Allpass on a delayed line: out = -c * x + delayed; head = c * out + x.
void allpass(const float* __restrict x, const float* __restrict delayed, float* __restrict head,
             float* __restrict out, int32_t n) {
    for (int32_t j = 0; j < n; ++j) {
        out[j] = -kDiffusion * x[j] + delayed[j];
        head[j] = kDiffusion * out[j] + x[j];
    }
}

// One pair of the spring's cross-coupled lines; a factor of 1 is exact.
void crossCouple(const float* __restrict even, const float* __restrict odd, const float* __restrict in,
                 float g2, float g3, float factor, float* __restrict headEven, float* __restrict headOdd,
                 int32_t n) {
    for (int32_t j = 0; j < n; ++j) {
        headEven[j] = (g3 * odd[j] + even[j]) * g2 * factor + in[j];
        headOdd[j] = g2 * odd[j] * factor + even[j];
    }
}

// One spring output: the sum of three taps through two allpasses in series.
void springSide(const float* __restrict a, const float* __restrict b, const float* __restrict c,
                const float* __restrict delayed1, float* __restrict head1, const float* __restrict delayed2,
                float* __restrict head2, float* __restrict out, int32_t n) {
    for (int32_t j = 0; j < n; ++j) {
        const float p = a[j] + b[j] + c[j];
        const float q1 = -kDiffusion * p + delayed1[j];
        head1[j] = p + kDiffusion * q1;
        const float q2 = -kDiffusion * q1 + delayed2[j];
        head2[j] = q1 + kDiffusion * q2;
        out[j] = q2;
    }
}

// The plate's four diffusing allpasses with alternating sign.
void diffuse(const float* __restrict in, const float* __restrict r0, const float* __restrict r1,
             const float* __restrict r2, const float* __restrict r3, float* __restrict w0, float* __restrict w1,
             float* __restrict w2, float* __restrict w3, float g, float* __restrict out, int32_t n) {
    for (int32_t j = 0; j < n; ++j) {
        const float a = r0[j] - g * in[j];
        w0[j] = in[j] + g * a;
        const float b = r1[j] + g * a;
        w1[j] = a - g * b;
        const float c = r2[j] - g * b;
        w2[j] = b + g * c;
        const float e = r3[j] + g * c;
        w3[j] = c - g * e;
        out[j] = e;
    }
}

// A plate line's damped allpass write.
void plateHead(const float* __restrict e, const float* __restrict damped, float h, float* __restrict head,
               int32_t n) {
    for (int32_t j = 0; j < n; ++j) head[j] = e[j] - h * (damped[j] + h * e[j]);
}

void crossfade(const float* __restrict wet, float scale, float amount, float* __restrict io, int32_t n) {
    for (int32_t j = 0; j < n; ++j) io[j] = io[j] + (scale * wet[j] - io[j]) * amount;
}

}  // namespace

// Both sides at once, one in each lane: the same operations as one side at
// a time.
void Reverb::bandPassChunk(const float* left, const float* right, float* outLeft, float* outRight, int32_t n) {
    using Pair = float __attribute__((vector_size(8)));
    const Pair tiny = {1e-18f, 1e-18f};
    const float b0 = b0_, b2 = b2_, a1 = a1_, a2 = a2_;
    BandPassState& l = bandPass_[0];
    BandPassState& r = bandPass_[1];
    Pair x1 = {l.x1, r.x1}, x2 = {l.x2, r.x2}, y1 = {l.y1, r.y1}, y2 = {l.y2, r.y2};
    for (int32_t j = 0; j < n; ++j) {
        const Pair x = {left[j], right[j]};
        const Pair y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = (y + tiny) - tiny;
        outLeft[j] = y[0];
        outRight[j] = y[1];
    }
    l = {x1[0], x2[0], y1[0], y2[0]};
    r = {x1[1], x2[1], y1[1], y2[1]};
}

int32_t Reverb::chunkLength(int32_t first, int32_t frames) const {
    const int32_t size = mask_ + 1;
    int32_t n = std::min(frames, size - write_);
    for (int32_t i = first; i < kBuffers; ++i) {
        n = std::min(n, distance_[i]);
        n = std::min(n, size - ((write_ - distance_[i]) & mask_));
    }
    return n;
}

// The block forms keep the states in locals and the chunk's buffer positions
// in pointers: stores into the buffers could otherwise alias the members and
// force reloads.
void Reverb::springBlock(float* left, float* right, int32_t frames, float amount) {
    const float k = damping_, g2 = decayGain_, g3 = crossGain_;
    float s0 = damped_[0], s2 = damped_[2], s4 = damped_[4];
    float in[kChunk], t[6][kChunk], u[6][kChunk], wet[2][kChunk];
    while (frames > 0) {
        const int32_t n = chunkLength(A0, std::min(frames, kChunk));
        const float* delayed[kBuffers];
        float* head[kBuffers];
        for (int32_t i = 0; i < kBuffers; ++i) {
            delayed[i] = buffer_[i].data() + ((write_ - distance_[i]) & mask_);
            head[i] = buffer_[i].data() + write_;
        }
        sum(left, right, in, n);
        const float* __restrict x0 = delayed[A0 + 0];
        const float* __restrict x2 = delayed[A0 + 2];
        const float* __restrict x4 = delayed[A0 + 4];
        for (int32_t j = 0; j < n; ++j) {
            t[0][j] = s0 += (x0[j] - s0) * k;
            t[2][j] = s2 += (x2[j] - s2) * k;
            t[4][j] = s4 += (x4[j] - s4) * k;
        }
        for (int32_t i = 1; i < 6; i += 2) std::copy_n(delayed[A0 + i], n, t[i]);
        for (int32_t i = 0; i < 6; ++i) allpass(t[i], delayed[B0 + i], head[B0 + i], u[i], n);
        crossCouple(u[0], u[1], in, g2, g3, 1.0f, head[A0 + 0], head[A0 + 1], n);
        crossCouple(u[2], u[3], in, g2, g3, 0.975f, head[A0 + 2], head[A0 + 3], n);
        crossCouple(u[4], u[5], in, g2, g3, 0.95f, head[A0 + 4], head[A0 + 5], n);
        // The left sum reads the fourth line at the second line's distance.
        const float* fourthAtSecond = buffer_[A0 + 3].data() + ((write_ - distance_[A0 + 1]) & mask_);
        springSide(head[A0 + 1], fourthAtSecond, head[A0 + 5], delayed[C0 + 0], head[C0 + 0], delayed[C0 + 2],
                   head[C0 + 2], wet[0], n);
        springSide(delayed[A0 + 1], head[A0 + 3], head[A0 + 5], delayed[C0 + 1], head[C0 + 1], delayed[C0 + 3],
                   head[C0 + 3], wet[1], n);
        bandPassChunk(wet[0], wet[1], wet[0], wet[1], n);
        crossfade(wet[0], outputScale_, amount, left, n);
        crossfade(wet[1], outputScale_, amount, right, n);
        for (int32_t i = 1; i < 6; i += 2) damped_[i] = t[i][n - 1];
        write_ = (write_ + n) & mask_;
        left += n;
        right += n;
        frames -= n;
    }
    damped_[0] = s0;
    damped_[2] = s2;
    damped_[4] = s4;
}

void Reverb::plateBlock(float* left, float* right, int32_t frames, float amount) {
    const float g = 0.7f * crossGain_, h = 0.7f * decayGain_, k = damping_;
    float s[6];
    std::copy_n(damped_, 6, s);
    float in[kChunk], e[kChunk], damped[6][kChunk], wet[2][kChunk];
    while (frames > 0) {
        const int32_t n = chunkLength(B0, std::min(frames, kChunk));
        const float* delayed[kBuffers];
        float* head[kBuffers];
        for (int32_t i = B0; i < kBuffers; ++i) {
            delayed[i] = buffer_[i].data() + ((write_ - distance_[i]) & mask_);
            head[i] = buffer_[i].data() + write_;
        }
        sum(left, right, in, n);
        diffuse(in, delayed[C0 + 0], delayed[C0 + 1], delayed[C0 + 2], delayed[C0 + 3], head[C0 + 0], head[C0 + 1],
                head[C0 + 2], head[C0 + 3], g, e, n);
        const float* __restrict x0 = delayed[B0 + 0];
        const float* __restrict x1 = delayed[B0 + 1];
        const float* __restrict x2 = delayed[B0 + 2];
        const float* __restrict x3 = delayed[B0 + 3];
        const float* __restrict x4 = delayed[B0 + 4];
        const float* __restrict x5 = delayed[B0 + 5];
        for (int32_t j = 0; j < n; ++j) {
            damped[0][j] = s[0] += (x0[j] - s[0]) * k;
            damped[1][j] = s[1] += (x1[j] - s[1]) * k;
            damped[2][j] = s[2] += (x2[j] - s[2]) * k;
            damped[3][j] = s[3] += (x3[j] - s[3]) * k;
            damped[4][j] = s[4] += (x4[j] - s[4]) * k;
            damped[5][j] = s[5] += (x5[j] - s[5]) * k;
        }
        for (int32_t i = 0; i < 6; ++i) plateHead(e, damped[i], (i % 2 == 0) ? h : -h, head[B0 + i], n);
        // The B lines are tapped at the C read distances.
        const auto lineAt = [&](int32_t line, int32_t slot) {
            return buffer_[line].data() + ((write_ - distance_[slot]) & mask_);
        };
        sum3(lineAt(B0 + 0, C0 + 0), lineAt(B0 + 3, C0 + 2), head[B0 + 4], wet[0], n);
        sum3(lineAt(B0 + 1, C0 + 1), lineAt(B0 + 2, C0 + 3), head[B0 + 5], wet[1], n);
        bandPassChunk(wet[0], wet[1], wet[0], wet[1], n);
        crossfade(wet[0], outputScale_, amount, left, n);
        crossfade(wet[1], outputScale_, amount, right, n);
        write_ = (write_ + n) & mask_;
        left += n;
        right += n;
        frames -= n;
    }
    std::copy_n(s, 6, damped_);
}

void Reverb::process(float* left, float* right, int32_t frames, float amount) {
    if (!ready_) return;
    if (type_ == ReverbType::Spring)
        springBlock(left, right, frames, amount);
    else
        plateBlock(left, right, frames, amount);
}

}  // namespace corvane
