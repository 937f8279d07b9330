#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/EngineHarness.h"
#include "tests/support/CaseName.h"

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
                                           RatioCase{1.0f, 1.0f, 0.0f, 0.5f, 50.0, 1.0f}),
                         [](const auto& info) {
                             const RatioCase& c = info.param;
                             return "Ratio" + numberName(c.ratio) + "_" + numberName(c.heardMs) + "ms";
                         });

// A plain block keeps the send history going: one of two frames after
// clocked mode leaves the two sends before it and its own, not what the
// clock steps wrote into the line.
TEST(ClockedLines, APlainBlockOfFewFramesKeepsTheSendsBeforeIt) {
    DelayEngine engine;
    clockedDelay(engine, 1.0f, 0.5f, 0.0f, 0.1f);  // ratio 2: two clock steps a sample
    Stereo tone(3000);
    for (size_t i = 0; i < tone.size(); ++i) tone.left[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    render(engine, tone);
    const Quad before = engine.clockStage(0).sends();
    engine.setParameter(kVcoOn, 0.0f);
    Stereo two(2);
    two.left = {0.25f, -0.5f};
    render(engine, two);
    const Quad after = engine.clockStage(0).sends();
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[1], before[3]);
    EXPECT_EQ(after[2], 0.25f);
    EXPECT_EQ(after[3], -0.5f);
}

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

// Sends where a product with a zero weight is not zero, keeps a sign, or is
// a denormal.
const std::vector<float> kSpecialSends = {0.5f,  -0.0f, 0.0f, 1e-40f, -3.0f, INFINITY, 0.25f, -INFINITY, 2.0f,
                                          NAN,   0.0f,  0.0f, 0.0f,   0.0f,  -1e-30f,  1.0f,  0.0f,      0.0f};

// A float's bits, every NaN as one.
uint32_t bits(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return std::isnan(x) ? 0x7FC00000u : b;
}

// A unit clock at rest takes its step with the interpolation weights at
// t = 1 and t = 0 as constants. Over sends where a product with a zero
// weight is not zero (infinities, NaN) or keeps a sign (signed zeros), and
// denormals, the ring and the output must still be bit for bit those of the
// general step, also where the line reads the slot it has just written. A
// NaN matches any NaN: which operand's sign it carries is the compiler's
// choice of operand order.
TEST(ClockedLines, UnitStepAtRestIsTheGeneralStepBitForBit) {
    for (int32_t delay : {0, 3}) {
        std::vector<float> generalRing(8, 0.0f), unitRing(8, 0.0f);
        DelayLine::Cursor general = {generalRing.data(), 8, 5, 0}, unit = {unitRing.data(), 8, 5, 0};
        general.placeRead(delay);
        unit.placeRead(delay);
        ClockedLine generalClock, unitClock;
        generalClock.reset();
        unitClock.reset();
        for (float send : kSpecialSends) {
            generalClock.push(send);
            unitClock.push(send);
            const float expected = generalClock.run(general, generalClock.advance(1.0f));
            EXPECT_EQ(bits(unitClock.unitStep(unit)), bits(expected)) << "delay " << delay << ", send " << send;
        }
        for (size_t i = 0; i < generalRing.size(); ++i) EXPECT_EQ(bits(unitRing[i]), bits(generalRing[i])) << i;
        EXPECT_TRUE(unitClock.atUnitRest());
    }
}

// Both lines at rest in the lanes of pairs, over stretches that end where a
// cursor wraps: rings, outputs and the histories handed back bit for bit
// those of each line's general step, over the same special sends, the right
// line taking them in reverse and at another delay. A NaN only as a NaN: the
// compiler may swap the operands of an addition, and with them which NaN's
// sign comes out.
TEST(ClockedLines, UnitRestPairIsTheGeneralStepOfEachLineBitForBit) {
    const std::vector<float>& sends = kSpecialSends;
    for (int32_t delay : {0, 3}) {
        std::vector<float> generalRing[2] = {std::vector<float>(8), std::vector<float>(8)};
        std::vector<float> pairRing[2] = {std::vector<float>(8), std::vector<float>(8)};
        DelayLine::Cursor general[2], paired[2];
        ClockedLine generalClock[2], pairClock[2];
        for (int32_t c = 0; c < 2; ++c) {
            general[c] = {generalRing[c].data(), 8, 5 - c, 0};
            paired[c] = {pairRing[c].data(), 8, 5 - c, 0};
            general[c].placeRead(delay + c);
            paired[c].placeRead(delay + c);
            generalClock[c].reset();
            pairClock[c].reset();
        }
        UnitRestPair pair(pairClock[0], pairClock[1]);
        const int32_t n = static_cast<int32_t>(sends.size());
        for (int32_t i = 0; i < n;) {
            const UnitRestPair::Stretch stretch = UnitRestPair::stretch(paired[0], paired[1], n - i);
            ASSERT_GT(stretch.length, 0);
            for (int32_t k = 0; k < stretch.length; ++k, ++i) {
                const Pair send = {sends[i], sends[n - 1 - i]};
                const Pair out = pair.step(send, stretch, k);
                for (int32_t c = 0; c < 2; ++c) {
                    generalClock[c].push(send[c]);
                    const float expected = generalClock[c].run(general[c], generalClock[c].advance(1.0f));
                    EXPECT_EQ(bits(out[c]), bits(expected)) << "delay " << delay << ", line " << c << ", i " << i;
                }
            }
            for (DelayLine::Cursor& line : paired) {
                line.read = (line.read + stretch.length) % line.length;
                line.write = (line.write + stretch.length) % line.length;
            }
        }
        pair.keep(pairClock[0], pairClock[1]);
        for (int32_t c = 0; c < 2; ++c) {
            for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bits(pairRing[c][i]), bits(generalRing[c][i])) << c << " " << i;
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(bits(pairClock[c].sends()[k]), bits(generalClock[c].sends()[k]));
                EXPECT_EQ(bits(pairClock[c].reads()[k]), bits(generalClock[c].reads()[k]));
            }
        }
    }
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

INSTANTIATE_TEST_SUITE_P(Rates, LowRates, ::testing::Values(4096.0f, 8000.0f, 22050.0f, 28000.0f, 32000.0f),
                         [](const auto& info) { return numberName(info.param) + "Hz"; });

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


// The filter in both forms over one signal: runs of frames through the block
// form, a negative run that many frames one at a time.
struct FilterRuns {
    const char* name;
    std::vector<int32_t> runs;
};

enum class Input { kNoise, kImpulse, kFullScaleStep };

Stereo antiAliasInput(Input kind, size_t frames) {
    Stereo s(frames);
    uint32_t seed = 777;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        s.left[i] = kind == Input::kNoise ? noise : kind == Input::kImpulse ? (i == 5 ? 1.0f : 0.0f) : 1.0f;
        s.right[i] = kind == Input::kNoise ? -0.5f * noise : -s.left[i];
    }
    return s;
}

void filterInRuns(AntiAlias& filter, Stereo& s, const std::vector<int32_t>& runs) {
    size_t at = 0;
    for (size_t k = 0; at < s.size(); ++k) {
        const int32_t run = runs[k % runs.size()];
        const size_t n = std::min(static_cast<size_t>(std::abs(run)), s.size() - at);
        if (run < 0) {
            for (size_t i = at; i < at + n; ++i) filter.process(s.left[i], s.right[i]);
        } else {
            filter.process(s.left.data() + at, s.right.data() + at, static_cast<int32_t>(n));
        }
        at += n;
    }
}

AntiAlias designedFilter(float rate) {
    AntiAlias filter;
    filter.design(rate);
    filter.reset();
    return filter;
}

class AntiAliasBlocks : public ::testing::TestWithParam<std::tuple<float, FilterRuns>> {};

TEST_P(AntiAliasBlocks, MatchTheFrameByFrameFormUpToRounding) {
    const auto& [rate, runs] = GetParam();
    for (Input kind : {Input::kNoise, Input::kImpulse, Input::kFullScaleStep}) {
        SCOPED_TRACE(static_cast<int>(kind));
        AntiAlias reference = designedFilter(rate);
        AntiAlias filter = designedFilter(rate);
        Stereo expected = antiAliasInput(kind, 1500);
        Stereo actual = expected;
        filterInRuns(reference, expected, {-1});
        filterInRuns(filter, actual, runs.runs);
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_NEAR(actual.left[i], expected.left[i], 4e-6f) << i;
            ASSERT_NEAR(actual.right[i], expected.right[i], 4e-6f) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndRuns, AntiAliasBlocks,
    ::testing::Combine(::testing::Values(44100.0f, 96000.0f, 22050.0f),
                       ::testing::Values(FilterRuns{"Ones", {1}}, FilterRuns{"Threes", {3}},
                                         FilterRuns{"Fours", {4}}, FilterRuns{"SixtyFours", {64}},
                                         FilterRuns{"Blocks128", {128}},
                                         FilterRuns{"MixedWithFrames", {128, -3, 5, 0, 64, -1, 2, 127, -64, 9}})),
    [](const auto& info) {
        return std::to_string(static_cast<int>(std::get<0>(info.param))) + std::get<1>(info.param).name;
    });

// A call of any length gives the bits of the same frames in calls of four
// and single frames, compiled for the baseline and, as in the engine's lean
// loop, for the wide lanes: a wrong lane, lag or carried state in a longer
// call changes them.
void filterBaseline(AntiAlias& filter, float* left, float* right, int32_t n) { filter.process(left, right, n); }
[[CORVANE_WIDE_LANES, gnu::flatten]] void filterWide(AntiAlias& filter, float* left, float* right, int32_t n) {
    filter.process(left, right, n);
}

TEST(AntiAliasRuns, GiveTheBitsOfFoursAndSingleFrames) {
    using Form = void (*)(AntiAlias&, float*, float*, int32_t);
    std::vector<Form> forms = {filterBaseline};
    if (DelayEngine::hasWideVectors()) forms.push_back(filterWide);
    std::vector<int32_t> everyLength(41);
    for (int32_t n = 0; n < 41; ++n) everyLength[static_cast<size_t>(n)] = n;
    const std::vector<std::vector<int32_t>> table = {
        everyLength, {37, 5, 0, 23, 41, 3, 64, 1, 29, 127, 6}, {255, 9, 13}, {26, 27, 28, 29}};
    for (size_t f = 0; f < forms.size(); ++f) {
        for (const std::vector<int32_t>& runs : table) {
            SCOPED_TRACE(testing::Message() << "form " << f << ", first run " << runs.front());
            size_t frames = 0;
            for (int32_t n : runs) frames += static_cast<size_t>(n);
            AntiAlias filter = designedFilter(44100.0f);
            AntiAlias reference = designedFilter(44100.0f);
            Stereo actual = antiAliasInput(Input::kNoise, frames);
            Stereo expected = actual;
            size_t at = 0;
            for (int32_t n : runs) {
                forms[f](filter, actual.left.data() + at, actual.right.data() + at, n);
                for (int32_t i = 0; i < n; i += 4)
                    reference.process(expected.left.data() + at + i, expected.right.data() + at + i, std::min(4, n - i));
                at += static_cast<size_t>(n);
            }
            for (size_t i = 0; i < frames; ++i) {
                ASSERT_EQ(bits(actual.left[i]), bits(expected.left[i])) << i;
                ASSERT_EQ(bits(actual.right[i]), bits(expected.right[i])) << i;
            }
        }
    }
}

struct SilenceCase {
    float rate;
    bool reachesZero;
};

class AntiAliasSilence : public ::testing::TestWithParam<SilenceCase> {};

// Below 32 kHz the poles lie near half the sample rate and the flushed
// states end in a tiny ringing of normal numbers instead of zero; denormals
// never appear in either form.
TEST_P(AntiAliasSilence, DecaysWithoutDenormals) {
    const SilenceCase c = GetParam();
    for (const std::vector<int32_t>& runs : {std::vector<int32_t>{-1}, std::vector<int32_t>{128}}) {
        AntiAlias filter = designedFilter(c.rate);
        Stereo s = antiAliasInput(Input::kNoise, 20000);
        for (size_t i = 2000; i < s.size(); ++i) s.left[i] = s.right[i] = 0.0f;
        filterInRuns(filter, s, runs);
        for (size_t i = 2000; i < s.size(); ++i) {
            ASSERT_NE(std::fpclassify(s.left[i]), FP_SUBNORMAL) << i;
            ASSERT_NE(std::fpclassify(s.right[i]), FP_SUBNORMAL) << i;
        }
        for (size_t i = s.size() - 1000; i < s.size(); ++i) {
            ASSERT_LT(std::fabs(s.left[i]), 1e-23f) << i;
            if (c.reachesZero) {
                ASSERT_EQ(s.left[i], 0.0f) << i;
                ASSERT_EQ(s.right[i], 0.0f) << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, AntiAliasSilence,
                         ::testing::Values(SilenceCase{22050.0f, false}, SilenceCase{32000.0f, false},
                                           SilenceCase{44100.0f, true}, SilenceCase{96000.0f, true}),
                         [](const auto& info) { return numberName(info.param.rate) + "Hz"; });

struct CutoffCase {
    float rate;
    double cutoffHz;
};

class AntiAliasCutoff : public ::testing::TestWithParam<CutoffCase> {};

// Each section is a second-order Butterworth, 1/sqrt(2) at the cutoff, so the
// two in series pass half the amplitude there.
TEST_P(AntiAliasCutoff, HalvesASineAtTheCutoff) {
    const CutoffCase c = GetParam();
    Stereo s(6000);
    const double omega = 2.0 * 3.14159265358979 * c.cutoffHz / c.rate;
    for (size_t i = 0; i < s.size(); ++i) s.left[i] = s.right[i] = static_cast<float>(0.5 * std::sin(omega * i));
    AntiAlias filter = designedFilter(c.rate);
    filterInRuns(filter, s, {128});
    // Least squares for a sin + b cos over the settled part.
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = 1000; i < s.size(); ++i) {
        const double sn = std::sin(omega * i), cs = std::cos(omega * i);
        ss += sn * sn, sc += sn * cs, cc += cs * cs, ys += s.left[i] * sn, yc += s.left[i] * cs;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    EXPECT_NEAR(std::hypot(a, b) / 0.5, 0.5, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Rates, AntiAliasCutoff,
                         ::testing::Values(CutoffCase{44100.0f, 14000.0}, CutoffCase{96000.0f, 14000.0},
                                           CutoffCase{22050.0f, 0.45 * 22050.0}),
                         [](const auto& info) { return numberName(info.param.rate) + "Hz"; });

}  // namespace
}  // namespace corvane::test
