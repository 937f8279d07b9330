#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/EngineHarness.h"
#include "tests/engine/RecordingListener.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

class TempoSync : public ::testing::Test {
protected:
    TempoSync() { engine.setListener(&listener); }
    Engine engine;
    RecordingListener listener;
};

TEST_F(TempoSync, QuarterNoteAt120BpmIs500Ms) {
    apply(engine, {{kDlyLNum, 0}, {kDlyLDen, 3.0f / 13.0f}});
    listener.clear();
    engine.setParameter(kDlyLMode, 1.0f);
    EXPECT_FLOAT_EQ(engine.delayTimeMs(0), 500.0f);
    EXPECT_FLOAT_EQ(engine.getParameter(kDlyLRange), 0.5f);
    EXPECT_FLOAT_EQ(engine.getParameter(kDlyLTime), 0.5f);
    // Range rescales Time first, then the exact Time follows, then the
    // outer parameter itself.
    EXPECT_EQ(listener.indices(), (std::vector<int32_t>{kDlyLTime, kDlyLRange, kDlyLTime, kDlyLMode}));
    ASSERT_EQ(listener.flags.size(), 1u);
    EXPECT_EQ(listener.flags[0], std::make_pair(TempoTarget::LeftLine, false));
}

TEST_F(TempoSync, TooLongNoteIsClampedTo5000MsAndFlagged) {
    apply(engine, {{kTempo, 0.0f}, {kDlyLNum, 1.0f}, {kDlyLDen, 0.0f}});
    listener.clear();
    engine.setParameter(kDlyLMode, 1.0f);  // 9 wholes at 50 bpm: 43200 ms
    EXPECT_FLOAT_EQ(engine.delayTimeMs(0), 5000.0f);
    EXPECT_FLOAT_EQ(engine.getParameter(kDlyLRange), 1.0f);
    EXPECT_FLOAT_EQ(engine.getParameter(kDlyLTime), 1.0f);
    ASSERT_EQ(listener.flags.size(), 1u);
    EXPECT_EQ(listener.flags[0], std::make_pair(TempoTarget::LeftLine, true));
}

TEST_F(TempoSync, LfoRateIsClampedTo15HzAndStoredAsFullScale) {
    apply(engine, {{kTempo, 1.0f}, {kModLfoNum, 0.0f}, {kModLfoDen, 1.0f}});
    listener.clear();
    engine.setParameter(kModLfoMode, 1.0f);  // 250 bpm in 96ths: 100 Hz
    EXPECT_NEAR(engine.getParameter(kModLfoRate), 1.0f, 1e-6f);
    EXPECT_NEAR(engine.lfoRateHz(), 15.0f, 1e-4f);
    ASSERT_EQ(listener.flags.size(), 1u);
    EXPECT_EQ(listener.flags[0], std::make_pair(TempoTarget::Lfo, true));
}

TEST_F(TempoSync, DenominatorAboveLastStepSelects96ButKeepsItsValue) {
    apply(engine, {{kDlyLMode, 1}});
    engine.setParameter(kDlyLDen, 12.0f / 13.0f);
    const float at12 = engine.delayTimeMs(0);
    listener.clear();
    engine.setParameter(kDlyLDen, 1.0f);
    EXPECT_EQ(engine.getParameter(kDlyLDen), 1.0f);
    EXPECT_EQ(engine.delayTimeMs(0), at12);
    // 240000 / (96 x 120) = 20.83 ms, held as Time 0.208 of the 100 ms range.
    EXPECT_NEAR(at12, 20.8f, 1e-4f);
    EXPECT_EQ(listener.applied.back(), std::make_pair(int32_t{kDlyLDen}, kMaxDenominatorValue));
}

TEST_F(TempoSync, UnchangedTempoDoesNothingButNotify) {
    apply(engine, {{kDlyLMode, 1}, {kModLfoMode, 1}});
    listener.clear();
    engine.setParameter(kTempo, engine.getParameter(kTempo));
    EXPECT_EQ(listener.indices(), std::vector<int32_t>{kTempo});
    EXPECT_TRUE(listener.flags.empty());
}

TEST_F(TempoSync, NewTempoRecomputesLfoThenLeftThenRight) {
    apply(engine, {{kDlyLMode, 1}, {kDlyRMode, 1}, {kModLfoMode, 1}});
    listener.clear();
    engine.setParameter(kTempo, 0.5f);
    EXPECT_EQ(listener.indices(), (std::vector<int32_t>{kModLfoRate, kDlyLTime, kDlyLRange, kDlyLTime, kDlyRTime,
                                                        kDlyRRange, kDlyRTime, kTempo}));
    // A whole note at 150 bpm.
    EXPECT_FLOAT_EQ(engine.delayTimeMs(1), 1600.0f);
}

TEST_F(TempoSync, FreeModeKeepsWhatTheTempoSet) {
    apply(engine, {{kDlyLDen, 3.0f / 13.0f}, {kDlyLMode, 1}});
    engine.setParameter(kDlyLMode, 0.0f);
    engine.setParameter(kTempo, 0.9f);
    EXPECT_FLOAT_EQ(engine.delayTimeMs(0), 500.0f);
    EXPECT_FLOAT_EQ(engine.getParameter(kDlyLRange), 0.5f);
}

struct RangeStep {
    float range;
    float expectedTime;
};

TEST(RangeRescaling, TimeKeepsItsMillisecondsWhereTheRangeAllows) {
    Engine engine;
    apply(engine, {{kDlyLRange, 1.0f}, {kDlyLTime, 0.1f}});  // 500 ms
    for (RangeStep step : {RangeStep{0.5f, 0.5f}, RangeStep{0.0f, 1.0f}, RangeStep{0.5f, 0.1f}}) {
        engine.setParameter(kDlyLRange, step.range);
        EXPECT_FLOAT_EQ(engine.getParameter(kDlyLTime), step.expectedTime) << step.range;
    }
    EXPECT_FLOAT_EQ(engine.delayTimeMs(0), 100.0f);
}

struct HostTempoCase {
    float bpm;
    float stored;
};

class HostTempo : public ::testing::TestWithParam<HostTempoCase> {};

TEST_P(HostTempo, BlockTempoIsClampedInto50To250) {
    Engine engine;
    engine.resume(44100, 1024);
    HostTime time;
    time.hasTempo = true;
    time.tempoBpm = GetParam().bpm;
    float* none[2] = {nullptr, nullptr};
    engine.processReplacing(none, none, 0, time);
    EXPECT_NEAR(engine.getParameter(kTempo), GetParam().stored, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Tempos, HostTempo,
                         ::testing::Values(HostTempoCase{20, 0}, HostTempoCase{50, 0}, HostTempoCase{120, 0.35f},
                                           HostTempoCase{250, 1}, HostTempoCase{999, 1}),
                         [](const auto& info) { return numberName(info.param.bpm) + "Bpm"; });

TEST(HostTempo, ResumeAppliesTheTempoBeforeAnythingElse) {
    Engine engine;
    apply(engine, {{kDlyLMode, 1}, {kDlyLDen, 3.0f / 13.0f}});
    HostTime time;
    time.hasTempo = true;
    time.tempoBpm = 60;
    engine.resume(48000, 1024, time);
    EXPECT_FLOAT_EQ(engine.delayTimeMs(0), 1000.0f);
    // The line was placed at the new rate: an impulse returns after 48000 samples.
    makeBasicDelay(engine);
    settle(engine);
    const Stereo out = render(engine, impulse(48100));
    EXPECT_EQ(peak(out.left).first, 48000u);
}

}  // namespace
}  // namespace corvane::test
