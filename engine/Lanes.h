// Four floats in one register through the compiler's vector extension, for
// the loops it does not vectorise well by itself: reductions, whose order of
// operations it may not change on its own, and clipping. Arithmetic on Quad
// and Pair is the compiler's own; the operations it has no operator for
// (shuffles, lane-wise min and max with a stated NaN rule, 2^x, whole-vector
// tests) come from one file per instruction set under lanes/, each giving
// the same bits:
//   lanes/Sse.h      x86 (SSE2, and AVX2 for the wide variants)
//   lanes/Neon.h     64-bit ARM (NEON)
//   lanes/Generic.h  any processor, in the compiler's generic vector code
// A new instruction set is one more file of the same operations and a line
// below.
#pragma once

#include <cstdint>
#include <cstring>

#include "params/Maths.h"

namespace corvane {

using Quad = float __attribute__((vector_size(16)));
// Left and right of one sample, for the per-sample stages: each operation on
// a pair is the same as on each channel alone.
using Pair = float __attribute__((vector_size(8)));
// The bits of four floats, and what comparing quads gives (all ones where
// true).
using QuadBits = int32_t __attribute__((vector_size(16)));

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

// A pair in the low lanes of a quad and back.
inline Quad widened(Pair p) { return Quad{p[0], p[1], 0.0f, 0.0f}; }
inline Pair lowLanes(Quad q) { return Pair{q[0], q[1]}; }

}  // namespace corvane

#if defined(CORVANE_GENERIC_LANES)
#include "engine/lanes/Generic.h"
#elif defined(__SSE2__)
#include "engine/lanes/Sse.h"
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "engine/lanes/Neon.h"
#else
#include "engine/lanes/Generic.h"
#endif

namespace corvane {

// Each lane limited to -1 .. 1, a NaN passing: the operand order of
// minLanes and maxLanes makes them answer their second operand for a NaN.
inline Quad clippedToUnit(Quad t) { return minLanes(splat(1.0f), maxLanes(splat(-1.0f), t)); }
inline float clippedToUnit(float t) { return t > 1.0f ? 1.0f : t < -1.0f ? -1.0f : t; }

// Each lane limited to -limit .. limit, a NaN passing: the same as
// t > limit ? limit : t < -limit ? -limit : t.
inline Pair clipped(Pair t, float limit) {
    return lowLanes(minLanes(splat(limit), maxLanes(splat(-limit), widened(t))));
}
inline Pair clippedToUnit(Pair t) { return clipped(t, 1.0f); }
// Each lane x < limit ? x : limit.
inline Quad atMost(Quad x, float limit) { return minLanes(x, splat(limit)); }

// Each lane's magnitude: the sign bit cleared, as std::fabs does.
inline Pair magnitude(Pair x) {
    using Bits = uint32_t __attribute__((vector_size(8)));
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0x7FFFFFFFu;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace corvane
