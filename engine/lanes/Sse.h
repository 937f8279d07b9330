// The lane operations on x86, in SSE2 intrinsics; the wide variants of a
// block take AVX2 where the processor has it.
#pragma once

#include <emmintrin.h>

// Included by Lanes.h, after Quad and Pair.
namespace corvane {

// Lane-wise a < b ? a : b and a > b ? a : b: for a NaN in either, b.
inline Quad minLanes(Quad a, Quad b) { return _mm_min_ps(a, b); }
inline Quad maxLanes(Quad a, Quad b) { return _mm_max_ps(a, b); }

// Lanes 0 and 1 of low with lanes 2 and 3 of high.
inline Quad lowAndHigh(Quad low, Quad high) { return _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 2, 1, 0)); }
// a0 a1 b0 b1.
inline Quad lowHalves(Quad a, Quad b) { return _mm_movelh_ps(a, b); }
// a2 a3 b2 b3.
inline Quad highHalves(Quad a, Quad b) { return _mm_movehl_ps(b, a); }
// a2 a3 b0 b1.
inline Quad highThenLowHalf(Quad a, Quad b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 3, 2)); }
// a0 b0 a1 b1 and a2 b2 a3 b3.
inline Quad interleavedLow(Quad a, Quad b) { return _mm_unpacklo_ps(a, b); }
inline Quad interleavedHigh(Quad a, Quad b) { return _mm_unpackhi_ps(a, b); }
// q2 q3 q0 q1 and q1 q0 q3 q2.
inline Quad halvesSwapped(Quad q) { return _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 0, 3, 2)); }
inline Quad neighboursSwapped(Quad q) { return _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 3, 0, 1)); }
// The last three lanes of history, then newest.
inline Quad shiftedIn(Quad history, float newest) {
    const Quad newestFirst = _mm_move_ss(history, _mm_set_ss(newest));
    return _mm_shuffle_ps(newestFirst, newestFirst, _MM_SHUFFLE(0, 3, 2, 1));
}

// (v0 + v1) + (v2 + v3).
inline float sum(Quad v) {
    const Quad pairs = v + neighboursSwapped(v);
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
}

// Every lane's magnitude at most the same lane of limit (so none NaN).
inline bool magnitudesAtMost(Quad x, Quad limit) {
    return _mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(splat(-0.0f), x), limit)) == 0xF;
}
// Every lane x <= limit.
inline bool allAtMost(Quad x, Quad limit) { return _mm_movemask_ps(_mm_cmple_ps(x, limit)) == 0xF; }
// Some lane zero or denormal: its exponent bits all clear.
inline bool anyExponentZero(Quad x) {
    const __m128i exponents = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7F800000));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(exponents, _mm_setzero_si128()))) != 0;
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

// The wide variants' code: eight lanes where the compiler vectorises loops
// over arrays.
#define CORVANE_WIDE_LANES gnu::target("avx2")
inline bool hasWideLanes() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace corvane
