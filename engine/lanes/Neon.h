// The lane operations on 64-bit ARM, in NEON intrinsics. NEON's own min and
// max answer NaN for a NaN in either operand, so minLanes and maxLanes
// compare and select, as the other lane files' NaN rule needs.
#pragma once

#include <arm_neon.h>

// Included by Lanes.h, after Quad and Pair.
namespace corvane {

namespace neon {
inline float32x4_t in(Quad q) { return q; }
inline uint32x4_t bitsOf(Quad q) { return vreinterpretq_u32_f32(q); }
inline Quad fromBits(uint32x4_t b) { return vreinterpretq_f32_u32(b); }
}  // namespace neon

// Lane-wise a < b ? a : b and a > b ? a : b: for a NaN in either, b.
inline Quad minLanes(Quad a, Quad b) { return vbslq_f32(vcltq_f32(a, b), a, b); }
inline Quad maxLanes(Quad a, Quad b) { return vbslq_f32(vcgtq_f32(a, b), a, b); }

// Lanes 0 and 1 of low with lanes 2 and 3 of high.
inline Quad lowAndHigh(Quad low, Quad high) { return vcombine_f32(vget_low_f32(low), vget_high_f32(high)); }
// a0 a1 b0 b1.
inline Quad lowHalves(Quad a, Quad b) { return vcombine_f32(vget_low_f32(a), vget_low_f32(b)); }
// a2 a3 b2 b3.
inline Quad highHalves(Quad a, Quad b) { return vcombine_f32(vget_high_f32(a), vget_high_f32(b)); }
// a2 a3 b0 b1.
inline Quad highThenLowHalf(Quad a, Quad b) { return vcombine_f32(vget_high_f32(a), vget_low_f32(b)); }
// a0 b0 a1 b1 and a2 b2 a3 b3.
inline Quad interleavedLow(Quad a, Quad b) { return vzip1q_f32(a, b); }
inline Quad interleavedHigh(Quad a, Quad b) { return vzip2q_f32(a, b); }
// q2 q3 q0 q1 and q1 q0 q3 q2.
inline Quad halvesSwapped(Quad q) { return vextq_f32(neon::in(q), neon::in(q), 2); }
inline Quad neighboursSwapped(Quad q) { return vrev64q_f32(q); }
// The last three lanes of history, then newest.
inline Quad shiftedIn(Quad history, float newest) { return vextq_f32(neon::in(history), vdupq_n_f32(newest), 1); }

// (v0 + v1) + (v2 + v3): the pairwise add gives v0 + v1 and v2 + v3.
inline float sum(Quad v) {
    const float32x4_t pairs = vpaddq_f32(v, v);
    return vgetq_lane_f32(pairs, 0) + vgetq_lane_f32(pairs, 1);
}

// Every lane's magnitude at most the same lane of limit (so none NaN).
inline bool magnitudesAtMost(Quad x, Quad limit) { return vminvq_u32(vcleq_f32(vabsq_f32(x), limit)) != 0; }
// Every lane x <= limit.
inline bool allAtMost(Quad x, Quad limit) { return vminvq_u32(vcleq_f32(x, limit)) != 0; }
// Some lane zero or denormal: its exponent bits all clear.
inline bool anyExponentZero(Quad x) {
    const uint32x4_t exponents = vandq_u32(neon::bitsOf(x), vdupq_n_u32(0x7F800000u));
    return vmaxvq_u32(vceqq_u32(exponents, vdupq_n_u32(0))) != 0;
}

// 2^x in each lane, step for step as in the other lane files: the exponent
// bits make 2^floor(x), a polynomial close to minimax 2^f for the fraction.
inline Quad exp2Lanes(Quad x) {
    x = minLanes(maxLanes(x, splat(-126.0f)), splat(128.0f));
    const int32x4_t truncated = vcvtq_s32_f32(x);
    const Quad t = vcvtq_f32_s32(truncated);
    // Truncation rounds negative values up: one less where it did.
    const uint32x4_t up = vcgtq_f32(t, x);
    const int32x4_t whole = vaddq_s32(truncated, vreinterpretq_s32_u32(up));
    const Quad f = (x - t) + neon::fromBits(vandq_u32(up, neon::bitsOf(splat(1.0f))));
    const Quad f2 = f * f, f4 = f2 * f2;
    // Each lane as math::exp2Polynomial.
    const float* c = math::kExp2Terms;
    const Quad low = (c[0] + c[1] * f) + (c[2] + c[3] * f) * f2;
    const Quad high = (c[4] + c[5] * f) + c[6] * f2;
    return (low + f4 * high) * vreinterpretq_f32_s32(vshlq_n_s32(vaddq_s32(whole, vdupq_n_s32(127)), 23));
}

// No wide variants: they are the plain ones.
#define CORVANE_WIDE_LANES
inline bool hasWideLanes() { return false; }

}  // namespace corvane
