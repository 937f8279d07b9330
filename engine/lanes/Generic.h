// The lane operations for any processor, in the compiler's generic vector
// code, lane by lane where it has no operator: the fallback where no file of
// an instruction set applies, with the same bits.
#pragma once

// Included by Lanes.h, after Quad and Pair.
namespace corvane {

// Lane-wise a < b ? a : b and a > b ? a : b: for a NaN in either, b.
inline Quad minLanes(Quad a, Quad b) { return a < b ? a : b; }
inline Quad maxLanes(Quad a, Quad b) { return a > b ? a : b; }

// Lanes 0 and 1 of low with lanes 2 and 3 of high.
inline Quad lowAndHigh(Quad low, Quad high) { return Quad{low[0], low[1], high[2], high[3]}; }
// a0 a1 b0 b1.
inline Quad lowHalves(Quad a, Quad b) { return Quad{a[0], a[1], b[0], b[1]}; }
// a2 a3 b2 b3.
inline Quad highHalves(Quad a, Quad b) { return Quad{a[2], a[3], b[2], b[3]}; }
// a2 a3 b0 b1.
inline Quad highThenLowHalf(Quad a, Quad b) { return Quad{a[2], a[3], b[0], b[1]}; }
// a0 b0 a1 b1 and a2 b2 a3 b3.
inline Quad interleavedLow(Quad a, Quad b) { return Quad{a[0], b[0], a[1], b[1]}; }
inline Quad interleavedHigh(Quad a, Quad b) { return Quad{a[2], b[2], a[3], b[3]}; }
// q2 q3 q0 q1 and q1 q0 q3 q2.
inline Quad halvesSwapped(Quad q) { return Quad{q[2], q[3], q[0], q[1]}; }
inline Quad neighboursSwapped(Quad q) { return Quad{q[1], q[0], q[3], q[2]}; }
// The last three lanes of history, then newest.
inline Quad shiftedIn(Quad history, float newest) { return Quad{history[1], history[2], history[3], newest}; }

// (v0 + v1) + (v2 + v3).
inline float sum(Quad v) { return (v[0] + v[1]) + (v[2] + v[3]); }

inline bool allLanes(QuadBits mask) { return mask[0] && mask[1] && mask[2] && mask[3]; }
// Every lane's magnitude at most the same lane of limit (so none NaN).
inline bool magnitudesAtMost(Quad x, Quad limit) {
    const Quad magnitudes = Quad(QuadBits(x) & 0x7FFFFFFF);
    return allLanes(magnitudes <= limit);
}
// Every lane x <= limit.
inline bool allAtMost(Quad x, Quad limit) { return allLanes(x <= limit); }
// Some lane zero or denormal: its exponent bits all clear.
inline bool anyExponentZero(Quad x) {
    const QuadBits zero = (QuadBits(x) & 0x7F800000) == 0;
    return zero[0] || zero[1] || zero[2] || zero[3];
}

// 2^x in each lane, step for step as in the other lane files: the exponent
// bits make 2^floor(x), a polynomial close to minimax 2^f for the fraction.
inline Quad exp2Lanes(Quad x) {
    x = minLanes(maxLanes(x, splat(-126.0f)), splat(128.0f));
    const QuadBits truncated = __builtin_convertvector(x, QuadBits);
    const Quad t = __builtin_convertvector(truncated, Quad);
    const QuadBits up = t > x;
    const QuadBits whole = truncated + up;
    const Quad f = (x - t) + Quad(up & QuadBits(splat(1.0f)));
    const Quad f2 = f * f, f4 = f2 * f2;
    // Each lane as math::exp2Polynomial.
    const float* c = math::kExp2Terms;
    const Quad low = (c[0] + c[1] * f) + (c[2] + c[3] * f) * f2;
    const Quad high = (c[4] + c[5] * f) + c[6] * f2;
    return (low + f4 * high) * Quad((whole + 127) << 23);
}

// No wide variants: they are the plain ones.
#define CORVANE_WIDE_LANES
inline bool hasWideLanes() { return false; }

}  // namespace corvane
