// What the engine does with values and samples that a host should not hand
// it: values outside 0..1, values and samples that are not numbers, and
// samples so large that the stages overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/EngineHarness.h"

namespace corvane::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Values = std::vector<std::pair<int32_t, float>>;

// Every stage on, short lines, feedback: each value below is heard.
const Values kEveryStage = {{kVcoOn, 1},   {kModOn, 1},        {kFltOn, 1},         {kFltMode, 0.5f},
                            {kDrvOn, 1},   {kRvbOn, 1},        {kDlyLFb, 0.7f},     {kDlyRFb, 0.6f},
                            {kFltMod, 0.8f}, {kVcoMod, 0.7f},  {kModSource, 0.3f},  {kDlyLRange, 0},
                            {kDlyRRange, 0}, {kDlyLTime, 0.5f}, {kDlyRTime, 0.7f},  {kMainMix, 0.7f}};

Stereo testSignal(size_t frames) {
    Stereo s(frames);
    uint32_t seed = 5;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        s.left[i] = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        s.right[i] = 0.4f * std::sin(0.02f * static_cast<float>(i));
    }
    return s;
}

Stereo renderWith(const Values& settings, const Values& extra, const Stereo& input, int32_t block = 256) {
    Engine engine;
    for (auto [index, value] : settings) engine.setParameter(index, value);
    for (auto [index, value] : extra) engine.setParameter(index, value);
    engine.resume(44100, 1024);
    return render(engine, input, block);
}

bool allFinite(const Stereo& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i)
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i])) return false;
    return true;
}

// A value outside 0..1 works as the nearest end of the range, and getParameter
// still gives it back as written; a value that is not finite changes nothing.
struct ValueCase {
    const char* name;
    int32_t index;
};

class BadValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BadValue, IsClampedOrIgnored) {
    const ValueCase c = GetParam();
    const Stereo input = testSignal(8000);
    const Stereo untouched = renderWith(kEveryStage, {}, input);
    for (float bad : {1e30f, -1e30f, 2.0f, -1.0f, 1.5f}) {
        const Stereo out = renderWith(kEveryStage, {{c.index, bad}}, input);
        const Stereo clamped = renderWith(kEveryStage, {{c.index, std::clamp(bad, 0.0f, 1.0f)}}, input);
        ASSERT_TRUE(allFinite(out)) << bad;
        EXPECT_EQ(out.left, clamped.left) << bad;
        EXPECT_EQ(out.right, clamped.right) << bad;
        Engine engine;
        engine.setParameter(c.index, bad);
        EXPECT_EQ(engine.getParameter(c.index), storedValue(c.index, bad)) << bad;
    }
    for (float bad : {kNaN, kInf, -kInf}) {
        const Stereo out = renderWith(kEveryStage, {{c.index, bad}}, input);
        EXPECT_EQ(out.left, untouched.left) << bad;
        EXPECT_EQ(out.right, untouched.right) << bad;
        Engine engine;
        const float before = engine.getParameter(c.index);
        engine.setParameter(c.index, bad);
        EXPECT_EQ(engine.getParameter(c.index), before) << bad;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, BadValue,
    ::testing::Values(ValueCase{"MainIn", kMainIn}, ValueCase{"MainOut", kMainOut}, ValueCase{"MainMix", kMainMix},
                      ValueCase{"DlyLFb", kDlyLFb}, ValueCase{"DlyLFbPan", kDlyLFbPan},
                      ValueCase{"DlyLFbInv", kDlyLFbInv}, ValueCase{"DlyRDlyInv", kDlyRDlyInv},
                      ValueCase{"DrvGain", kDrvGain}, ValueCase{"RvbDamp", kRvbDamp},
                      ValueCase{"FltCutoff", kFltCutoff}, ValueCase{"FltRes", kFltRes},
                      ValueCase{"ModLfoRate", kModLfoRate}, ValueCase{"VcoManual", kVcoManual},
                      ValueCase{"DlyLTime", kDlyLTime}, ValueCase{"Tempo", kTempo}, ValueCase{"RvbAmt", kRvbAmt}),
    [](const auto& info) { return std::string(info.param.name); });

// One extreme value for one block, then back: nothing of it stays.
TEST(BadValue, ForOneBlockLeavesNothingBehind) {
    for (int32_t index : {kMainIn, kDlyLFb, kDlyLFbPan, kDlyLFbInv, kMainMix, kDrvGain, kRvbDamp}) {
        Engine engine;
        for (auto [i, value] : kEveryStage) engine.setParameter(i, value);
        engine.resume(44100, 1024);
        const float normal = engine.getParameter(index);
        const Stereo input = testSignal(44100 * 2);
        Stereo out(input.size());
        for (size_t start = 0; start < input.size(); start += 512) {
            engine.setParameter(index, start == 512 ? 1e30f : normal);
            const int32_t n = static_cast<int32_t>(std::min<size_t>(512, input.size() - start));
            const float* in[2] = {input.left.data() + start, input.right.data() + start};
            float* o[2] = {out.left.data() + start, out.right.data() + start};
            engine.processReplacing(in, o, n);
        }
        EXPECT_TRUE(allFinite(out)) << kParameters[index].name;
    }
}

// Input samples that are not numbers, or so large that the stages overflow,
// with each stage on: at most the block that holds them is lost.
struct StageCase {
    const char* name;
    Values settings;
};

class BadSamples : public ::testing::TestWithParam<StageCase> {};

TEST_P(BadSamples, CostAtMostTheirBlock) {
    constexpr int32_t kBlock = 256;
    Values settings = {{kVcoOn, 0}, {kDlyLFb, 0.8f}, {kDlyRFb, 0.8f}, {kDlyLRange, 0}, {kDlyRRange, 0},
                       {kDlyLTime, 0.5f}, {kDlyRTime, 0.3f}, {kMainMix, 0.6f}};
    settings.insert(settings.end(), GetParam().settings.begin(), GetParam().settings.end());
    for (float bad : {kNaN, kInf, -kInf}) {
        Stereo input = testSignal(44100);
        for (size_t i = 100; i < 110; ++i) input.left[i] = input.right[i] = bad;
        const Stereo out = renderWith(settings, {}, input, kBlock);
        EXPECT_TRUE(allFinite(out, kBlock)) << bad;
    }
    // Samples near the largest float overflow inside the filter and the
    // feedback: the state that holds the overflow starts again from silence.
    Stereo input = testSignal(44100);
    for (size_t i = 100; i < 110; ++i) input.left[i] = input.right[i] = (i & 1) ? 3e38f : -3e38f;
    const Stereo out = renderWith(settings, {}, input, kBlock);
    EXPECT_TRUE(allFinite(out, 22050));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, BadSamples,
    ::testing::Values(StageCase{"PlainLines", {}}, StageCase{"ClockedLines", {{kVcoOn, 1}, {kVcoManual, 0.7f}}},
                      StageCase{"FilterAtInput", {{kFltOn, 1}, {kFltMode, 0}, {kFltRes, 0.9f}}},
                      StageCase{"FilterInFeedback", {{kFltOn, 1}, {kFltMode, 0.5f}, {kFltRes, 0.9f}}},
                      StageCase{"FilterAtOutput", {{kFltOn, 1}, {kFltMode, 1}, {kFltRes, 0.9f}}},
                      StageCase{"Drive", {{kDrvOn, 1}, {kDrvGain, 0.8f}}},
                      StageCase{"Modulation", {{kModOn, 1}, {kVcoOn, 1}, {kVcoMod, 0.8f}, {kModSource, 0.5f}}},
                      StageCase{"Spring", {{kRvbOn, 1}, {kRvbType, 0}, {kRvbMode, 1}}},
                      StageCase{"Plate", {{kRvbOn, 1}, {kRvbType, 1}}}, StageCase{"EveryStage", kEveryStage}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::test
