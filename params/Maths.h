// Elementary functions of our own, so that a rendering does not depend on
// the maths library it was linked with: every result comes from IEEE
// additions, multiplications and divisions in double precision, which give
// the same bits on every x86 target built with SSE2 arithmetic.
//
// The double functions stay within two units in the last place of the exact
// value (tan, a quotient of two of them, within four). The float ones are
// computed in double and rounded once, so they are nearly always the
// correctly rounded float. std::sqrt, std::floor and std::fabs are exact
// everywhere and are used freely.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace corvane::math {

namespace detail {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
// ln 2 in two parts; the high one has 11 zero bits at its end, so that it
// times any binary exponent is exact.
constexpr double kLn2High = 0x1.62e42fefa3800p-1;
constexpr double kLn2Low = 0x1.ef35793c76730p-45;
constexpr double kLog2E = 0x1.71547652b82fep+0;
constexpr double kLog10E = 0x1.bcb7b1526e50ep-2;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts, the first two with 20 zero bits at their end: k times
// them is exact for every quadrant count k below 2^20.
constexpr double kHalfPiHigh = 0x1.921fb54400000p+0;
constexpr double kHalfPiMiddle = 0x1.0b4611a600000p-34;
constexpr double kHalfPiLow = 0x1.3198a2e037073p-69;
// A little over pi/4, where the sine and cosine series still converge fully.
constexpr double kReducedLimit = 0.7854;

constexpr double inverseFactorial(int n) {
    double f = 1.0;  // exact up to 18!
    for (int i = 2; i <= n; ++i) f *= i;
    return 1.0 / f;
}

inline double fromBits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline uint64_t bitsOf(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// 2^n for a normal exponent, -1022 <= n <= 1023.
inline double twoTo(int32_t n) { return fromBits(static_cast<uint64_t>(n + 1023) << 52); }

// e^r for |r| <= 0.35: the Taylor series to r^14, whose first left-out
// term is below 2^-62.
constexpr double kExpSeries[] = {
    1.0, 1.0, inverseFactorial(2), inverseFactorial(3), inverseFactorial(4), inverseFactorial(5),
    inverseFactorial(6), inverseFactorial(7), inverseFactorial(8), inverseFactorial(9), inverseFactorial(10),
    inverseFactorial(11), inverseFactorial(12), inverseFactorial(13), inverseFactorial(14)};

// The polynomial c[0] + c[1] x + ... by Horner's rule.
template <int N>
inline double polynomial(const double (&c)[N], double x) {
    double p = c[N - 1];
    for (int k = N - 2; k >= 0; --k) p = p * x + c[k];
    return p;
}

inline double expNear0(double r) { return polynomial(kExpSeries, r); }

// The same series to r^9, within 2^-36 and enough for a float result, in
// pairs of terms (Estrin): a ramp's clock ratio takes one 2^x per sample,
// and this keeps the chain of dependent steps short.
inline double expNear0ForFloat(double r) {
    const double r2 = r * r, r4 = r2 * r2;
    const double low = (1.0 + r) + (inverseFactorial(2) + inverseFactorial(3) * r) * r2;
    const double middle = (inverseFactorial(4) + inverseFactorial(5) * r) + (inverseFactorial(6) + inverseFactorial(7) * r) * r2;
    const double high = inverseFactorial(8) + inverseFactorial(9) * r;
    return low + (middle + high * r4) * r4;
}

// m * 2^n for 0.7 <= m <= 1.5 and whole n <= 1024, underflowing gradually.
inline double scaled(double m, double n) {
    if (n > 1023.0) return m * 2.0 * twoTo(1023);
    if (n < -1021.0) {
        if (n < -1076.0) return 0.0;
        return m * twoTo(static_cast<int32_t>(n) + 54) * 0x1p-54;
    }
    return m * twoTo(static_cast<int32_t>(n));
}

// ln m for 0.7 <= m <= 1.42 as 2 atanh(s), s = (m - 1) / (m + 1): the odd
// series to s^21, whose first left-out term is below 2^-55 of the sum.
constexpr double kAtanhSeries[] = {1.0 / 3.0,  1.0 / 5.0,  1.0 / 7.0,  1.0 / 9.0,  1.0 / 11.0,
                                   1.0 / 13.0, 1.0 / 15.0, 1.0 / 17.0, 1.0 / 19.0, 1.0 / 21.0};

inline double logNear1(double m) {
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double twoS = 2.0 * s;
    return twoS + twoS * z * polynomial(kAtanhSeries, z);
}

// x = m * 2^exponent with sqrt(1/2) <= m < sqrt(2), for finite x > 0.
struct Split {
    double m;
    double exponent;
};

inline Split split(double x) {
    int32_t bias = 1023;
    if (x < std::numeric_limits<double>::min()) {
        x *= 0x1p54;
        bias += 54;
    }
    const uint64_t bits = bitsOf(x);
    int32_t exponent = static_cast<int32_t>(bits >> 52) - bias;
    double m = fromBits((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++exponent;
    }
    return {m, static_cast<double>(exponent)};
}

// sin r and cos r for |r| <= kReducedLimit: the Taylor series to r^17 and
// r^18.
constexpr double kSinSeries[] = {-inverseFactorial(3),  inverseFactorial(5),  -inverseFactorial(7),
                                 inverseFactorial(9),   -inverseFactorial(11), inverseFactorial(13),
                                 -inverseFactorial(15), inverseFactorial(17)};
constexpr double kCosSeries[] = {-inverseFactorial(2),  inverseFactorial(4),  -inverseFactorial(6),
                                 inverseFactorial(8),   -inverseFactorial(10), inverseFactorial(12),
                                 -inverseFactorial(14), inverseFactorial(16),  -inverseFactorial(18)};

inline double sinNear0(double r) {
    if (r == 0.0) return r;  // keeps the sign of -0
    const double z = r * r;
    return r + r * z * polynomial(kSinSeries, z);
}

inline double cosNear0(double r) {
    const double z = r * r;
    return 1.0 + z * polynomial(kCosSeries, z);
}

// x = r + quadrant * pi/2 with |r| <= kReducedLimit, for finite x. Exact
// enough for |x| below 2^20 pi/2 in one step; larger arguments take a few
// more steps and keep their result in -1 .. 1, with less accuracy.
struct Reduced {
    double r;
    int32_t quadrant;  // 0 .. 3
};

inline Reduced reduced(double x) {
    double r = x;
    int32_t quadrant = 0;
    while (!(std::fabs(r) <= kReducedLimit)) {
        const double k = std::floor(r * kTwoOverPi + 0.5);
        r = ((r - k * kHalfPiHigh) - k * kHalfPiMiddle) - k * kHalfPiLow;
        quadrant += static_cast<int32_t>(k - 4.0 * std::floor(k * 0.25));
    }
    return {r, quadrant & 3};
}

// atan t for |t| <= tan(pi/12): the odd series to t^27, whose first
// left-out term is below 2^-60 of the sum.
inline double atanNear0(double t) {
    const double t2 = t * t;
    double sum = 0.0;
    for (int k = 13; k >= 0; --k) sum = sum * t2 + ((k & 1) ? -1.0 : 1.0) / (2 * k + 1);
    return t * sum;
}

// atan t for t >= 0, infinity included: beyond 1 from pi/2 - atan(1/t),
// beyond tan(pi/12) from pi/6 + atan((t sqrt 3 - 1) / (t + sqrt 3)).
inline double atanOfPositive(double t) {
    constexpr double kSqrt3 = 0x1.bb67ae8584caap+0;
    constexpr double kTanTwelfthPi = 0x1.126145e9ecd56p-2;
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    const double a = t > kTanTwelfthPi ? kPi / 6.0 + atanNear0((t * kSqrt3 - 1.0) / (t + kSqrt3)) : atanNear0(t);
    return inverted ? kPi / 2.0 - a : a;
}

inline bool isFinite(double x) { return std::fabs(x) <= std::numeric_limits<double>::max(); }

}  // namespace detail

inline double exp2(double x) {
    if (!(x < 1024.0)) return x * detail::kInfinity;  // a NaN passes
    if (!(x > -1100.0)) return 0.0;
    const double n = std::floor(x + 0.5);
    return detail::scaled(detail::expNear0((x - n) * detail::kLn2), n);
}

inline double exp(double x) {
    if (!(x < 710.0)) return x * detail::kInfinity;
    if (!(x > -763.0)) return 0.0;
    const double n = std::floor(x * detail::kLog2E + 0.5);
    const double r = (x - n * detail::kLn2High) - n * detail::kLn2Low;
    return detail::scaled(detail::expNear0(r), n);
}

inline double log(double x) {
    if (!(x > 0.0)) return x == 0.0 ? -detail::kInfinity : detail::kNaN;
    if (!detail::isFinite(x)) return x;
    const detail::Split s = detail::split(x);
    return s.exponent * detail::kLn2High + (s.exponent * detail::kLn2Low + detail::logNear1(s.m));
}

inline double log2(double x) {
    if (!(x > 0.0)) return x == 0.0 ? -detail::kInfinity : detail::kNaN;
    if (!detail::isFinite(x)) return x;
    const detail::Split s = detail::split(x);
    return s.exponent + detail::logNear1(s.m) * detail::kLog2E;
}

inline double log10(double x) { return log(x) * detail::kLog10E; }

inline double sin(double x) {
    if (!detail::isFinite(x)) return x - x;
    const detail::Reduced a = detail::reduced(x);
    switch (a.quadrant) {
        case 0: return detail::sinNear0(a.r);
        case 1: return detail::cosNear0(a.r);
        case 2: return -detail::sinNear0(a.r);
        default: return -detail::cosNear0(a.r);
    }
}

inline double cos(double x) {
    if (!detail::isFinite(x)) return x - x;
    const detail::Reduced a = detail::reduced(x);
    switch (a.quadrant) {
        case 0: return detail::cosNear0(a.r);
        case 1: return -detail::sinNear0(a.r);
        case 2: return -detail::cosNear0(a.r);
        default: return detail::sinNear0(a.r);
    }
}

inline double tan(double x) {
    if (!detail::isFinite(x)) return x - x;
    const detail::Reduced a = detail::reduced(x);
    const double s = detail::sinNear0(a.r), c = detail::cosNear0(a.r);
    return (a.quadrant & 1) ? -c / s : s / c;
}

// x^y for float arguments, as 2^(y log2 |x|) in double; a negative base
// takes whole exponents only.
inline float pow(float x, float y) {
    if (y == 0.0f || x == 1.0f) return 1.0f;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double magnitude = exp2(static_cast<double>(y) * log2(std::fabs(static_cast<double>(x))));
    if (!(x < 0.0f)) return static_cast<float>(magnitude);
    if (y != std::floor(y)) return std::numeric_limits<float>::quiet_NaN();
    const float half = 0.5f * y;  // exact
    return static_cast<float>(half != std::floor(half) ? -magnitude : magnitude);
}

inline float exp2(float x) {
    if (!(x < 128.0f)) return x * std::numeric_limits<float>::infinity();  // a NaN passes
    if (!(x > -151.0f)) return 0.0f;
    const double n = std::floor(static_cast<double>(x) + 0.5);
    const double r = (static_cast<double>(x) - n) * detail::kLn2;
    return static_cast<float>(detail::expNear0ForFloat(r) * detail::twoTo(static_cast<int32_t>(n)));
}
inline float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
inline float log(float x) { return static_cast<float>(log(static_cast<double>(x))); }
inline float log10(float x) { return static_cast<float>(log10(static_cast<double>(x))); }
inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float tan(float x) { return static_cast<float>(tan(static_cast<double>(x))); }

// The angle of the point (x, y) in -pi .. pi, for finite arguments.
inline float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0.0f) return std::signbit(x) ? std::copysign(static_cast<float>(detail::kPi), y) : y;
    double a = detail::atanOfPositive(std::fabs(static_cast<double>(y)) / std::fabs(static_cast<double>(x)));
    if (std::signbit(x)) a = detail::kPi - a;
    return static_cast<float>(std::copysign(a, static_cast<double>(y)));
}

// Single-precision forms for the per-sample stages, which take one or more
// of them per sample: plain float arithmetic, so that a form over several
// lanes at once gives each lane these bits.

// The fraction's polynomial of exp2Polynomial, close to minimax 2^f on 0..1.
constexpr float kExp2Terms[] = {1.0f,           0.693146944f,   0.240230456f,  0.0554806292f,
                                0.00968418643f, 0.00123913318f, 0.000218657849f};

// 2^x within about one unit in the last place: the exponent bits make
// 2^floor(x), the polynomial in pairs of terms (Estrin) 2^f for the
// fraction. The result stays at 2^-126 below -126 (and for a NaN) and is
// infinite from 128 on.
inline float exp2Polynomial(float x) {
    x = x > -126.0f ? x : -126.0f;
    x = x < 128.0f ? x : 128.0f;
    int32_t whole = static_cast<int32_t>(x);
    const float t = static_cast<float>(whole);
    // Truncation rounds negative values up: one less where it did.
    const bool up = t > x;
    if (up) --whole;
    const float f = (x - t) + (up ? 1.0f : 0.0f);
    const float f2 = f * f, f4 = f2 * f2;
    const float* c = kExp2Terms;
    const float low = (c[0] + c[1] * f) + (c[2] + c[3] * f) * f2;
    const float high = (c[4] + c[5] * f) + c[6] * f2;
    const uint32_t bits = static_cast<uint32_t>(whole + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return (low + f4 * high) * scale;
}

// sin x for 0 <= x <= pi/4: the odd series to x^9, within a unit in the
// last place there, in pairs of terms so that a chain of them stays short.
inline float sineOfSmallAngle(float x) {
    const float x2 = x * x, x4 = x2 * x2;
    const float low = 1.0f - x2 * (1.0f / 6.0f);
    const float high = (1.0f / 120.0f - x2 * (1.0f / 5040.0f)) + x4 * (1.0f / 362880.0f);
    return x * (low + x4 * high);
}

}  // namespace corvane::math
