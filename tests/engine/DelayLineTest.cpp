#include <gtest/gtest.h>

#include <cmath>

#include "EngineHarness.h"

namespace corvane::test {
namespace {

struct ImpulseCase {
    float rate;
    float range;  // DlyL Range value
    float time;   // DlyL Time value
    double ms;
};

class ImpulseDelay : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P(ImpulseDelay, EchoArrivesAfterTruncatedSampleCount) {
    const ImpulseCase c = GetParam();
    DelayEngine engine;
    makeBasicDelay(engine);
    apply(engine, {{kDlyLRange, c.range}, {kDlyLTime, c.time}, {kDlyRRange, c.range}, {kDlyRTime, c.time}});
    engine.resume(c.rate, 1024);
    settle(engine);
    const auto expected = static_cast<size_t>(c.rate * c.ms * 0.001);
    const Stereo out = render(engine, impulse(expected + 1000));
    const auto [at, height] = peak(out.left);
    EXPECT_EQ(at, expected);
    EXPECT_NEAR(height, 1.0f, 1e-6f);
    for (size_t i = 0; i < out.size(); ++i) {
        if (i != expected) {
            EXPECT_NEAR(out.left[i], 0.0f, 2e-8f) << i;
        }
        EXPECT_NEAR(out.right[i], 0.0f, 2e-8f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ImpulseDelay,
                         ::testing::Values(ImpulseCase{44100, 0.5f, 0.5f, 500}, ImpulseCase{48000, 0.0f, 0.25f, 25},
                                           ImpulseCase{96000, 0.5f, 0.123f, 123},
                                           ImpulseCase{22050, 0.0f, 0.001f, 0.1},
                                           ImpulseCase{44100, 0.0f, 0.0f, 0}));

}  // namespace
}  // namespace corvane::test
