#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/EngineHarness.h"
#include "tests/engine/RecordingListener.h"
#include "tests/support/ParamsCaseNames.h"

namespace corvane::test {
namespace {

struct StoreCase {
    int32_t index;
    float written;
    float stored;
};

class StoredValue : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoredValue, WriteKeepsTheQuantisedOrGivenValue) {
    DelayEngine engine;
    const StoreCase c = GetParam();
    engine.setParameter(c.index, c.written);
    EXPECT_EQ(engine.getParameter(c.index), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StoredValue,
    ::testing::Values(StoreCase{kFltOn, 0.5f, 1.0f}, StoreCase{kFltOn, 0.49f, 0.0f},
                      StoreCase{kDlyLTime, 0.0004f, 0.0f}, StoreCase{kDlyLTime, 0.0005f, 0.001f},
                      StoreCase{kModLfoDen, 1.0f, 0.9230769276618958f}, StoreCase{kDlyLDen, 1.0f, 1.0f},
                      StoreCase{kDlyRDen, 0.3f, 0.3f}, StoreCase{kModLfoInit, 1.0f, 0.0f},
                      StoreCase{kFltType, 0.3f, 0.5f}, StoreCase{kModLfoWave, 0.6f, 0.5f},
                      StoreCase{kModEnvSpeed, 0.5f, 450.0f / 900.0f}, StoreCase{kRvbMode, 0.3f, 0.3f},
                      StoreCase{kRvbType, 0.7f, 0.7f}, StoreCase{kMainIn, 0.123f, 0.123f},
                      StoreCase{kDlyLRange, 0.3f, 0.5f}, StoreCase{kDlyLink, 0.2f, 0.0f}),
    [](const auto& info) { return parameterCaseName(info.param.index, info.param.written); });

TEST(StoredValue, IndicesOutsideTheTableReadZeroAndChangeNothing) {
    DelayEngine engine;
    RecordingListener listener;
    engine.setListener(&listener);
    engine.setParameter(50, 1.0f);
    engine.setParameter(-1, 1.0f);
    EXPECT_EQ(engine.getParameter(50), 0.0f);
    EXPECT_EQ(engine.getParameter(-1), 0.0f);
    EXPECT_TRUE(listener.applied.empty());
}

TEST(DefaultProgram, ConstructionStoresEveryDefault) {
    DelayEngine engine;
    for (int32_t i = 0; i < kNumParams; ++i)
        EXPECT_EQ(engine.getParameter(i), storedValue(i, kParameters[i].defaultValue)) << kParameters[i].name;
    EXPECT_FLOAT_EQ(engine.delayTimeMs(0), 2000.0f);
    EXPECT_FLOAT_EQ(engine.delayTimeMs(1), 2000.0f);
    EXPECT_NEAR(engine.lfoRateHz(), 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(engine.filterCutoffHz(), 16000.0f);
}

struct NotifyCase {
    int32_t index;
    float written;
    float reported;
};

class Notification : public ::testing::TestWithParam<NotifyCase> {};

TEST_P(Notification, ListenerGetsTheValueTheHandlerWorkedWith) {
    DelayEngine engine;
    RecordingListener listener;
    engine.setListener(&listener);
    const NotifyCase c = GetParam();
    engine.setParameter(c.index, c.written);
    ASSERT_FALSE(listener.applied.empty());
    EXPECT_EQ(listener.applied.back(), std::make_pair(c.index, c.reported));
}

INSTANTIATE_TEST_SUITE_P(Values, Notification,
                         ::testing::Values(NotifyCase{kDlyLDen, 0.5f, 7.0f / 13.0f},
                                           NotifyCase{kDlyLDen, 1.0f, 0.9230769276618958f},
                                           NotifyCase{kRvbType, 0.7f, 0.7f}, NotifyCase{kFltType, 0.3f, 0.5f},
                                           NotifyCase{kModLfoInit, 0.8f, 0.8f}, NotifyCase{kMainMix, 0.37f, 0.37f},
                                           NotifyCase{kVcoOn, 0.7f, 1.0f}),
                         [](const auto& info) { return parameterCaseName(info.param.index, info.param.written); });

TEST(ParameterMapping, ContinuousValuesBeyondOneFollowTheirFormulas) {
    DelayEngine engine;
    engine.setParameter(kFltCutoff, 0.0f);
    EXPECT_FLOAT_EQ(engine.filterCutoffHz(), 50.0f);
    engine.setParameter(kFltCutoff, 1.0f);
    EXPECT_FLOAT_EQ(engine.filterCutoffHz(), 16000.0f);
    engine.resume(22050, 1024);
    engine.setParameter(kFltCutoff, 1.0f);
    EXPECT_FLOAT_EQ(engine.filterCutoffHz(), 11025.0f);
    engine.resume(44100, 1024);  // the half-rate limit follows the rate
    EXPECT_FLOAT_EQ(engine.filterCutoffHz(), 16000.0f);
    engine.setParameter(kModLfoRate, 0.0f);
    EXPECT_FLOAT_EQ(engine.lfoRateHz(), 0.01f);
}

TEST(ParameterMapping, LinkChangesNoSound) {
    Stereo in(4000);
    for (size_t i = 0; i < in.size(); ++i) in.left[i] = in.right[i] = (i % 97) / 97.0f - 0.5f;
    Stereo out[2];
    for (float link : {0.0f, 1.0f}) {
        DelayEngine engine;
        apply(engine, {{kDlyLink, link}, {kDlyLTime, 0.001f}, {kDlyLFb, 0.5f}});
        engine.resume(44100, 1024);
        out[static_cast<int>(link)] = render(engine, in);
    }
    EXPECT_EQ(out[0].left, out[1].left);
    EXPECT_EQ(out[0].right, out[1].right);
}

// A block takes over the values of the one before when nothing was written
// since. Every parameter's change must still reach the next block as it
// would when some write comes before every block: `Dly Link`, which changes
// no sound, written each time keeps one engine taking its values afresh.
class ChangeAfterSettledBlocks : public ::testing::TestWithParam<bool> {};

TEST_P(ChangeAfterSettledBlocks, ReachesTheNextBlockAsAfterAnyWrite) {
    const bool everyStage = GetParam();
    Stereo input(64);
    for (size_t i = 0; i < input.size(); ++i) {
        input.left[i] = 0.5f * std::sin(0.031f * static_cast<float>(i));
        input.right[i] = 0.4f * std::sin(0.017f * static_cast<float>(i) + 1.0f);
    }
    for (int32_t index = 0; index < kNumParams; ++index) {
        if (index == kDlyLink) continue;
        Stereo out[2];
        for (int32_t fresh = 0; fresh < 2; ++fresh) {
            DelayEngine engine;
            apply(engine, {{kDlyLFb, 0.6f}, {kDlyRFb, 0.5f}, {kDlyLTime, 0.002f}, {kDlyRTime, 0.003f}});
            if (everyStage)
                apply(engine, {{kFltOn, 1}, {kDrvOn, 1}, {kModOn, 1}, {kRvbOn, 1}, {kFltMode, 0.5f}, {kVcoMod, 0.6f}});
            engine.resume(44100.0f, 1024);
            const float value = engine.getParameter(index) < 0.5f ? 0.9f : 0.1f;
            HostTime time{true, 120.0f, false, 0.0};
            for (int32_t block = 0; block < 12; ++block) {
                if (fresh) engine.setParameter(kDlyLink, engine.getParameter(kDlyLink));
                if (block == 6) {
                    if (index == kTempo)
                        time.tempoBpm = 140.0f;
                    else
                        engine.setParameter(index, value);
                }
                const Stereo o = render(engine, input, 64, time);
                out[fresh].left.insert(out[fresh].left.end(), o.left.begin(), o.left.end());
                out[fresh].right.insert(out[fresh].right.end(), o.right.begin(), o.right.end());
            }
        }
        EXPECT_EQ(out[0].left, out[1].left) << kParameters[index].name;
        EXPECT_EQ(out[0].right, out[1].right) << kParameters[index].name;
    }
}

INSTANTIATE_TEST_SUITE_P(LeanAndFull, ChangeAfterSettledBlocks, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EveryStage" : "DelayLinesAlone"; });

}  // namespace
}  // namespace corvane::test
