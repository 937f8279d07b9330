#include "params/Maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace corvane {
namespace {

// Distance in representable values, across zero too.
int64_t ulpsApart(float a, float b) {
    auto ordered = [](float x) {
        int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? int64_t{INT32_MIN} - bits : int64_t{bits};
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

int64_t ulpsApart(double a, double b) {
    auto ordered = [](double x) {
        int64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? INT64_MIN - bits : bits;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// Arguments spread evenly over [low, high], both ends included.
template <typename T>
std::vector<T> sweep(T low, T high, int32_t count) {
    std::vector<T> xs;
    for (int32_t i = 0; i <= count; ++i) xs.push_back(low + (high - low) * static_cast<T>(i) / static_cast<T>(count));
    return xs;
}

// Every 509th positive finite float, from the smallest subnormal on.
std::vector<float> everyPositiveFloat() {
    std::vector<float> xs;
    for (uint32_t bits = 1; bits < 0x7f800000u; bits += 509) {
        float x;
        std::memcpy(&x, &bits, sizeof x);
        xs.push_back(x);
    }
    return xs;
}

template <typename T>
struct Case {
    const char* name;
    T (*ours)(T);
    double (*library)(double);
    std::vector<T> arguments;
    int64_t allowedUlps;
};

template <typename T>
void expectClose(const Case<T>& c) {
    int64_t worst = 0;
    T worstAt = 0;
    for (T x : c.arguments) {
        const int64_t d = ulpsApart(c.ours(x), static_cast<T>(c.library(x)));
        if (d > worst) worst = d, worstAt = x;
    }
    EXPECT_LE(worst, c.allowedUlps) << c.name << " at " << worstAt << ": " << c.ours(worstAt) << " against "
                                    << static_cast<T>(c.library(worstAt));
}

// Against the library's double result rounded to float: its float functions
// are themselves off by up to two units here and there (log10f among them).
TEST(Maths, FloatFunctionsStayWithinAnUlpOfTheLibrary) {
    const std::vector<float> trigonometric = sweep(-1.0e5f, 1.0e5f, 400000);
    const std::vector<float> nearZero = sweep(-8.0f, 8.0f, 400000);
    const Case<float> cases[] = {
        {"exp2", math::exp2, std::exp2, sweep(-150.0f, 128.5f, 400000), 1},
        {"exp", math::exp, std::exp, sweep(-104.0f, 89.0f, 400000), 1},
        {"log", math::log, std::log, everyPositiveFloat(), 1},
        {"log10", math::log10, std::log10, everyPositiveFloat(), 1},
        {"sin", math::sin, std::sin, trigonometric, 1},
        {"cos", math::cos, std::cos, trigonometric, 1},
        {"tan", math::tan, std::tan, trigonometric, 1},
        {"sin near 0", math::sin, std::sin, nearZero, 1},
        {"cos near 0", math::cos, std::cos, nearZero, 1},
        {"tan near 0", math::tan, std::tan, nearZero, 1},
    };
    for (const Case<float>& c : cases) expectClose(c);
}

TEST(Maths, DoubleFunctionsStayWithinTwoUlpsOfTheLibraryAndTanWithinFour) {
    const std::vector<double> trigonometric = sweep(-1.0e5, 1.0e5, 400000);
    std::vector<double> positive;
    for (double x : sweep(-1070.0, 1020.0, 400000)) positive.push_back(std::exp2(x) * 1.2345);
    const Case<double> cases[] = {
        {"exp2", math::exp2, std::exp2, sweep(-1080.0, 1024.5, 400000), 2},
        {"exp", math::exp, std::exp, sweep(-750.0, 710.0, 400000), 2},
        {"log", math::log, std::log, positive, 2},
        {"log2", math::log2, std::log2, positive, 2},
        {"log10", math::log10, std::log10, positive, 2},
        {"sin", math::sin, std::sin, trigonometric, 2},
        {"cos", math::cos, std::cos, trigonometric, 2},
        {"tan", math::tan, std::tan, trigonometric, 4},
    };
    for (const Case<double>& c : cases) expectClose(c);
}

TEST(Maths, Atan2StaysWithinAnUlpOfTheLibraryInEveryQuadrant) {
    int64_t worst = 0;
    for (float y : sweep(-40.0f, 40.0f, 801)) {
        for (float x : sweep(-40.0f, 40.0f, 803)) {
            const float expected = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
            worst = std::max(worst, ulpsApart(math::atan2(y, x), expected));
        }
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(math::atan2(0.0f, -1.0f), static_cast<float>(M_PI));
    EXPECT_EQ(math::atan2(-0.0f, -1.0f), -static_cast<float>(M_PI));
    EXPECT_EQ(math::atan2(1.0f, 0.0f), static_cast<float>(M_PI / 2));
    EXPECT_TRUE(std::isnan(math::atan2(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

TEST(Maths, PowStaysWithinAnUlpOfTheLibraryForEveryBaseSign) {
    int64_t worst = 0;
    float worstX = 0.0f, worstY = 0.0f;
    for (float x : sweep(-1000.0f, 1000.0f, 2000))
        for (float y : sweep(-12.0f, 12.0f, 480)) {
            const float ours = math::pow(x, y), expected = std::pow(x, y);
            const int64_t d = std::isnan(expected) ? (std::isnan(ours) ? 0 : INT64_MAX) : ulpsApart(ours, expected);
            if (d > worst) worst = d, worstX = x, worstY = y;
        }
    EXPECT_LE(worst, 1) << worstX << "^" << worstY;
}

// Powers of two come out exact, so 2^(4v), 16^v and 2^(4v) through pow all agree.
TEST(Maths, PowersOfTwoAreExact) {
    for (int32_t n = -149; n < 128; ++n) {
        const float exact = std::ldexp(1.0f, n);
        EXPECT_EQ(math::exp2(static_cast<float>(n)), exact) << n;
        EXPECT_EQ(math::pow(2.0f, static_cast<float>(n)), exact) << n;
    }
    for (float v : sweep(0.0f, 1.0f, 1000)) EXPECT_EQ(math::pow(16.0f, v), math::exp2(4.0f * v)) << v;
}

TEST(Maths, EdgesOfTheDomainGiveTheLibrarysAnswers) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Edge {
        const char* name;
        float got;
        float expected;
    };
    const Edge edges[] = {
        {"exp2(inf)", math::exp2(inf), inf},        {"exp2(-inf)", math::exp2(-inf), 0.0f},
        {"exp2(200)", math::exp2(200.0f), inf},     {"exp2(-200)", math::exp2(-200.0f), 0.0f},
        {"exp(inf)", math::exp(inf), inf},          {"exp(-inf)", math::exp(-inf), 0.0f},
        {"exp(0)", math::exp(0.0f), 1.0f},          {"log(1)", math::log(1.0f), 0.0f},
        {"log(0)", math::log(0.0f), -inf},          {"log(inf)", math::log(inf), inf},
        {"log10(1000)", math::log10(1000.0f), 3.0f}, {"sin(0)", math::sin(0.0f), 0.0f},
        {"sin(-0)", math::sin(-0.0f), -0.0f},       {"cos(0)", math::cos(0.0f), 1.0f},
        {"tan(0)", math::tan(0.0f), 0.0f},          {"pow(0, 2)", math::pow(0.0f, 2.0f), 0.0f},
        {"pow(0, -1)", math::pow(0.0f, -1.0f), inf}, {"pow(-2, 3)", math::pow(-2.0f, 3.0f), -8.0f},
        {"pow(-2, -2)", math::pow(-2.0f, -2.0f), 0.25f}, {"pow(nan, 0)", math::pow(nan, 0.0f), 1.0f},
        {"pow(1, nan)", math::pow(1.0f, nan), 1.0f},
    };
    for (const Edge& e : edges) {
        EXPECT_EQ(e.got, e.expected) << e.name;
        EXPECT_EQ(std::signbit(e.got), std::signbit(e.expected)) << e.name;
    }
    const float notANumber[] = {math::exp2(nan), math::exp(nan),      math::log(nan),   math::log(-1.0f),
                                math::sin(nan),  math::sin(inf),      math::cos(-inf),  math::tan(inf),
                                math::pow(nan, 2.0f), math::pow(-2.0f, 0.5f)};
    for (float x : notANumber) EXPECT_TRUE(std::isnan(x));
}

// Far past the range the engine uses the reduction takes more steps but
// still ends inside one quadrant.
TEST(Maths, HugeAnglesStayBounded) {
    for (double x : {1.0e7, -3.0e12, 1.0e100, 1.7e308}) {
        EXPECT_LE(std::fabs(math::sin(x)), 1.0) << x;
        EXPECT_LE(std::fabs(math::cos(x)), 1.0) << x;
    }
}

}  // namespace
}  // namespace corvane
