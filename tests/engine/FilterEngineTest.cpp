#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/EngineHarness.h"

namespace corvane::test {
namespace {

TEST(EngineFilter, CeilingHoldsTheCutoffAtLowRates) {
    DelayEngine engine;
    apply(engine, {{kFltOn, 1}, {kFltCutoff, 1}});
    engine.resume(22050, 1024);
    engine.setParameter(kFltCutoff, 1.0f);
    EXPECT_FLOAT_EQ(engine.filterCutoffHz(), 11025.0f);
    settle(engine);
    render(engine, Stereo(64));
    const float ceiling = 0.36363637f * 22050.0f;  // 8018 Hz
    EXPECT_NEAR(engine.filterStage().f(), 2.0f * std::sin(6.2831855f * ceiling / 22050.0f * 0.25f), 1e-6f);
}

TEST(EngineFilter, InputPlacementWithNoWetGivesTheFilteredDry) {
    DelayEngine engine;
    makeBasicDelay(engine);
    apply(engine, {{kFltOn, 1}, {kFltMode, 0}, {kFltType, 0}, {kFltCutoff, 0.5f}, {kFltRes, 0.3f}, {kMainMix, 0}});
    engine.resume(44100, 1024);
    settle(engine);
    Stereo in(3000);
    for (size_t i = 0; i < in.size(); ++i) in.left[i] = in.right[i] = ((i * 7919) % 101) / 50.0f - 1.0f;
    const Stereo out = render(engine, in);

    StateVariableFilter reference;
    reference.reset();
    for (size_t i = 0; i < in.size(); ++i) {
        reference.flushDenormals();
        reference.setCoefficients(engine.filterCutoffHz(), 0.3f, 44100.0f);
        float left = in.left[i], right = in.right[i];
        reference.process(left, right, FilterType::LowPass);
        EXPECT_NEAR(out.left[i], left, 1e-5f) << i;
        EXPECT_NEAR(out.right[i], right, 1e-5f) << i;
    }
}

TEST(EngineFilter, NeutralModulationDepthLeavesTheCutoffAlone) {
    DelayEngine engine;
    apply(engine, {{kFltOn, 1}, {kFltMod, 0.5f}, {kModOn, 1}, {kModSource, 0}, {kModLfoRate, 1}, {kFltCutoff, 0.6f}});
    engine.resume(44100, 1024);
    settle(engine);
    render(engine, Stereo(100));
    const float f = engine.filterStage().f();
    for (int block = 0; block < 20; ++block) {
        render(engine, Stereo(37));
        EXPECT_EQ(engine.filterStage().f(), f);
    }
    // Full depth: the LFO moves it.
    engine.setParameter(kFltMod, 1.0f);
    settle(engine);
    render(engine, Stereo(500));
    EXPECT_NE(engine.filterStage().f(), f);
}

TEST(EngineFilter, OnlyFeedbackPlacementChangesWhatTheLoopHolds) {
    // Filter on for a while, then off: at the output the loop was never
    // touched, so what follows is the unfiltered render bit for bit; in the
    // feedback path the loop holds filtered repeats.
    auto tail = [](float filterOn, float place) {
        DelayEngine engine;
        makeBasicDelay(engine);
        apply(engine, {{kFltOn, filterOn}, {kFltType, 0}, {kFltMode, place}, {kFltCutoff, 0.3f},
                       {kDlyLFb, 0.9f}, {kDlyLRange, 0}, {kDlyLTime, 0.1f}});
        engine.resume(44100, 1024);
        settle(engine);
        Stereo noise(2000);
        for (size_t i = 0; i < 500; ++i) noise.left[i] = ((i * 7919) % 101) / 50.0f - 1.0f;
        render(engine, noise);
        engine.setParameter(kFltOn, 0.0f);
        return render(engine, Stereo(2000)).left;
    };
    const std::vector<float> unfiltered = tail(0.0f, 0.0f);
    EXPECT_EQ(tail(1.0f, 1.0f), unfiltered);
    EXPECT_NE(tail(1.0f, 0.5f), unfiltered);
}

}  // namespace
}  // namespace corvane::test
