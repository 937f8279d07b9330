#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/EngineHarness.h"
#include "params/Programs.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

struct ImpulseCase {
    float rate;
    float range;  // DlyL Range value
    float time;   // DlyL Time value
    double ms;
    size_t at = 0;  // where the impulse enters
};

class ImpulseDelay : public ::testing::TestWithParam<ImpulseCase> {};

TEST_P(ImpulseDelay, EchoArrivesAfterTruncatedSampleCount) {
    const ImpulseCase c = GetParam();
    Engine engine;
    makeBasicDelay(engine);
    apply(engine, {{kDlyLRange, c.range}, {kDlyLTime, c.time}, {kDlyRRange, c.range}, {kDlyRTime, c.time}});
    engine.resume(c.rate, 1024);
    settle(engine);
    const auto expected = static_cast<size_t>(c.rate * c.ms * 0.001) + c.at;
    const Stereo out = render(engine, impulse(expected + 1000, 1.0f, 0.0f, c.at));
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
                                           ImpulseCase{44100, 0.0f, 0.0f, 0},
                                           // The longest delay: the write index one sample behind the read
                                           // index, the impulse into a block that reads behind it.
                                           ImpulseCase{44100, 1.0f, 1.0f, 5000, 300},
                                           ImpulseCase{48000, 1.0f, 1.0f, 5000, 300}),
                         [](const auto& info) {
                             return numberName(info.param.rate) + "Hz_" + numberName(info.param.ms) + "ms";
                         });


// 10 kHz makes 1 ms exactly 10 samples.
constexpr float kRate = 10000.0f;

// Left line 10 samples long, fully wet, feedback 1 on the left.
Engine& tenSampleLoop(Engine& engine) {
    makeBasicDelay(engine);
    apply(engine, {{kDlyLRange, 0}, {kDlyLTime, 0.01f}, {kDlyRRange, 0}, {kDlyRTime, 0.01f}, {kDlyLFb, 1}});
    engine.resume(kRate, 64);
    settle(engine);
    return engine;
}

void renderInto(Engine& engine, Stereo& signal, size_t start, size_t frames) {
    const float* in[2] = {signal.left.data() + start, signal.right.data() + start};
    float* out[2] = {signal.left.data() + start, signal.right.data() + start};
    engine.processReplacing(in, out, static_cast<int32_t>(frames));
}

// The loop takes the delay plus one sample: the tap of one sample feeds the
// next sample's send.
TEST(FeedbackLoop, EchoesRepeatEveryDelayPlusOneAtFullFeedback) {
    Engine engine;
    tenSampleLoop(engine);
    const Stereo out = render(engine, impulse(200), 64);
    for (size_t echo = 10; echo < 200; echo += 11) EXPECT_NEAR(out.left[echo], 1.0f, 1e-6f) << echo;
}

TEST(FeedbackLoop, TapsAreClippedWithoutDrive) {
    Engine engine;
    tenSampleLoop(engine);
    Stereo loud(4000);
    for (size_t i = 0; i < loud.size(); ++i) loud.left[i] = (i / 7) % 2 ? 0.9f : -0.9f;
    const Stereo out = render(engine, loud, 64);
    // Line input 0.9 plus a tap of at most 1.
    for (float x : out.left) EXPECT_LE(std::abs(x), 1.9f + 1e-5f);
}

struct PanCase {
    float leftPan, rightPan;
    bool secondEchoOnRight;
};

class FeedbackPan : public ::testing::TestWithParam<PanCase> {};

TEST_P(FeedbackPan, PanSendsFeedbackToOwnOrOtherLine) {
    Engine engine;
    tenSampleLoop(engine);
    apply(engine, {{kDlyRFb, 1}, {kDlyLFbPan, GetParam().leftPan}, {kDlyRFbPan, GetParam().rightPan}});
    settle(engine);
    const Stereo out = render(engine, impulse(64), 64);
    EXPECT_NEAR(out.left[10], 1.0f, 1e-6f);
    const bool onRight = GetParam().secondEchoOnRight;
    EXPECT_NEAR(out.right[21], onRight ? 1.0f : 0.0f, 1e-6f);
    EXPECT_NEAR(out.left[21], onRight ? 0.0f : 1.0f, 1e-6f);
    // Ping-pong comes back to the left on the third echo.
    EXPECT_NEAR(out.left[32], 1.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(OwnAndCross, FeedbackPan,
                         ::testing::Values(PanCase{0.0f, 1.0f, false}, PanCase{1.0f, 0.0f, true}),
                         [](const auto& info) { return info.param.secondEchoOnRight ? "Cross" : "Own"; });

TEST(FeedbackInversion, FadesOverOneBlockThenFlipsSign) {
    Engine engine;
    tenSampleLoop(engine);
    Stereo signal = impulse(64 * 4);
    renderInto(engine, signal, 0, 64);
    EXPECT_NEAR(signal.left[54], 1.0f, 1e-6f);

    engine.setParameter(kDlyLFbInv, 1.0f);
    renderInto(engine, signal, 64, 64);
    // Echo 65 was sent in the previous block; echo 76 was sent at frame 66,
    // the third frame of the fading block.
    EXPECT_NEAR(signal.left[65], 1.0f, 1e-6f);
    const float fade76 = 1.0f - 3.0f / 64.0f;
    EXPECT_NEAR(signal.left[76], fade76, 1e-5f);
    EXPECT_NEAR(signal.left[87], fade76 * (1.0f - 14.0f / 64.0f), 1e-5f);

    renderInto(engine, signal, 128, 128);
    // From the next block on: full feedback with the new sign.
    const float last = signal.left[120];
    const float e131 = last * (1.0f - 58.0f / 64.0f);
    EXPECT_NEAR(signal.left[131], e131, 1e-5f);
    EXPECT_NEAR(signal.left[142], -e131, 1e-5f);
    EXPECT_NEAR(signal.left[153], e131, 1e-5f);
}

TEST(FeedbackInversion, SuspendAppliesThePendingSignAtOnce) {
    Engine engine;
    tenSampleLoop(engine);
    engine.setParameter(kDlyLFbInv, 1.0f);
    engine.suspend();
    const Stereo out = render(engine, impulse(64), 64);
    EXPECT_NEAR(out.left[10], 1.0f, 1e-6f);
    EXPECT_NEAR(out.left[21], -1.0f, 1e-6f);
    EXPECT_NEAR(out.left[32], 1.0f, 1e-6f);
}

// Zero delay: the line gives back what it was just handed.
Engine& passThroughLine(Engine& engine) {
    makeBasicDelay(engine);
    apply(engine, {{kDlyLTime, 0}, {kDlyRTime, 0}});
    engine.resume(kRate, 64);
    settle(engine);
    return engine;
}

TEST(OutputInversion, FlipsAtTheFirstZeroCrossing) {
    Engine engine;
    passThroughLine(engine);
    Stereo sine(200);
    for (size_t i = 0; i < sine.size(); ++i) sine.left[i] = std::sin(0.1f * static_cast<float>(i) + 0.3f);
    engine.setParameter(kDlyLDlyInv, 1.0f);
    const Stereo out = render(engine, sine, 200);
    // sin(0.1 i + 0.3) first goes negative at i = 29.
    for (size_t i = 0; i < 29; ++i) EXPECT_NEAR(out.left[i], sine.left[i], 1e-6f) << i;
    for (size_t i = 29; i < sine.size(); ++i) EXPECT_NEAR(out.left[i], -sine.left[i], 1e-6f) << i;
}

TEST(OutputInversion, WaitsWhileTheLineCarriesSilence) {
    Engine engine;
    passThroughLine(engine);
    engine.setParameter(kDlyLDlyInv, 1.0f);
    Stereo signal(300);
    signal.left[100] = 0.5f;   // after exact zeros: no crossing yet
    signal.left[200] = -0.5f;  // from +0.5's neighbourhood through zeros: still none
    const Stereo out = render(engine, signal, 300);
    EXPECT_NEAR(out.left[100], 0.5f, 1e-6f);
    EXPECT_NEAR(out.left[200], -0.5f, 1e-6f);
}

// A switch written while the host has the effect suspended is as pending
// after the resume as one written between blocks: the feedback still fades
// over the first block and the output still waits for its zero crossing.
struct PendingSwitchCase {
    const char* name;
    int32_t index;
    int32_t line;
    bool feedback;  // a feedback sign, else an output sign
};

class PendingSwitch : public ::testing::TestWithParam<PendingSwitchCase> {};

constexpr int32_t kSwitchBlock = 64;

// Both lines 10 samples long; full feedback for the feedback signs, none for
// the output signs. An impulse runs through the feedback, a sine past the
// output sign.
Stereo switchInput(const PendingSwitchCase& c) {
    Stereo in(kSwitchBlock * 3);
    std::vector<float>& x = c.line == 0 ? in.left : in.right;
    if (c.feedback)
        x[0] = 1.0f;
    else
        for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.1f * static_cast<float>(i) + 0.3f);
    return in;
}

void prepareSwitchLoop(Engine& engine, const PendingSwitchCase& c) {
    makeBasicDelay(engine);
    const float fb = c.feedback ? 1.0f : 0.0f;
    apply(engine, {{kDlyLRange, 0}, {kDlyLTime, 0.01f}, {kDlyRRange, 0}, {kDlyRTime, 0.01f}, {kDlyLFb, fb},
                   {kDlyRFb, fb}});
    settle(engine);
}

TEST_P(PendingSwitch, WrittenBeforeResumeActsAsWrittenAfterTheFirstBlock) {
    const PendingSwitchCase c = GetParam();
    const Stereo in = switchInput(c);

    Engine beforeResume;
    prepareSwitchLoop(beforeResume, c);
    beforeResume.setParameter(c.index, 1.0f);
    beforeResume.resume(kRate, 64);
    const Stereo early = render(beforeResume, in, kSwitchBlock);

    Engine afterFirstBlock;
    prepareSwitchLoop(afterFirstBlock, c);
    afterFirstBlock.resume(kRate, 64);
    render(afterFirstBlock, Stereo(kSwitchBlock), kSwitchBlock);
    afterFirstBlock.setParameter(c.index, 1.0f);
    const Stereo late = render(afterFirstBlock, in, kSwitchBlock);

    EXPECT_EQ(early.left, late.left);
    EXPECT_EQ(early.right, late.right);

    const std::vector<float>& out = c.line == 0 ? early.left : early.right;
    const std::vector<float>& x = c.line == 0 ? in.left : in.right;
    if (c.feedback) {
        // The first echo is the line's own; the second was fed back while
        // the feedback faded, still with the old sign.
        EXPECT_NEAR(out[10], 1.0f, 1e-6f);
        EXPECT_GT(out[21], 0.0f);
        EXPECT_LT(out[21], 1.0f);
        // From the second block on each echo has the other sign.
        const size_t echo = 65;
        EXPECT_LT(out[echo] * out[echo + 11], 0.0f);
    } else {
        // sin(0.1 i + 0.3) first goes negative at i = 29.
        for (size_t i = 0; i < 29; ++i) EXPECT_NEAR(out[10 + i], x[i], 1e-6f) << i;
        for (size_t i = 29; i + 10 < out.size(); ++i) EXPECT_NEAR(out[10 + i], -x[i], 1e-6f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(FourSwitches, PendingSwitch,
                         ::testing::Values(PendingSwitchCase{"DlyLFbInv", kDlyLFbInv, 0, true},
                                           PendingSwitchCase{"DlyRFbInv", kDlyRFbInv, 1, true},
                                           PendingSwitchCase{"DlyLDlyInv", kDlyLDlyInv, 0, false},
                                           PendingSwitchCase{"DlyRDlyInv", kDlyRDlyInv, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bypass, ReplacingGivesTheInputBitForBitAndAddingAddsIt) {
    Engine engine;
    apply(engine, {{kMainBypass, 1}, {kMainIn, 1}, {kMainOut, 0.1f}, {kDlyLFb, 1}, {kRvbOn, 1}, {kFltOn, 1},
                   {kDrvOn, 1}, {kModOn, 1}});
    engine.resume(44100, 1024);
    Stereo in(3000);
    for (size_t i = 0; i < in.size(); ++i) {
        in.left[i] = std::sin(0.01f * i) * 0.7f;
        in.right[i] = std::cos(0.013f * i) * 0.9f;
    }
    const Stereo out = render(engine, in, 333);
    EXPECT_EQ(out.left, in.left);
    EXPECT_EQ(out.right, in.right);

    std::vector<float> left(256, 0.25f), right(256, -0.25f);
    float* outs[2] = {left.data(), right.data()};
    const float* ins[2] = {in.left.data(), in.right.data()};
    engine.process(ins, outs, 256);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(left[i], 0.25f + in.left[i]);
        EXPECT_EQ(right[i], -0.25f + in.right[i]);
    }
}

TEST(Smoothing, EmptyBlockLandsOnTargetsAndFullBlockRampsLinearly) {
    Engine engine;
    passThroughLine(engine);
    engine.setParameter(kMainOut, 0.0f);  // output gain 1 -> 0 over the next block
    Stereo ones(100);
    std::fill(ones.left.begin(), ones.left.end(), 1.0f);
    const Stereo ramp = render(engine, ones, 100);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_NEAR(ramp.left[i], 1.0f - (i + 1) / 100.0f, 1e-5f) << i;

    engine.setParameter(kMainOut, 0.5f);
    settle(engine);
    const Stereo after = render(engine, ones, 100);
    for (size_t i = 0; i < 100; ++i) EXPECT_NEAR(after.left[i], 1.0f, 1e-6f);
}

// Jump smoothing: wet = c * previous wet + (1 - c) * new for a tenth of a
// second after a delay change.
struct JumpCase {
    float resumeRate;
    float coefficient;  // the 100 Hz pole until the host changes the rate, then 15 Hz
};

class JumpSmoothing : public ::testing::TestWithParam<JumpCase> {};

TEST_P(JumpSmoothing, GlidesForATenthOfASecondAndRestartsOnAnotherChange) {
    const JumpCase c = GetParam();
    Engine engine;
    makeBasicDelay(engine);
    apply(engine, {{kDlyLRange, 1}, {kDlyLTime, 1}});
    engine.resume(c.resumeRate, 1024);
    settle(engine);
    const auto jump = static_cast<size_t>(c.resumeRate) / 10;

    Stereo ones(3 * jump);
    std::fill(ones.left.begin(), ones.left.end(), 1.0f);
    Stereo out(ones.size());
    auto run = [&](size_t start, size_t n) {
        const float* in[2] = {ones.left.data() + start, ones.right.data() + start};
        float* o[2] = {out.left.data() + start, out.right.data() + start};
        engine.processReplacing(in, o, static_cast<int32_t>(n));
    };
    run(0, 100);
    EXPECT_NEAR(out.left[99], 0.0f, 1e-6f);  // still inside the 5 s delay
    engine.setParameter(kDlyLTime, 0.0f);
    run(100, 1);
    EXPECT_NEAR(out.left[100], 1.0f - c.coefficient, 1e-5f);
    run(101, jump / 2);
    engine.setParameter(kDlyLTime, 0.0f);  // the same time again restarts the count
    const size_t restart = 101 + jump / 2;
    run(restart, ones.size() - restart);
    EXPECT_LT(out.left[restart + jump - 1], 1.0f);
    EXPECT_NEAR(out.left[restart + jump - 2], 1.0f, 1e-4f);
    EXPECT_EQ(out.left[restart + jump], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, JumpSmoothing,
                         ::testing::Values(JumpCase{44100.0f, 0.98585f}, JumpCase{48000.0f, 0.998038f}),
                         [](const auto& info) { return "ResumedAt" + numberName(info.param.resumeRate) + "Hz"; });

TEST(ReverbPlacement, DrySignalPassesJumpSmoothingOnlyWhenModeIsNotZero) {
    for (float mode : {0.0f, 1.0f}) {
        Engine engine;
        makeBasicDelay(engine);
        apply(engine, {{kMainMix, 0}, {kRvbMode, mode}, {kDlyLTime, 0.5f}});
        engine.resume(44100, 1024);
        settle(engine);
        engine.setParameter(kDlyLTime, 0.1f);
        Stereo ones(10);
        std::fill(ones.left.begin(), ones.left.end(), 1.0f);
        const Stereo out = render(engine, ones);
        if (mode == 0.0f)
            EXPECT_EQ(out.left[0], 1.0f);
        else
            EXPECT_NEAR(out.left[0], 1.0f - 0.98585f, 1e-5f);
    }
}

TEST(Buffers, InputAndOutputMayShareMemory) {
    Engine engine;
    tenSampleLoop(engine);
    Stereo signal = impulse(64);
    renderInto(engine, signal, 0, 64);
    EXPECT_NEAR(signal.left[10], 1.0f, 1e-6f);
    EXPECT_NEAR(signal.left[0], 0.0f, 1e-6f);
}


// The input meter shows each sample as late as the host plays the output: a
// sample of frame t is measured at frame t + latency - 1. Each reading is the
// largest magnitude measured since the last one, in every block size, also
// where a block wraps the ring more than once.
struct MeterCase {
    int32_t latency;
    int32_t block;
};

class InputPeaks : public ::testing::TestWithParam<MeterCase> {};

TEST_P(InputPeaks, ReadEachSampleOneLatencyLater) {
    const auto [latency, block] = GetParam();
    Engine engine;
    makeBasicDelay(engine);
    engine.resume(44100.0f, latency);
    constexpr size_t kFrames = 3000;
    Stereo input(kFrames);
    uint32_t seed = 7;
    // Mostly quiet, now and then a loud sample of either sign, so that
    // readings differ.
    auto draw = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        const float scale = (seed >> 28) == 0 ? 1.0f : 0.25f;
        return scale * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    };
    for (size_t i = 0; i < kFrames; ++i) {
        input.left[i] = draw();
        input.right[i] = draw();
    }
    Stereo out(kFrames);
    for (size_t start = 0; start < kFrames; start += block) {
        const size_t end = std::min(kFrames, start + block);
        const float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* o[2] = {out.left.data() + start, out.right.data() + start};
        engine.processReplacing(in, o, static_cast<int32_t>(end - start));
        float expected[2] = {0.0f, 0.0f};
        for (size_t t = 0; t < kFrames; ++t) {
            const size_t measuredAt = t + latency - 1;
            if (measuredAt < start || measuredAt >= end) continue;
            expected[0] = std::max(expected[0], std::fabs(input.left[t]));
            expected[1] = std::max(expected[1], std::fabs(input.right[t]));
        }
        float left = -1.0f, right = -1.0f;
        engine.getInputPeaks(left, right);
        ASSERT_EQ(left, expected[0]) << "block ending at frame " << end;
        ASSERT_EQ(right, expected[1]) << "block ending at frame " << end;
    }
}

INSTANTIATE_TEST_SUITE_P(LatencyAndBlock, InputPeaks,
                         ::testing::Values(MeterCase{1, 1}, MeterCase{1, 64}, MeterCase{3, 513}, MeterCase{64, 7},
                                           MeterCase{1000, 300}, MeterCase{1024, 512}, MeterCase{1024, 9},
                                           MeterCase{1024, 32}, MeterCase{5, 13}),
                         [](const auto& info) {
                             const MeterCase& c = info.param;
                             return "Latency" + numberName(c.latency) + "_Block" + numberName(c.block);
                         });


// Blocks with filter, drive, modulation and reverb off take a path of their
// own, in runs over arrays; a reverb at amount 0 changes no sample but sends
// the block through the loop that serves every stage. Both must agree bit for
// bit, through short and zero delays, clock ratios, odd block sizes and
// changes on the way.
struct PathCase {
    const char* name;
    std::vector<std::pair<int32_t, float>> settings;
};

class LeanPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(LeanPath, RendersWhatTheFullLoopRenders) {
    auto run = [](bool fullLoop) {
        Engine engine;
        for (auto [index, value] : GetParam().settings) engine.setParameter(index, value);
        apply(engine, {{kRvbOn, fullLoop ? 1.0f : 0.0f}, {kRvbAmt, 0.0f}});
        engine.resume(44100, 1024);
        Stereo noise(12000);
        uint32_t seed = 7;
        for (size_t i = 0; i < 4000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            noise.left[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            noise.right[(i * 5) % 4000] = noise.left[i] * 0.5f;
        }
        Stereo out(noise.size());
        const int32_t blocks[] = {1, 129, 300, 7, 0, 513, 64};
        size_t at = 0;
        for (int32_t k = 0; at < noise.size(); ++k) {
            if (k == 6) apply(engine, {{kDlyLTime, 0.02f}, {kMainMix, 0.8f}, {kDlyRDlyInv, 1.0f}});
            if (k == 11) apply(engine, {{kDlyLFbInv, 1.0f}, {kDlyRFbPan, 0.2f}, {kMainIn, 0.7f}});
            const int32_t n = static_cast<int32_t>(std::min<size_t>(blocks[k % 7], noise.size() - at));
            const float* in[2] = {noise.left.data() + at, noise.right.data() + at};
            float* o[2] = {out.left.data() + at, out.right.data() + at};
            engine.processReplacing(in, o, n);
            at += static_cast<size_t>(n);
        }
        return out;
    };
    const Stereo lean = run(false), full = run(true);
    EXPECT_EQ(lean.left, full.left);
    EXPECT_EQ(lean.right, full.right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeanPath,
    ::testing::Values(
        PathCase{"Plain", {{kVcoOn, 0}, {kDlyLFb, 0.7f}, {kDlyRFb, 0.6f}, {kDlyLFbPan, 0.3f}, {kDlyRFbPan, 0.8f},
                           {kDlyLRange, 0}, {kDlyRRange, 0}, {kDlyLTime, 0.37f}, {kDlyRTime, 0.91f}}},
        PathCase{"PlainZeroDelay", {{kVcoOn, 0}, {kDlyLFb, 0.9f}, {kDlyRFb, 0.5f}, {kDlyLRange, 0},
                                    {kDlyRRange, 0}, {kDlyLTime, 0}, {kDlyRTime, 0.01f}}},
        PathCase{"UnitClock", {{kVcoOn, 1}, {kDlyLFb, 0.8f}, {kDlyRFb, 0.8f}, {kDlyLRange, 0}, {kDlyRRange, 0},
                               {kDlyLTime, 0.05f}, {kDlyRTime, 0}}},
        PathCase{"FasterClock", {{kVcoOn, 1}, {kVcoManual, 0.8f}, {kDlyLFb, 0.8f}, {kDlyRFb, 0.4f},
                                 {kDlyLRange, 0}, {kDlyRRange, 0}, {kDlyLTime, 0.2f}, {kDlyRTime, 0.3f}}},
        PathCase{"SlowerClock", {{kVcoOn, 1}, {kVcoManual, 0.3f}, {kVcoMod, 0.8f}, {kDlyLFb, 0.6f},
                                 {kDlyRFb, 0.6f}, {kDlyLRange, 0}, {kDlyLTime, 0.1f}}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });


// On a processor with AVX2 the block loops run in eight lanes; every factory
// program must render the same samples as with the baseline instructions.
TEST(WideVectors, RenderWhatTheBaselineRenders) {
    if (!DelayEngine::hasWideVectors()) GTEST_SKIP() << "no AVX2 here";
    Stereo input(6000);
    for (size_t i = 0; i < 3000; ++i) {
        input.left[i] = 0.6f * std::sin(0.031f * static_cast<float>(i));
        input.right[i] = 0.4f * std::sin(0.017f * static_cast<float>(i) + 1.0f);
    }
    for (int32_t number = 0; number < kNumFactoryPrograms; ++number) {
        auto run = [&](bool wide) {
            DelayEngine engine({}, wide);
            const OrvoProgram program = factoryProgram(number);
            for (int32_t i = 0; i < kNumParams; ++i) engine.setParameter(i, program.values[i]);
            engine.resume(44100, 1024);
            return render(engine, input, 333);
        };
        const Stereo baseline = run(false), wide = run(true);
        ASSERT_EQ(wide.left, baseline.left) << factoryProgram(number).name;
        ASSERT_EQ(wide.right, baseline.right) << factoryProgram(number).name;
    }
}

}  // namespace
}  // namespace corvane::test
