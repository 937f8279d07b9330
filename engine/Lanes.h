// Four floats in one SSE register through the compiler's vector extension,
// for the loops it does not vectorise well by itself: reductions, whose order
// of operations it may not change on its own, and clipping.
#pragma once

#include <xmmintrin.h>

#include <cstring>

namespace corvane {

using Quad = float __attribute__((vector_size(16)));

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

}  // namespace corvane
