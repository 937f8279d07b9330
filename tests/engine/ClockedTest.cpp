#include <gtest/gtest.h>

#include <cmath>

#include "EngineHarness.h"

namespace corvane::test {
namespace {

DelayEngine& clockedDelay(DelayEngine& engine, float manual, float modDepth, float range, float time,
                          float rate = 44100.0f) {
    makeBasicDelay(engine);
    apply(engine, {{kVcoOn, 1}, {kVcoManual, manual}, {kVcoMod, modDepth}, {kDlyLRange, range},
                   {kDlyLTime, time}, {kDlyRRange, range}, {kDlyRTime, time}});
    engine.resume(rate, 1024);
    settle(engine);
    return engine;
}

TEST(ClockedLines, RatioOneIsThePlainDelayOfTheFilteredInputPlusThreeSamples) {
    DelayEngine engine;
    clockedDelay(engine, 0.5f, 0.5f, 0.0f, 0.1f);  // 10 ms: 441 samples
    const Stereo out = render(engine, impulse(2000));
    AntiAlias filter;
    filter.design(44100.0f);
    filter.reset();
    for (size_t i = 0; i < 2000; ++i) {
        float expected = i == 0 ? 1.0f : 0.0f, unused = 0.0f;
        filter.process(expected, unused);
        if (i + 444 < 2000) {
            EXPECT_NEAR(out.left[i + 444], expected, 1e-6f) << i;
        }
    }
    for (size_t i = 0; i < 444; ++i) EXPECT_NEAR(out.left[i], 0.0f, 2e-8f) << i;
    EXPECT_EQ(engine.clockStage(0).ratio(), 1.0f);
}

struct RatioCase {
    float manual, modDepth;
    float range, time;
    double heardMs;
    float ratio;
};

class ClockRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(ClockRatio, HeardDelayIsTheLineDividedByTheClockRatio) {
    const RatioCase c = GetParam();
    DelayEngine engine;
    clockedDelay(engine, c.manual, c.modDepth, c.range, c.time);
    const size_t expected = static_cast<size_t>(44100.0 * c.heardMs * 0.001);
    const Stereo out = render(engine, impulse(expected + 2000));
    EXPECT_NEAR(static_cast<double>(peak(out.left).first), static_cast<double>(expected), 12.0);
    EXPECT_FLOAT_EQ(engine.clockStage(0).ratio(), c.ratio);
}

INSTANTIATE_TEST_SUITE_P(Clocks, ClockRatio,
                         ::testing::Values(RatioCase{1.0f, 0.5f, 0.5f, 1.0f, 500.0, 2.0f},
                                           RatioCase{0.0f, 0.0f, 0.0f, 1.0f, 400.0, 0.25f},
                                           RatioCase{0.0f, 1.0f, 0.0f, 1.0f, 100.0, 1.0f},
                                           RatioCase{1.0f, 1.0f, 0.0f, 0.5f, 50.0, 1.0f}));

TEST(ClockedLines, RaisingTheClockRaisesThePitchOfWhatTheLineHolds) {
    // A 441 Hz tone written at ratio 1, then read at twice the clock: an
    // octave up until the old contents have gone by.
    DelayEngine engine;
    clockedDelay(engine, 0.5f, 0.5f, 0.0f, 1.0f);  // 100 ms
    Stereo tone(20000);
    for (size_t i = 0; i < tone.size(); ++i) tone.left[i] = std::sin(6.2831853f * 441.0f * i / 44100.0f);
    auto crossings = [](const Stereo& s, size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i) n += (s.left[i - 1] < 0) != (s.left[i] < 0);
        return n;
    };
    Stereo first(10000), second(10000);
    std::copy(tone.left.begin(), tone.left.begin() + 10000, first.left.begin());
    std::copy(tone.left.begin() + 10000, tone.left.end(), second.left.begin());
    const Stereo before = render(engine, first, 10000);
    EXPECT_NEAR(crossings(before, 6000, 10000), 80, 2);  // 441 Hz: 2 crossings per 100 samples
    engine.setParameter(kVcoManual, 1.0f);
    const Stereo after = render(engine, second, 10000);
    EXPECT_NEAR(crossings(after, 100, 2100), 80, 2);  // 882 Hz
    EXPECT_NEAR(crossings(after, 6000, 10000), 80, 2);  // back to 441 Hz once the line refilled
}

class LowRates : public ::testing::TestWithParam<float> {};

TEST_P(LowRates, AntiAliasFilterStaysStable) {
    DelayEngine engine;
    clockedDelay(engine, 0.7f, 0.5f, 0.0f, 0.3f, GetParam());
    Stereo noise(40000);
    uint32_t seed = 12345;
    for (size_t i = 0; i < noise.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise.left[i] = noise.right[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    const Stereo out = render(engine, noise);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_TRUE(std::isfinite(out.left[i])) << i;
        ASSERT_LT(std::fabs(out.left[i]), 4.0f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, LowRates, ::testing::Values(4096.0f, 8000.0f, 22050.0f, 28000.0f, 32000.0f));

TEST(AntiAlias, ButterworthCoefficientsAt44100) {
    AntiAlias filter;
    filter.design(44100.0f);
    const double k = 1.0 / std::tan(3.14159265358979 * 14000.0 / 44100.0);
    const double norm = 1.0 / (k * k + std::sqrt(2.0) * k + 1.0);
    EXPECT_NEAR(filter.a0(), norm, 1e-7);
    EXPECT_NEAR(filter.b1(), 2.0 * (1.0 - k * k) * norm, 1e-7);
    EXPECT_NEAR(filter.b2(), (k * k - std::sqrt(2.0) * k + 1.0) * norm, 1e-7);
    // Unity gain at DC.
    filter.reset();
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        left = 1.0f;
        right = -1.0f;
        filter.process(left, right);
    }
    EXPECT_NEAR(left, 1.0f, 1e-5f);
    EXPECT_NEAR(right, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace corvane::test
