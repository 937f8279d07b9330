// Four floats in one SSE register through the compiler's vector extension,
// for the loops it does not vectorise well by itself: reductions, whose order
// of operations it may not change on its own, and clipping.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "Maths.h"

namespace corvane {

using Quad = float __attribute__((vector_size(16)));
// Left and right of one sample, for the per-sample stages: each operation on
// a pair is the same as on each channel alone.
using Pair = float __attribute__((vector_size(8)));

#if defined(_WIN32) && !defined(_WIN64)
// Objects holding quads come from new; the 32-bit C run-time's malloc gives
// only 8 bytes of alignment (the build's -faligned-new=8).
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ <= 8, "new must align over-aligned objects itself");
#endif

inline Quad loadQuad(const float* p) {
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}

inline void storeQuad(float* p, Quad q) { std::memcpy(p, &q, sizeof q); }

inline Quad splat(float x) { return Quad{x, x, x, x}; }

// Lanes 0 and 1 of low with lanes 2 and 3 of high.
inline Quad lowAndHigh(Quad low, Quad high) { return _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 2, 1, 0)); }

// Each lane limited to -1 .. 1, a NaN passing: the operand order of max and
// min makes them answer their second operand for a NaN.
inline Quad clippedToUnit(Quad t) { return _mm_min_ps(splat(1.0f), _mm_max_ps(splat(-1.0f), t)); }
inline float clippedToUnit(float t) { return t > 1.0f ? 1.0f : t < -1.0f ? -1.0f : t; }

// A pair in the low lanes of a quad and back, for what SSE only has in four
// lanes.
inline Quad widened(Pair p) { return Quad{p[0], p[1], 0.0f, 0.0f}; }
inline Pair lowLanes(Quad q) { return Pair{q[0], q[1]}; }

// Each lane limited to -limit .. limit, a NaN passing: the same as
// t > limit ? limit : t < -limit ? -limit : t.
inline Pair clipped(Pair t, float limit) {
    return lowLanes(_mm_min_ps(splat(limit), _mm_max_ps(splat(-limit), widened(t))));
}
inline Pair clippedToUnit(Pair t) { return clipped(t, 1.0f); }
// Each lane x < limit ? x : limit.
inline Quad atMost(Quad x, float limit) { return _mm_min_ps(x, splat(limit)); }

// (v0 + v1) + (v2 + v3).
inline float sum(Quad v) {
    const Quad pairs = v + Quad(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
}

// Each lane's magnitude: the sign bit cleared, as std::fabs does.
inline Pair magnitude(Pair x) {
    using Bits = uint32_t __attribute__((vector_size(8)));
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7FFFFFFFu;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// 2^x in each lane within about one unit in the last place: the exponent
// bits make 2^floor(x), a polynomial close to minimax 2^f for the fraction.
// The result stays at 2^-126 below -126 and is infinite from 128 on.
inline Quad exp2Lanes(Quad x) {
    x = _mm_min_ps(_mm_max_ps(x, splat(-126.0f)), splat(128.0f));
    const __m128i truncated = _mm_cvttps_epi32(x);
    const Quad t = _mm_cvtepi32_ps(truncated);
    // Truncation rounds negative values up: one less where it did. x - t is
    // exact, so adding the 1 back rounds as x - (t - 1) does, without a
    // second conversion on the way to the fraction.
    const Quad up = _mm_cmpgt_ps(t, x);
    const __m128i whole = _mm_add_epi32(truncated, _mm_castps_si128(up));
    const Quad f = (x - t) + Quad(_mm_and_ps(up, splat(1.0f)));
    // In pairs of terms (Estrin), so the chain of dependent steps stays short;
    // each lane as math::exp2Polynomial.
    const Quad f2 = f * f, f4 = f2 * f2;
    const float* c = math::kExp2Terms;
    const Quad low = (c[0] + c[1] * f) + (c[2] + c[3] * f) * f2;
    const Quad high = (c[4] + c[5] * f) + c[6] * f2;
    return (low + f4 * high) * _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(whole, _mm_set1_epi32(127)), 23));
}

}  // namespace corvane
