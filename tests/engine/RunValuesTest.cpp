// An engine that takes every value at the start of each run, with the
// options of such an owner, against one whose parameters are written one at
// a time: the same stages and loop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/EngineHarness.h"

namespace corvane::test {
namespace {

using Values = std::vector<std::pair<int32_t, float>>;

// What an owner that holds every value for a whole run asks of its engine.
EngineOptions runOptions() {
    EngineOptions options;
    options.sineInverted = true;
    options.signsSwitchAtOnce = true;
    options.timesFollowValues = true;
    return options;
}

// The defaults with `settings`, and after them the two peaks of a run, at 0.
std::vector<float> runValues(const Values& settings) {
    std::vector<float> values(kNumParams + 2, 0.0f);
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = kParameters[i].defaultValue;
    for (auto [index, value] : settings) values[index] = value;
    return values;
}

// One run: every value taken at its start, `frames` interleaved pairs in
// place, the peaks after the values raised by it.
void runOnce(Engine& engine, float* frames, int32_t n, std::vector<float>& values, bool silent) {
    engine.takeValues(values.data());
    engine.processInterleaved(frames, n, silent, values.data() + kNumParams);
}

Stereo testSignal(size_t frames) {
    Stereo s(frames);
    uint32_t seed = 11;
    for (size_t i = 0; i < frames / 2; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s.left[i] = 0.8f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        s.right[i] = 0.5f * std::sin(0.013f * static_cast<float>(i));
    }
    return s;
}

constexpr float kRate = 44100.0f;

// An engine that took `values` before the host started it, as the other
// takes its parameters before resume.
void startPerRun(Engine& engine, std::vector<float>& values) {
    float none[2] = {0.0f, 0.0f};
    runOnce(engine, none, 0, values, false);
    engine.resume(kRate, 1024);
}

void startPerWrite(Engine& engine, const Values& settings) {
    for (auto [index, value] : settings) engine.setParameter(index, value);
    engine.resume(kRate, 1024);
    settle(engine);
}

// Renders `input` in runs of `run` frames, interleaved and in place.
Stereo renderPerRun(Engine& engine, const Stereo& input, std::vector<float>& values, int32_t run,
                     bool silent = false) {
    std::vector<float> frames(2 * input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        frames[2 * i] = input.left[i];
        frames[2 * i + 1] = input.right[i];
    }
    for (size_t start = 0; start < input.size(); start += run) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(run, input.size() - start));
        runOnce(engine, frames.data() + 2 * start, n, values, silent);
    }
    Stereo out(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        out.left[i] = frames[2 * i];
        out.right[i] = frames[2 * i + 1];
    }
    return out;
}

// Lines of 30 and 45 ms before `settings`, so that the echoes and their
// feedback fall inside a short render.
Values withShortLines(const Values& settings) {
    Values all = {{kDlyLRange, 0}, {kDlyLTime, 0.3f}, {kDlyRRange, 0}, {kDlyRTime, 0.45f}};
    all.insert(all.end(), settings.begin(), settings.end());
    return all;
}

struct WaysCase {
    const char* name;
    Values settings;
};

// Where the values mean the same either way and no sign changes, the two
// render the same samples: the runs are the other engine's blocks.
class BothWays : public ::testing::TestWithParam<WaysCase> {};

TEST_P(BothWays, RenderTheSameSamples) {
    const Values settings = withShortLines(GetParam().settings);
    const Stereo input = testSignal(9000);
    Engine perWrite;
    startPerWrite(perWrite, settings);
    const Stereo expected = render(perWrite, input, 300);

    Engine perRun(runOptions());
    std::vector<float> values = runValues(settings);
    startPerRun(perRun, values);
    const Stereo out = renderPerRun(perRun, input, values, 300);
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothWays,
    ::testing::Values(
        WaysCase{"PlainDelay",
                 {{kVcoOn, 0}, {kDlyLFb, 0.7f}, {kDlyRFb, 0.6f}, {kDlyLFbPan, 0.3f}, {kDlyRFbPan, 0.8f},
                  {kDlyLRange, 0}, {kDlyRRange, 0.5f}, {kDlyLTime, 0.37f}, {kDlyRTime, 0.091f}, {kMainMix, 0.8f}}},
        WaysCase{"ClockedFilterDrive",
                 {{kVcoOn, 1}, {kVcoManual, 0.7f}, {kFltOn, 1}, {kFltMode, 0.5f}, {kFltType, 1}, {kFltCutoff, 0.6f},
                  {kFltRes, 0.5f}, {kDrvOn, 1}, {kDrvGain, 0.4f}, {kDlyLFb, 0.5f}, {kDlyLRange, 0},
                  {kDlyLTime, 0.2f}}},
        WaysCase{"Plate",
                 {{kRvbOn, 1}, {kRvbType, 1}, {kRvbDamp, 0.3f}, {kRvbAmt, 0.6f}, {kRvbMode, 1}, {kDlyLFb, 0.4f}}},
        WaysCase{"TriangleLfoOnClockAndFilter",
                 {{kModOn, 1}, {kModLfoWave, 0.5f}, {kModLfoRate, 0.6f}, {kModSource, 0.7f}, {kVcoMod, 0.8f},
                  {kFltOn, 1}, {kFltMod, 0.9f}, {kFltCutoff, 0.5f}, {kDlyLRange, 0}, {kDlyLTime, 0.3f}}},
        WaysCase{"LfoAtTheTempo",
                 {{kModOn, 1}, {kModLfoWave, 0.5f}, {kModLfoMode, 1}, {kModLfoNum, 0.25f}, {kModLfoDen, 4.0f / 13},
                  {kTempo, 0.6f}, {kVcoMod, 0.9f}}},
        WaysCase{"Bypass", {{kMainBypass, 1}, {kRvbOn, 1}, {kDlyLFb, 0.9f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With its option the sine wave has the other polarity: where the
// triangle agrees, the sine does not.
TEST(ValuesPerRun, SineLfoHasTheOtherPolarity) {
    const Values sine =
        withShortLines({{kModOn, 1}, {kModLfoWave, 0}, {kModLfoRate, 0.6f}, {kVcoMod, 0.8f}, {kModSource, 0}});
    const Stereo input = testSignal(6000);
    Engine perWrite;
    startPerWrite(perWrite, sine);
    const Stereo expected = render(perWrite, input, 300);
    Engine perRun(runOptions());
    std::vector<float> values = runValues(sine);
    startPerRun(perRun, values);
    const Stereo out = renderPerRun(perRun, input, values, 300);
    EXPECT_NE(out.left, expected.left);
}

// A sign switch takes effect at the start of the run that carries it: no
// fade of the feedback, no wait for a zero crossing.
struct SwitchCase {
    const char* name;
    int32_t index;
    int32_t line;
    bool feedback;
};

class SignsAtOnce : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SignsAtOnce, SignsFollowFromTheStartOfTheRun) {
    const SwitchCase c = GetParam();
    // 10 kHz: both lines 10 samples long.
    const float fb = c.feedback ? 1.0f : 0.0f;
    const Values settings = {{kVcoOn, 0}, {kMainMix, 1}, {kMainIn, 0.5f}, {kMainOut, 0.5f}, {kDlyLRange, 0},
                             {kDlyRRange, 0}, {kDlyLTime, 0.01f}, {kDlyRTime, 0.01f}, {kDlyLFb, fb}, {kDlyRFb, fb}};
    Engine perRun(runOptions());
    std::vector<float> values = runValues(settings);
    float none[2] = {};
    runOnce(perRun, none, 0, values, false);
    perRun.resume(10000.0f, 64);

    Stereo in(128);
    std::vector<float>& x = c.line == 0 ? in.left : in.right;
    if (c.feedback)
        x[0] = 1.0f;
    else
        for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.1f * static_cast<float>(i) + 0.3f);
    values[c.index] = 1.0f;
    const Stereo out = renderPerRun(perRun, in, values, 64);
    const std::vector<float>& y = c.line == 0 ? out.left : out.right;
    if (c.feedback) {
        EXPECT_NEAR(y[10], 1.0f, 1e-6f);
        EXPECT_NEAR(y[21], -1.0f, 1e-6f);
        EXPECT_NEAR(y[32], 1.0f, 1e-6f);
    } else {
        for (size_t i = 0; i + 10 < y.size(); ++i) EXPECT_NEAR(y[10 + i], -x[i], 1e-6f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(FourSwitches, SignsAtOnce,
                         ::testing::Values(SwitchCase{"DlyLFbInv", kDlyLFbInv, 0, true},
                                           SwitchCase{"DlyRFbInv", kDlyRFbInv, 1, true},
                                           SwitchCase{"DlyLDlyInv", kDlyLDlyInv, 0, false},
                                           SwitchCase{"DlyRDlyInv", kDlyRDlyInv, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Delay times that follow the values: the range as its step gives it, the
// time its share without steps of 1/1000, a note value used as it
// is; a note value past 5 s is held there.
struct TimeCase {
    const char* name;
    Values settings;
    double perRunMs;
    double perWriteMs;
};

class TimesFollowValues : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimesFollowValues, FollowTheValuesOfTheRun) {
    const TimeCase c = GetParam();
    Values settings = {{kVcoOn, 0}, {kMainMix, 1}, {kMainIn, 0.5f}, {kMainOut, 0.5f}};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    Engine perRun(runOptions());
    std::vector<float> values = runValues(settings);
    startPerRun(perRun, values);
    EXPECT_NEAR(perRun.delayTimeMs(0), c.perRunMs, 1e-3);
    Engine perWrite;
    startPerWrite(perWrite, settings);
    EXPECT_NEAR(perWrite.delayTimeMs(0), c.perWriteMs, 1e-3);

    // The echo of an impulse arrives after the time of the values.
    const auto expected = static_cast<size_t>(kRate * c.perRunMs * 0.001);
    const Stereo out = renderPerRun(perRun, impulse(expected + 100), values, 512);
    EXPECT_EQ(peak(out.left).first, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimesFollowValues,
    ::testing::Values(
        // 1/3 of a whole note at 120 BPM: 666.67 ms; the other engine rounds to
        // the 1/1000 steps of the 1000 ms range.
        TimeCase{"NoteValue", {{kDlyLMode, 1}, {kDlyLNum, 0}, {kDlyLDen, 2.0f / 13}}, 2000.0 / 3.0, 667.0},
        // 9 whole notes at 120 BPM are 18 s: held at 5 s.
        TimeCase{"LongNoteHeld", {{kDlyLMode, 1}, {kDlyLNum, 1}, {kDlyLDen, 0}}, 5000.0, 5000.0},
        TimeCase{"FreeShareOfTheRange", {{kDlyLRange, 0}, {kDlyLTime, 0.4567f}}, 45.67, 45.7}),
    [](const auto& info) { return std::string(info.param.name); });

// The peaks after the values: the larger of what they held and the largest
// magnitude of the dry signal in the run, per channel; a silent input is
// not read.
TEST(ValuesPerRun, PeaksKeepTheLargerOfTheirValueAndTheRun) {
    struct Case {
        float startLeft, startRight;
        bool silent;
        float left, right;
    };
    // Main In at 0.70710677: an input gain of 4 v^2 = 2.
    const Case cases[] = {
        {0.0f, 0.0f, false, 0.5f, 0.8f},
        {0.9f, 0.3f, false, 0.9f, 0.8f},
        {0.2f, 0.1f, true, 0.2f, 0.1f},
    };
    for (const Case& c : cases) {
        Engine perRun(runOptions());
        std::vector<float> values = runValues({{kMainIn, 0.70710677f}});
        startPerRun(perRun, values);
        values[kNumParams] = c.startLeft;
        values[kNumParams + 1] = c.startRight;
        std::vector<float> frames(2 * 100, 0.0f);
        frames[2 * 10] = 0.25f;
        frames[2 * 20 + 1] = -0.4f;
        if (c.silent) std::fill(frames.begin(), frames.end(), std::numeric_limits<float>::quiet_NaN());
        runOnce(perRun, frames.data(), 100, values, c.silent);
        EXPECT_NEAR(values[kNumParams], c.left, 1e-6f);
        EXPECT_NEAR(values[kNumParams + 1], c.right, 1e-6f);
        for (float x : frames) ASSERT_TRUE(std::isfinite(x));
    }
}

// Values that a run does not read change no sample.
TEST(ValuesPerRun, IgnoresTheLfoTriggerAndTheLink) {
    const Values settings = withShortLines({{kModOn, 1}, {kVcoMod, 0.8f}, {kDlyLFb, 0.5f}});
    const Stereo input = testSignal(4000);
    auto run = [&](float trigger, float link) {
        Engine perRun(runOptions());
        std::vector<float> values = runValues(settings);
        startPerRun(perRun, values);
        values[kModLfoInit] = trigger;
        values[kDlyLink] = link;
        return renderPerRun(perRun, input, values, 256);
    };
    const Stereo plain = run(0, 1);
    for (auto [trigger, link] : {std::pair{1.0f, 1.0f}, std::pair{0.0f, 0.0f}}) {
        const Stereo out = run(trigger, link);
        EXPECT_EQ(out.left, plain.left);
        EXPECT_EQ(out.right, plain.right);
    }
}

// As with single writes, a value past its range works as the nearest end of
// it, and one that is not a number keeps what the run before took.
TEST(ValuesPerRun, ValuesOutOfRangeAreClampedAndNonFiniteOnesChangeNothing) {
    const Values settings = withShortLines({{kFltOn, 1}, {kRvbOn, 1}, {kDlyLFb, 0.6f}, {kMainIn, 1}, {kFltType, 1}});
    const Stereo input = testSignal(6000);
    auto run = [&](int32_t index, float value) {
        Engine perRun(runOptions());
        std::vector<float> values = runValues(settings);
        startPerRun(perRun, values);
        values[index] = value;
        return renderPerRun(perRun, input, values, 256);
    };
    const Stereo plain = run(kMainIn, 1.0f);
    for (auto [index, value] : {std::pair{kMainIn, 5.0f}, std::pair{kFltType, 7.0f}, std::pair{kMainIn, NAN},
                                std::pair{kDlyLFb, INFINITY}, std::pair{kFltType, NAN}}) {
        const Stereo out = run(index, value);
        EXPECT_EQ(out.left, plain.left) << kParameters[index].name << " " << value;
        EXPECT_EQ(out.right, plain.right) << kParameters[index].name << " " << value;
    }
}

// Every run takes every value again. That must not place the reverb taps
// again, which would set the reverb's write index back at every change
// point: with unchanged values, runs of any length render what one long run
// renders. A new type does place them.
TEST(ValuesPerRun, RunsKeepTheReverbUntilItsTypeChanges) {
    const Stereo input = testSignal(20000);
    for (float type : {0.0f, 1.0f}) {
        auto run = [&](int32_t frames, int32_t otherTypeFrom = -1) {
            Engine perRun(runOptions());
            std::vector<float> values =
                runValues(withShortLines({{kRvbOn, 1}, {kRvbType, type}, {kRvbAmt, 0.8f}, {kRvbDamp, 0.2f},
                                              {kMainMix, 1}, {kDlyLFb, 0.5f}}));
            startPerRun(perRun, values);
            if (otherTypeFrom < 0) return renderPerRun(perRun, input, values, frames);
            Stereo head(static_cast<size_t>(otherTypeFrom)), tail(input.size() - otherTypeFrom);
            std::copy(input.left.begin(), input.left.begin() + otherTypeFrom, head.left.begin());
            std::copy(input.right.begin(), input.right.begin() + otherTypeFrom, head.right.begin());
            Stereo out = renderPerRun(perRun, head, values, frames);
            values[kRvbType] = 1.0f - type;
            const Stereo rest = renderPerRun(perRun, tail, values, frames);
            out.left.insert(out.left.end(), rest.left.begin(), rest.left.end());
            out.right.insert(out.right.end(), rest.right.begin(), rest.right.end());
            return out;
        };
        const Stereo whole = run(20000);
        const Stereo inRuns = run(64);
        EXPECT_EQ(inRuns.left, whole.left) << "type " << type;
        EXPECT_EQ(inRuns.right, whole.right) << "type " << type;
        const Stereo retyped = run(64, 8000);
        EXPECT_EQ(std::vector<float>(retyped.left.begin(), retyped.left.begin() + 8000),
                  std::vector<float>(whole.left.begin(), whole.left.begin() + 8000));
        EXPECT_NE(retyped.left, whole.left);
    }
}

// The options hold for single writes as well: a sign written between blocks
// has its full effect from the next block's first sample, and a note value
// is used as it is, leaving range and time where they were.
TEST(OptionsForSingleWrites, SignSwitchesAtTheNextBlock) {
    Engine engine(runOptions());
    // 10 kHz: a line 10 samples long, its feedback at full strength.
    for (auto [index, value] : Values{{kVcoOn, 0}, {kMainMix, 1}, {kMainIn, 0.5f}, {kMainOut, 0.5f}, {kDlyLRange, 0},
                                      {kDlyLTime, 0.01f}, {kDlyLFb, 1}})
        engine.setParameter(index, value);
    engine.resume(10000.0f, 64);
    settle(engine);
    engine.setParameter(kDlyLFbInv, 1.0f);
    engine.setParameter(kDlyLDlyInv, 1.0f);
    const Stereo out = render(engine, impulse(64), 64);
    // Both signs at once: the echo comes out inverted, its feedback again.
    EXPECT_NEAR(out.left[10], -1.0f, 1e-6f);
    EXPECT_NEAR(out.left[21], 1.0f, 1e-6f);
}

TEST(OptionsForSingleWrites, NoteValueMovesNeitherRangeNorTime) {
    Engine engine(runOptions());
    engine.setParameter(kDlyLRange, 0.0f);
    engine.setParameter(kDlyLTime, 0.4567f);
    EXPECT_NEAR(engine.delayTimeMs(0), 45.67, 1e-3);
    engine.setParameter(kDlyLDen, 2.0f / 13);
    engine.setParameter(kDlyLMode, 1.0f);
    // 1/3 of a whole note at 120 BPM.
    EXPECT_NEAR(engine.delayTimeMs(0), 2000.0 / 3.0, 1e-3);
    EXPECT_EQ(engine.getParameter(kDlyLRange), 0.0f);
    EXPECT_EQ(engine.getParameter(kDlyLTime), 0.4567f);
    engine.setParameter(kDlyLMode, 0.0f);
    EXPECT_NEAR(engine.delayTimeMs(0), 45.67, 1e-3);
}

}  // namespace
}  // namespace corvane::test
