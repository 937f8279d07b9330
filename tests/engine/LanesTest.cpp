// The lane operations hold what each states, whichever instruction set the
// build takes them from: a lanes file for another processor must place every
// lane, treat NaN and zero signs, and round 2^x as the others do, or the
// engine's samples would differ between processors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/Lanes.h"

namespace corvane {
namespace {

uint32_t bitsOf(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
const float kDenormal = std::numeric_limits<float>::denorm_min();

// Shuffles of a = 0 1 2 3 and b = 10 11 12 13: which value lands in each lane.
struct ShuffleCase {
    const char* name;
    Quad (*operation)(Quad, Quad);
    float expected[4];
};

class Shuffles : public ::testing::TestWithParam<ShuffleCase> {};

TEST_P(Shuffles, PlaceEveryLane) {
    const ShuffleCase& c = GetParam();
    const Quad result = c.operation(Quad{0.0f, 1.0f, 2.0f, 3.0f}, Quad{10.0f, 11.0f, 12.0f, 13.0f});
    for (int32_t lane = 0; lane < 4; ++lane) EXPECT_EQ(result[lane], c.expected[lane]) << "lane " << lane;
}

INSTANTIATE_TEST_SUITE_P(
    Lanes, Shuffles,
    ::testing::Values(ShuffleCase{"LowAndHigh", lowAndHigh, {0, 1, 12, 13}},
                      ShuffleCase{"LowHalves", lowHalves, {0, 1, 10, 11}},
                      ShuffleCase{"HighHalves", highHalves, {2, 3, 12, 13}},
                      ShuffleCase{"HighThenLowHalf", highThenLowHalf, {2, 3, 10, 11}},
                      ShuffleCase{"InterleavedLow", interleavedLow, {0, 10, 1, 11}},
                      ShuffleCase{"InterleavedHigh", interleavedHigh, {2, 12, 3, 13}},
                      ShuffleCase{"HalvesSwapped", [](Quad a, Quad) { return halvesSwapped(a); }, {2, 3, 0, 1}},
                      ShuffleCase{"NeighboursSwapped", [](Quad a, Quad) { return neighboursSwapped(a); }, {1, 0, 3, 2}},
                      ShuffleCase{"ShiftedIn", [](Quad a, Quad) { return shiftedIn(a, 7.0f); }, {1, 2, 3, 7}}),
    [](const ::testing::TestParamInfo<ShuffleCase>& info) { return std::string(info.param.name); });

// Lane-wise min and max answer their second operand where either is NaN or
// the two compare equal (+0 and -0): the clipping of the feedback taps lets
// a NaN through by that rule.
struct MinMaxCase {
    const char* name;
    float a, b;
    float min, max;
};

class MinAndMax : public ::testing::TestWithParam<MinMaxCase> {};

TEST_P(MinAndMax, FollowTheOperandRule) {
    const MinMaxCase& c = GetParam();
    const float low = minLanes(splat(c.a), splat(c.b))[0], high = maxLanes(splat(c.a), splat(c.b))[0];
    EXPECT_EQ(bitsOf(low), bitsOf(c.min));
    EXPECT_EQ(bitsOf(high), bitsOf(c.max));
}

INSTANTIATE_TEST_SUITE_P(Lanes, MinAndMax,
                         ::testing::Values(MinMaxCase{"Ordered", 1.0f, 2.0f, 1.0f, 2.0f},
                                           MinMaxCase{"Reversed", 2.0f, 1.0f, 1.0f, 2.0f},
                                           MinMaxCase{"NaNFirst", kNaN, 1.0f, 1.0f, 1.0f},
                                           MinMaxCase{"NaNSecond", 1.0f, kNaN, kNaN, kNaN},
                                           MinMaxCase{"NegativeZeroFirst", -0.0f, 0.0f, 0.0f, 0.0f},
                                           MinMaxCase{"NegativeZeroSecond", 0.0f, -0.0f, -0.0f, -0.0f},
                                           MinMaxCase{"Infinities", -kInfinity, kInfinity, -kInfinity, kInfinity}),
                         [](const ::testing::TestParamInfo<MinMaxCase>& info) { return std::string(info.param.name); });

TEST(LaneClipping, LetsANaNThroughAndHoldsTheRest) {
    const Quad clipped = clippedToUnit(Quad{kNaN, 3.0f, -kInfinity, -0.5f});
    EXPECT_TRUE(std::isnan(clipped[0]));
    EXPECT_EQ(clipped[1], 1.0f);
    EXPECT_EQ(clipped[2], -1.0f);
    EXPECT_EQ(clipped[3], -0.5f);
}

// The order of a sum is part of the samples: (v0 + v1) + (v2 + v3) here
// gives 0, a sum from the left 1.
TEST(LaneSum, AddsThePairsFirst) {
    EXPECT_EQ(sum(Quad{1e8f, 1.0f, -1e8f, 1.0f}), 0.0f);
    EXPECT_EQ(sum(Quad{1.0f, 2.0f, 4.0f, 8.0f}), 15.0f);
}

// Tests over all four lanes: one lane out of four decides.
struct TestCase {
    const char* name;
    Quad x;
    bool magnitudesAtMostTwo, allAtMostTwo, anyExponentZero;
};

class LaneTests : public ::testing::TestWithParam<TestCase> {};

TEST_P(LaneTests, DecideByEveryLane) {
    const TestCase& c = GetParam();
    EXPECT_EQ(magnitudesAtMost(c.x, splat(2.0f)), c.magnitudesAtMostTwo);
    EXPECT_EQ(allAtMost(c.x, splat(2.0f)), c.allAtMostTwo);
    EXPECT_EQ(anyExponentZero(c.x), c.anyExponentZero);
}

INSTANTIATE_TEST_SUITE_P(
    Lanes, LaneTests,
    ::testing::Values(TestCase{"AllSmall", Quad{1.0f, -1.0f, 2.0f, 0.5f}, true, true, false},
                      TestCase{"OneLargeNegative", Quad{1.0f, 1.0f, 1.0f, -3.0f}, false, true, false},
                      TestCase{"OneLarge", Quad{3.0f, 1.0f, 1.0f, 1.0f}, false, false, false},
                      TestCase{"OneNaN", Quad{1.0f, kNaN, 1.0f, 1.0f}, false, false, false},
                      TestCase{"OneNegativeZero", Quad{1.0f, 1.0f, -0.0f, 1.0f}, true, true, true},
                      TestCase{"OneDenormal", Quad{1.0f, 1.0f, 1.0f, -kDenormal}, true, true, true},
                      TestCase{"SmallestNormal", splat(std::numeric_limits<float>::min()), true, true, false}),
    [](const ::testing::TestParamInfo<TestCase>& info) { return std::string(info.param.name); });

// 2^x is exact at whole numbers, stays at 2^-126 below -126, is infinite
// from 128 on, and lies within two units in the last place of the library's
// 2^x between.
TEST(LaneExp2, IsExactAtWholeNumbersAndHeldAtTheEnds) {
    for (int32_t k = -126; k <= 127; ++k)
        EXPECT_EQ(exp2Lanes(splat(static_cast<float>(k)))[0], std::ldexp(1.0f, k)) << "2^" << k;
    const Quad ends = exp2Lanes(Quad{-200.0f, -126.5f, 128.0f, 300.0f});
    EXPECT_EQ(ends[0], std::ldexp(1.0f, -126));
    EXPECT_EQ(ends[1], std::ldexp(1.0f, -126));
    EXPECT_EQ(ends[2], kInfinity);
    EXPECT_EQ(ends[3], kInfinity);
}

TEST(LaneExp2, StaysWithinTwoUnitsInTheLastPlace) {
    int32_t worst = 0;
    for (float x = -125.0f; x < 127.0f; x += 0.0137f) {
        const float lanes = exp2Lanes(splat(x))[0];
        const float library = std::exp2(x);
        const int32_t apart = static_cast<int32_t>(bitsOf(lanes)) - static_cast<int32_t>(bitsOf(library));
        worst = std::max(worst, std::abs(apart));
    }
    EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace corvane
