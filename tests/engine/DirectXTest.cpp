// The DirectX form of the engine against the VST form: the same stages and
// loop, driven by runs that take every value at their start.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "EngineHarness.h"

namespace corvane::test {
namespace {

using Values = std::vector<std::pair<int32_t, float>>;

// The stepped parameters that the media parameters carry as step numbers,
// with their largest step.
constexpr std::pair<int32_t, float> kStepNumbers[] = {
    {kModLfoWave, 4}, {kFltType, 2},   {kFltMode, 2},   {kDlyLNum, 4},   {kDlyRNum, 4},     {kDlyLDen, 13},
    {kDlyRDen, 13},   {kDlyLRange, 2}, {kDlyRRange, 2}, {kModLfoNum, 4}, {kModLfoDen, 13},
};

// The defaults with `settings` (normalised, as the VST form takes them) in
// the media parameters' units; the meter slots at 0.
std::vector<float> directXValues(const Values& settings) {
    std::vector<float> values(DelayEngine::kDirectXValues, 0.0f);
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = kParameters[i].defaultValue;
    for (auto [index, value] : settings) values[index] = value;
    for (auto [index, largest] : kStepNumbers) values[index] = std::round(values[index] * largest);
    return values;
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

// A DirectX engine that took `values` before the host started it, as the
// VST engine takes its parameters before resume.
void startDirectX(DelayEngine& engine, std::vector<float>& values) {
    float none[2] = {0.0f, 0.0f};
    engine.runDirectX(none, 0, values.data(), false);
    engine.resume(kRate, 1024);
}

void startVst(DelayEngine& engine, const Values& settings) {
    for (auto [index, value] : settings) engine.setParameter(index, value);
    engine.resume(kRate, 1024);
    settle(engine);
}

// Renders `input` in runs of `run` frames, interleaved and in place.
Stereo renderDirectX(DelayEngine& engine, const Stereo& input, std::vector<float>& values, int32_t run,
                     bool silent = false) {
    std::vector<float> frames(2 * input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        frames[2 * i] = input.left[i];
        frames[2 * i + 1] = input.right[i];
    }
    for (size_t start = 0; start < input.size(); start += run) {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(run, input.size() - start));
        engine.runDirectX(frames.data() + 2 * start, n, values.data(), silent);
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

struct FormCase {
    const char* name;
    Values settings;
};

// Where the values mean the same in both forms and no sign changes, the two
// render the same samples: the runs are the VST form's blocks.
class BothForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(BothForms, RenderTheSameSamples) {
    const Values settings = withShortLines(GetParam().settings);
    const Stereo input = testSignal(9000);
    DelayEngine vst;
    startVst(vst, settings);
    const Stereo expected = render(vst, input, 300);

    DelayEngine dx(EngineForm::DirectX);
    std::vector<float> values = directXValues(settings);
    startDirectX(dx, values);
    const Stereo out = renderDirectX(dx, input, values, 300);
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.right, expected.right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BothForms,
    ::testing::Values(
        FormCase{"PlainDelay",
                 {{kVcoOn, 0}, {kDlyLFb, 0.7f}, {kDlyRFb, 0.6f}, {kDlyLFbPan, 0.3f}, {kDlyRFbPan, 0.8f},
                  {kDlyLRange, 0}, {kDlyRRange, 0.5f}, {kDlyLTime, 0.37f}, {kDlyRTime, 0.091f}, {kMainMix, 0.8f}}},
        FormCase{"ClockedFilterDrive",
                 {{kVcoOn, 1}, {kVcoManual, 0.7f}, {kFltOn, 1}, {kFltMode, 0.5f}, {kFltType, 1}, {kFltCutoff, 0.6f},
                  {kFltRes, 0.5f}, {kDrvOn, 1}, {kDrvGain, 0.4f}, {kDlyLFb, 0.5f}, {kDlyLRange, 0},
                  {kDlyLTime, 0.2f}}},
        FormCase{"Plate",
                 {{kRvbOn, 1}, {kRvbType, 1}, {kRvbDamp, 0.3f}, {kRvbAmt, 0.6f}, {kRvbMode, 1}, {kDlyLFb, 0.4f}}},
        FormCase{"TriangleLfoOnClockAndFilter",
                 {{kModOn, 1}, {kModLfoWave, 0.5f}, {kModLfoRate, 0.6f}, {kModSource, 0.7f}, {kVcoMod, 0.8f},
                  {kFltOn, 1}, {kFltMod, 0.9f}, {kFltCutoff, 0.5f}, {kDlyLRange, 0}, {kDlyLTime, 0.3f}}},
        FormCase{"LfoAtTheTempo",
                 {{kModOn, 1}, {kModLfoWave, 0.5f}, {kModLfoMode, 1}, {kModLfoNum, 0.25f}, {kModLfoDen, 4.0f / 13},
                  {kTempo, 0.6f}, {kVcoMod, 0.9f}}},
        FormCase{"Bypass", {{kMainBypass, 1}, {kRvbOn, 1}, {kDlyLFb, 0.9f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sine wave has the other polarity in the DirectX form: where the
// triangle agrees, the sine does not.
TEST(DirectXForm, SineLfoHasTheOtherPolarity) {
    const Values sine =
        withShortLines({{kModOn, 1}, {kModLfoWave, 0}, {kModLfoRate, 0.6f}, {kVcoMod, 0.8f}, {kModSource, 0}});
    const Stereo input = testSignal(6000);
    DelayEngine vst;
    startVst(vst, sine);
    const Stereo expected = render(vst, input, 300);
    DelayEngine dx(EngineForm::DirectX);
    std::vector<float> values = directXValues(sine);
    startDirectX(dx, values);
    const Stereo out = renderDirectX(dx, input, values, 300);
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

class DirectXSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DirectXSwitch, SignsFollowFromTheStartOfTheRun) {
    const SwitchCase c = GetParam();
    // 10 kHz: both lines 10 samples long.
    const float fb = c.feedback ? 1.0f : 0.0f;
    const Values settings = {{kVcoOn, 0}, {kMainMix, 1}, {kMainIn, 0.5f}, {kMainOut, 0.5f}, {kDlyLRange, 0},
                             {kDlyRRange, 0}, {kDlyLTime, 0.01f}, {kDlyRTime, 0.01f}, {kDlyLFb, fb}, {kDlyRFb, fb}};
    DelayEngine dx(EngineForm::DirectX);
    std::vector<float> values = directXValues(settings);
    float none[2] = {};
    dx.runDirectX(none, 0, values.data(), false);
    dx.resume(10000.0f, 64);

    Stereo in(128);
    std::vector<float>& x = c.line == 0 ? in.left : in.right;
    if (c.feedback)
        x[0] = 1.0f;
    else
        for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.1f * static_cast<float>(i) + 0.3f);
    values[c.index] = 1.0f;
    const Stereo out = renderDirectX(dx, in, values, 64);
    const std::vector<float>& y = c.line == 0 ? out.left : out.right;
    if (c.feedback) {
        EXPECT_NEAR(y[10], 1.0f, 1e-6f);
        EXPECT_NEAR(y[21], -1.0f, 1e-6f);
        EXPECT_NEAR(y[32], 1.0f, 1e-6f);
    } else {
        for (size_t i = 0; i + 10 < y.size(); ++i) EXPECT_NEAR(y[10 + i], -x[i], 1e-6f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(FourSwitches, DirectXSwitch,
                         ::testing::Values(SwitchCase{"DlyLFbInv", kDlyLFbInv, 0, true},
                                           SwitchCase{"DlyRFbInv", kDlyRFbInv, 1, true},
                                           SwitchCase{"DlyLDlyInv", kDlyLDlyInv, 0, false},
                                           SwitchCase{"DlyRDlyInv", kDlyRDlyInv, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Delay times in the DirectX form: the range from its step number, the time
// its share without the VST form's steps of 1/1000, a note value used as it
// is; a note value past 5 s is held there.
struct TimeCase {
    const char* name;
    Values settings;
    double directXMs;
    double vstMs;
};

class DirectXTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(DirectXTimes, FollowTheValuesOfTheRun) {
    const TimeCase c = GetParam();
    Values settings = {{kVcoOn, 0}, {kMainMix, 1}, {kMainIn, 0.5f}, {kMainOut, 0.5f}};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    DelayEngine dx(EngineForm::DirectX);
    std::vector<float> values = directXValues(settings);
    startDirectX(dx, values);
    EXPECT_NEAR(dx.delayTimeMs(0), c.directXMs, 1e-3);
    DelayEngine vst;
    startVst(vst, settings);
    EXPECT_NEAR(vst.delayTimeMs(0), c.vstMs, 1e-3);

    // The echo of an impulse arrives after the DirectX time.
    const auto expected = static_cast<size_t>(kRate * c.directXMs * 0.001);
    const Stereo out = renderDirectX(dx, impulse(expected + 100), values, 512);
    EXPECT_EQ(peak(out.left).first, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectXTimes,
    ::testing::Values(
        // 1/3 of a whole note at 120 BPM: 666.67 ms; the VST form rounds to
        // the 1/1000 steps of the 1000 ms range.
        TimeCase{"NoteValue", {{kDlyLMode, 1}, {kDlyLNum, 0}, {kDlyLDen, 2.0f / 13}}, 2000.0 / 3.0, 667.0},
        // 9 whole notes at 120 BPM are 18 s: held at 5 s.
        TimeCase{"LongNoteHeld", {{kDlyLMode, 1}, {kDlyLNum, 1}, {kDlyLDen, 0}}, 5000.0, 5000.0},
        TimeCase{"FreeShareOfTheRange", {{kDlyLRange, 0}, {kDlyLTime, 0.4567f}}, 45.67, 45.7}),
    [](const auto& info) { return std::string(info.param.name); });

// Slots 50 and 51: the larger of what they held and the largest magnitude of
// the dry signal in the run, per channel; a silent input is not read.
TEST(DirectXForm, MeterSlotsKeepTheLargerOfTheirValueAndTheRun) {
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
        DelayEngine dx(EngineForm::DirectX);
        std::vector<float> values = directXValues({{kMainIn, 0.70710677f}});
        startDirectX(dx, values);
        values[kNumParams] = c.startLeft;
        values[kNumParams + 1] = c.startRight;
        std::vector<float> frames(2 * 100, 0.0f);
        frames[2 * 10] = 0.25f;
        frames[2 * 20 + 1] = -0.4f;
        if (c.silent) std::fill(frames.begin(), frames.end(), std::numeric_limits<float>::quiet_NaN());
        dx.runDirectX(frames.data(), 100, values.data(), c.silent);
        EXPECT_NEAR(values[kNumParams], c.left, 1e-6f);
        EXPECT_NEAR(values[kNumParams + 1], c.right, 1e-6f);
        for (float x : frames) ASSERT_TRUE(std::isfinite(x));
    }
}

// Values that the DirectX form does not read change no sample.
TEST(DirectXForm, IgnoresTheLfoTriggerAndTheLink) {
    const Values settings = withShortLines({{kModOn, 1}, {kVcoMod, 0.8f}, {kDlyLFb, 0.5f}});
    const Stereo input = testSignal(4000);
    auto run = [&](float trigger, float link) {
        DelayEngine dx(EngineForm::DirectX);
        std::vector<float> values = directXValues(settings);
        startDirectX(dx, values);
        values[kModLfoInit] = trigger;
        values[kDlyLink] = link;
        return renderDirectX(dx, input, values, 256);
    };
    const Stereo plain = run(0, 1);
    for (auto [trigger, link] : {std::pair{1.0f, 1.0f}, std::pair{0.0f, 0.0f}}) {
        const Stereo out = run(trigger, link);
        EXPECT_EQ(out.left, plain.left);
        EXPECT_EQ(out.right, plain.right);
    }
}

// As in the VST form, a value past its range works as the nearest end of
// it, and one that is not a number keeps what the run before took.
TEST(DirectXForm, ValuesOutOfRangeAreClampedAndNonFiniteOnesChangeNothing) {
    const Values settings = withShortLines({{kFltOn, 1}, {kRvbOn, 1}, {kDlyLFb, 0.6f}, {kMainIn, 1}, {kFltType, 1}});
    const Stereo input = testSignal(6000);
    auto run = [&](int32_t index, float value) {
        DelayEngine dx(EngineForm::DirectX);
        std::vector<float> values = directXValues(settings);
        startDirectX(dx, values);
        values[index] = value;
        return renderDirectX(dx, input, values, 256);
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
TEST(DirectXForm, RunsKeepTheReverbUntilItsTypeChanges) {
    const Stereo input = testSignal(20000);
    for (float type : {0.0f, 1.0f}) {
        auto run = [&](int32_t frames, int32_t otherTypeFrom = -1) {
            DelayEngine dx(EngineForm::DirectX);
            std::vector<float> values =
                directXValues(withShortLines({{kRvbOn, 1}, {kRvbType, type}, {kRvbAmt, 0.8f}, {kRvbDamp, 0.2f},
                                              {kMainMix, 1}, {kDlyLFb, 0.5f}}));
            startDirectX(dx, values);
            if (otherTypeFrom < 0) return renderDirectX(dx, input, values, frames);
            Stereo head(static_cast<size_t>(otherTypeFrom)), tail(input.size() - otherTypeFrom);
            std::copy(input.left.begin(), input.left.begin() + otherTypeFrom, head.left.begin());
            std::copy(input.right.begin(), input.right.begin() + otherTypeFrom, head.right.begin());
            Stereo out = renderDirectX(dx, head, values, frames);
            values[kRvbType] = 1.0f - type;
            const Stereo rest = renderDirectX(dx, tail, values, frames);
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

}  // namespace
}  // namespace corvane::test
