// The stages on their own: drive, filter, reverb, LFO.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Drive.h"
#include "engine/Filter.h"
#include "engine/Lanes.h"
#include "engine/Modulation.h"
#include "engine/Reverb.h"
#include "tests/support/CaseName.h"

namespace corvane::test {
namespace {

float steadyDriveOutput(float gain, float level) {
    Drive drive;
    drive.setLength(4);
    drive.reset();
    for (int i = 0; i < 8; ++i) drive.detect(level, level, gain);
    return level * drive.gain(0);
}

TEST(Drive, SteadyLevelsSaturateTowardsOneOverGain) {
    EXPECT_FLOAT_EQ(steadyDriveOutput(1.0f, 1.0f), 0.75f);     // m = 1: g = 0.75
    EXPECT_FLOAT_EQ(steadyDriveOutput(16.0f, 0.2f), 0.0625f);  // m = 3.2: g = 1 / 3.2
    EXPECT_FLOAT_EQ(steadyDriveOutput(16.0f, 0.0f), 0.0f);
    Drive silent;
    EXPECT_EQ(silent.gain(0), 1.0f);
}

TEST(Drive, WindowLengthFollowsTheSampleRate) {
    EXPECT_EQ(Drive::lengthForRate(22050), 2);
    EXPECT_EQ(Drive::lengthForRate(25001), 4);
    EXPECT_EQ(Drive::lengthForRate(48000), 4);
    EXPECT_EQ(Drive::lengthForRate(50001), 8);
    EXPECT_EQ(Drive::lengthForRate(96000), 8);
    EXPECT_EQ(Drive::lengthForRate(192000), 16);
}

// Blocks that leave the envelope unheard follow it over whole runs of
// detector levels at once; across runs of every length and each detector
// length it must land where one tick per sample lands.
TEST(EnvelopeFollower, FollowingRunsMatchesOneTickPerSample) {
    constexpr float kPole = 0.9985f, kGain = 1.7f;
    uint32_t seed = 3;
    auto send = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    for (int32_t length : {2, 4, 8, 16}) {
        Drive perSample, perRun;
        perSample.setLength(length);
        perRun.setLength(length);
        EnvelopeFollower stepped, followed;
        RunWeights weights;
        weights.update(kPole, length);
        const float b = (1.0f - kPole) / static_cast<float>(length);
        for (int32_t n : {1, 3, 128, 37, 37, 2, 100}) {
            float levels[2][Drive::kMaxLength - 1 + RunWeights::kLongest];
            float* level[2] = {levels[0] + Drive::kMaxLength - 1, levels[1] + Drive::kMaxLength - 1};
            for (int32_t c = 0; c < 2; ++c) perRun.recent(c, level[c] - (length - 1));
            for (int32_t i = 0; i < n; ++i) {
                const float left = send(), right = 0.25f * send();
                perSample.detect(left, right, kGain);
                stepped.tick(Pair{perSample.sum[0], perSample.sum[1]}, kPole, b);
                level[0][i] = std::fabs(left) * kGain;
                level[1][i] = std::fabs(right) * kGain;
            }
            followed.follow(level[0], level[1], n, b, weights);
            for (int32_t c = 0; c < 2; ++c) {
                perRun.keepNewest(c, level[c] + n - length);
                EXPECT_NEAR(followed.envelope(c), stepped.envelope(c), 2e-6f * stepped.envelope(c))
                    << "length " << length << ", run of " << n << ", channel " << c;
            }
        }
    }
}

// The modulation's clock and cutoff factors come from this 2^x: within two
// units in the last place of the library's, exact at whole numbers,
// infinite past the float range.
TEST(Exp2Lanes, MatchesTheLibraryAcrossTheFloatRange) {
    for (float x = -126.0f; x < 127.0f; x += 0.01337f) {
        const Quad y = exp2Lanes(Quad{x, -x * 0.5f, std::floor(x), 0.0f});
        EXPECT_NEAR(y[0], std::exp2(x), 2.4e-7f * std::exp2(x)) << x;
        EXPECT_NEAR(y[1], std::exp2(-x * 0.5f), 2.4e-7f * std::exp2(-x * 0.5f)) << x;
        EXPECT_EQ(y[2], std::exp2(std::floor(x))) << x;
        EXPECT_EQ(y[3], 1.0f);
    }
    EXPECT_TRUE(std::isinf(exp2Lanes(splat(128.0f))[0]));
    EXPECT_TRUE(std::isinf(exp2Lanes(splat(1e30f))[0]));
}

TEST(Filter, ResonanceFloorAndCeilingGiveTheirDamping) {
    StateVariableFilter filter;
    filter.setCoefficients(1000.0f, 0.05f, 44100.0f);
    EXPECT_NEAR(filter.q(), 2.0f * (1.0f - std::pow(0.05f, 0.25f)), 1e-6f);  // about 1.054
    EXPECT_NEAR(filter.q(), 1.054f, 1e-3f);
    filter.setCoefficients(1000.0f, 1.0f, 44100.0f);
    EXPECT_EQ(filter.q(), 0.0f);
    EXPECT_NEAR(filter.f(), 2.0f * std::sin(3.14159265f * 1000.0f / (2.0f * 44100.0f)), 1e-6f);
}

TEST(Filter, SelfOscillationStaysBounded) {
    StateVariableFilter filter;
    filter.reset();
    filter.setCoefficients(2000.0f, 1.0f, 44100.0f);
    float peak = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float y = i == 0 ? 1.0f : 0.0f, right = 0.0f;
        filter.process(y, right, FilterType::BandPass);
        ASSERT_TRUE(std::isfinite(y));
        peak = std::fmax(peak, std::fabs(y));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 10.0f);
}

TEST(Filter, LoudInputAtAHighCutoffStaysFinite) {
    // Twice full scale near the top of the range used to run the band-pass
    // integrator away to infinity.
    for (float level : {2.0f, 16.0f, 100.0f}) {
        StateVariableFilter filter;
        filter.reset();
        filter.setCoefficients(16000.0f, 0.5f, 44100.0f);
        for (int i = 0; i < 44100; ++i) {
            float y = level * std::sin(0.3f * i), right = y;
            filter.process(y, right, FilterType::BandPass);
            ASSERT_TRUE(std::isfinite(y) && std::fabs(y) < 10.0f * level) << level << " " << i;
        }
    }
}

// Two passes of the filter written out per channel, the band-pass state
// clipped to +-4 after each: the stereo form must give the same samples bit
// for bit, also where one channel runs into the bound and the other does not.
TEST(Filter, ClippedPassesMatchTheFormulaPerChannel) {
    auto clip = [](float v) { return v > 4.0f ? 4.0f : v < -4.0f ? -4.0f : v; };
    for (FilterType type : {FilterType::LowPass, FilterType::BandPass, FilterType::HighPass}) {
        StateVariableFilter filter;
        filter.reset();
        filter.setCoefficients(12000.0f, 0.9f, 44100.0f);
        const float f = filter.f(), q = filter.q();
        float lp[2] = {0.0f, 0.0f}, bp[2] = {0.0f, 0.0f};
        int32_t clipped = 0;
        for (int32_t i = 0; i < 4000; ++i) {
            const float x[2] = {(i / 40) % 2 ? 6.0f : -6.0f, 0.3f * std::sin(0.05f * i)};
            float y[2] = {x[0], x[1]};
            filter.process(y[0], y[1], type);
            for (int32_t c = 0; c < 2; ++c) {
                const float lp1 = lp[c] + f * bp[c];
                const float hp1 = x[c] - q * bp[c] - lp1;
                const float open1 = bp[c] + f * hp1 - 0.075f * bp[c] * bp[c] * bp[c];
                const float bp1 = clip(open1);
                const float lp2 = lp1 + f * bp1;
                const float hp2 = x[c] - q * bp1 - lp2;
                const float open2 = bp1 + f * hp2 - 0.075f * bp1 * bp1 * bp1;
                const float bp2 = clip(open2);
                clipped += open1 != bp1 || open2 != bp2;
                lp[c] = lp2;
                bp[c] = bp2;
                const float expected = type == FilterType::LowPass    ? 0.5f * (lp1 + lp2)
                                       : type == FilterType::BandPass ? 0.5f * (bp1 + bp2)
                                                                      : 0.5f * (hp1 + hp2);
                ASSERT_EQ(y[c], expected) << "type " << static_cast<int32_t>(type) << ", channel " << c << ", " << i;
            }
        }
        EXPECT_GT(clipped, 10);
    }
}

TEST(Filter, LowPassPassesLowAndStopsHigh) {
    auto gainAt = [](float hz, FilterType type) {
        StateVariableFilter filter;
        filter.reset();
        filter.setCoefficients(1000.0f, 0.05f, 44100.0f);
        float peak = 0.0f;
        for (int i = 0; i < 44100; ++i) {
            float y = std::sin(6.2831853f * hz * i / 44100.0f), right = 0.0f;
            filter.process(y, right, type);
            if (i > 22050) peak = std::fmax(peak, std::fabs(y));
        }
        return peak;
    };
    EXPECT_NEAR(gainAt(50.0f, FilterType::LowPass), 1.0f, 0.05f);
    EXPECT_LT(gainAt(10000.0f, FilterType::LowPass), 0.02f);
    EXPECT_LT(gainAt(50.0f, FilterType::HighPass), 0.02f);
    EXPECT_NEAR(gainAt(10000.0f, FilterType::HighPass), 1.0f, 0.1f);
}

const char* reverbName(ReverbType type) { return type == ReverbType::Spring ? "Spring" : "Plate"; }

struct TapCase {
    ReverbType type;
    int32_t slot;
    int32_t distance;
};

class ReverbTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(ReverbTaps, DistancesAt44100) {
    Reverb reverb;
    ASSERT_TRUE(reverb.allocate(Reverb::maskForRate(44100.0f)));
    reverb.configure(GetParam().type, 0.0f, 44100.0f);
    EXPECT_EQ(reverb.tapDistance(GetParam().slot), GetParam().distance);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReverbTaps,
    ::testing::Values(TapCase{ReverbType::Spring, 0, 2384}, TapCase{ReverbType::Spring, 1, 2384},
                      TapCase{ReverbType::Spring, 2, 2874}, TapCase{ReverbType::Spring, 4, 3466},
                      TapCase{ReverbType::Spring, 6, 75}, TapCase{ReverbType::Spring, 8, 63},
                      TapCase{ReverbType::Spring, 10, 57}, TapCase{ReverbType::Spring, 12, 380},
                      TapCase{ReverbType::Spring, 13, 374}, TapCase{ReverbType::Spring, 14, 310},
                      TapCase{ReverbType::Spring, 15, 315}, TapCase{ReverbType::Plate, 6, 10708},
                      TapCase{ReverbType::Plate, 7, 8959}, TapCase{ReverbType::Plate, 8, 11089},
                      TapCase{ReverbType::Plate, 9, 8433}, TapCase{ReverbType::Plate, 10, 10310},
                      TapCase{ReverbType::Plate, 11, 9840}, TapCase{ReverbType::Plate, 12, 2107},
                      TapCase{ReverbType::Plate, 13, 790}, TapCase{ReverbType::Plate, 14, 1540},
                      TapCase{ReverbType::Plate, 15, 595}),
    [](const auto& info) { return reverbName(info.param.type) + ("_Slot" + numberName(info.param.slot)); });

TEST(Reverb, MaskFollowsTheSampleRate) {
    EXPECT_EQ(Reverb::maskForRate(44100), 0x7FFF);
    EXPECT_EQ(Reverb::maskForRate(96000), 0xFFFF);
    EXPECT_EQ(Reverb::maskForRate(192000), 0x1FFFF);
}

TEST(Reverb, ZeroAmountGivesTheInputAndFullAmountOnlyTheReverb) {
    for (ReverbType type : {ReverbType::Spring, ReverbType::Plate}) {
        Reverb reverb;
        ASSERT_TRUE(reverb.allocate(0x7FFF));
        reverb.clear();
        reverb.configure(type, 0.3f, 44100.0f);
        for (int i = 0; i < 5000; ++i) {
            float l = std::sin(0.05f * i), r = std::cos(0.07f * i);
            const float inL = l, inR = r;
            reverb.process(&l, &r, 1, 0.0f);
            ASSERT_EQ(l, inL);
            ASSERT_EQ(r, inR);
        }
        // With amount 1 a lone impulse is not heard at once: the first
        // output is the band-pass of what the taps held (silence).
        Reverb wet;
        ASSERT_TRUE(wet.allocate(0x7FFF));
        wet.clear();
        wet.configure(type, 0.0f, 44100.0f);
        float l = 1.0f, r = 1.0f;
        wet.process(&l, &r, 1, 1.0f);
        EXPECT_LT(std::fabs(l), 0.5f);
    }
}

TEST(Reverb, SpringEchoArrivesAfterTheFirstTap) {
    Reverb reverb;
    ASSERT_TRUE(reverb.allocate(0x7FFF));
    reverb.clear();
    reverb.configure(ReverbType::Spring, 0.0f, 44100.0f);
    float energyBefore = 0.0f, energyAfter = 0.0f;
    for (int i = 0; i < 8000; ++i) {
        float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
        reverb.process(&l, &r, 1, 1.0f);
        (i < 2384 ? energyBefore : energyAfter) += l * l;
    }
    EXPECT_EQ(energyBefore, 0.0f);
    EXPECT_GT(energyAfter, 1e-6f);
}

// Processing must give exactly what one call per frame gives, however the
// frames are split into blocks: chunked processing inside a block must
// not show at block boundaries, at index wrap-around, or across a change of
// type that keeps the buffers. 4096 Hz is the lowest rate the engine runs
// at, with the shortest taps.
struct BlockCase {
    ReverbType type;
    float sampleRate;
};

class ReverbBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ReverbBlocks, AnySplitIntoBlocksMatchesOneCallPerFrame) {
    const auto [type, rate] = GetParam();
    const int32_t mask = Reverb::maskForRate(rate);
    Reverb perFrame, oneBlock, mixedBlocks;
    for (Reverb* r : {&perFrame, &oneBlock, &mixedBlocks}) {
        ASSERT_TRUE(r->allocate(mask));
        r->clear();
        r->configure(type, 0.2f, rate);
    }
    // Noise, then silence, then a loud stretch; long enough for every index
    // to wrap.
    const int32_t frames = mask + 1 + 6000;
    std::vector<float> left(frames), right(frames);
    uint32_t seed = 1;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    for (int32_t i = 0; i < frames; ++i) {
        const float level = i % 9000 < 3000 ? 0.5f : i % 9000 < 6000 ? 0.0f : 40.0f;
        left[i] = level * noise();
        right[i] = level * noise();
    }
    const ReverbType other = type == ReverbType::Spring ? ReverbType::Plate : ReverbType::Spring;
    const int32_t sizes[] = {0, 1, 7, 64, 512, 3, 0, 129, 511};
    std::vector<float> expectL = left, expectR = right, oneL = left, oneR = right, mixedL = left, mixedR = right;
    for (int32_t half = 0; half < 2; ++half) {
        const int32_t begin = half * frames / 2, end = (half + 1) * frames / 2;
        for (int32_t i = begin; i < end; ++i) perFrame.process(&expectL[i], &expectR[i], 1, 0.7f);
        oneBlock.process(&oneL[begin], &oneR[begin], end - begin, 0.7f);
        for (int32_t i = begin, k = 0; i < end; ++k) {
            const int32_t n = std::min(sizes[k % 9], end - i);
            mixedBlocks.process(&mixedL[i], &mixedR[i], n, 0.7f);
            i += n;
        }
        for (Reverb* r : {&perFrame, &oneBlock, &mixedBlocks}) r->configure(other, 0.6f, rate);
    }
    for (int32_t i = 0; i < frames; ++i) {
        ASSERT_EQ(oneL[i], expectL[i]) << i;
        ASSERT_EQ(oneR[i], expectR[i]) << i;
        ASSERT_EQ(mixedL[i], expectL[i]) << i;
        ASSERT_EQ(mixedR[i], expectR[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReverbBlocks,
    ::testing::Values(BlockCase{ReverbType::Spring, 44100.0f}, BlockCase{ReverbType::Plate, 44100.0f},
                      BlockCase{ReverbType::Spring, 4096.0f}, BlockCase{ReverbType::Plate, 4096.0f},
                      BlockCase{ReverbType::Spring, 192000.0f}, BlockCase{ReverbType::Plate, 192000.0f}),
    [](const auto& info) { return reverbName(info.param.type) + ("_" + numberName(info.param.sampleRate) + "Hz"); });

const SineTable table;

TEST(Lfo, SineStartsAtZeroAndFalls) {
    Lfo lfo;
    lfo.reset(0.0f);
    lfo.tick(LfoWave::Sine, 0.01f, 0.99f, table);
    const float first = lfo.left();
    EXPECT_NEAR(first, 0.0f, 0.01f);
    for (int i = 0; i < 50; ++i) lfo.tick(LfoWave::Sine, 0.01f, 0.99f, table);
    EXPECT_LT(lfo.left(), first - 0.3f);
}

TEST(Lfo, SquareTargetsMinusOneAtPhaseZero) {
    Lfo lfo;
    lfo.reset(0.0f);
    lfo.tick(LfoWave::Square, 0.0f, 0.9f, table);
    EXPECT_NEAR(lfo.left(), -0.1f, 1e-6f);
}

// Skipped ticks must leave every wave where heard ticks leave it: the phases,
// the last output and the state a wave carries (smoothing, hold, generator).
TEST(Lfo, SkippedTicksLeaveTheStateOfHeardOnes) {
    for (LfoWave wave : {LfoWave::Sine, LfoWave::Square, LfoWave::Triangle, LfoWave::Saw, LfoWave::SampleHold})
        for (int32_t n : {1, 7, 256}) {
            Lfo heard, skipped;
            heard.reset(0.7f);
            skipped.reset(0.7f);
            std::vector<float> left(n), right(n);
            for (int32_t round = 0; round < 3; ++round) {
                heard.run(wave, 0.37f, 0.9f, table, left.data(), right.data(), n);
                skipped.skip(wave, 0.37f, 0.9f, table, n);
            }
            SCOPED_TRACE(testing::Message() << "wave " << static_cast<int32_t>(wave) << ", n " << n);
            for (int32_t after = 0; after < 2; ++after) {
                EXPECT_EQ(skipped.leftPhase(), heard.leftPhase());
                EXPECT_EQ(skipped.rightPhase(), heard.rightPhase());
                EXPECT_EQ(skipped.mainPhase(), heard.mainPhase());
                EXPECT_EQ(skipped.left(), heard.left());
                EXPECT_EQ(skipped.right(), heard.right());
                heard.tick(wave, 0.37f, 0.9f, table);
                skipped.tick(wave, 0.37f, 0.9f, table);
            }
        }
}

TEST(Lfo, OffsetSpreadsThePhasesAroundTheMainPhase) {
    Lfo lfo;
    lfo.reset(kHalfPi);
    EXPECT_FLOAT_EQ(lfo.rightPhase() - lfo.leftPhase(), kPi);
    for (int i = 0; i < 10; ++i) lfo.tick(LfoWave::Triangle, 0.5f, 0.0f, table);
    lfo.spread(0.0f);
    EXPECT_EQ(lfo.leftPhase(), lfo.mainPhase());
    EXPECT_EQ(lfo.rightPhase(), lfo.mainPhase());
}

TEST(SampleAndHold, EqualPhasesGiveTheSameValueOnBothSides) {
    Lfo lfo;
    lfo.reset(0.0f);
    for (int i = 0; i < 1000; ++i) {
        lfo.tick(LfoWave::SampleHold, 0.01f, 0.0f, table);
        ASSERT_EQ(lfo.left(), lfo.right());
    }
    Lfo spread;
    spread.reset(kHalfPi);
    int differ = 0;
    for (int i = 0; i < 1000; ++i) {
        spread.tick(LfoWave::SampleHold, 0.01f, 0.0f, table);
        differ += spread.left() != spread.right();
    }
    EXPECT_GT(differ, 0);
}

TEST(SampleAndHold, GridRestartCountdown) {
    // 7.5 quarters with numerator index 1: next grid point 8.
    EXPECT_EQ(sampleHoldCountdown(7.5, 1, 120.0f, 44100), 11025);
    EXPECT_EQ(sampleHoldCountdown(7.5, 0, 120.0f, 44100), -1);
    EXPECT_EQ(sampleHoldCountdown(8.0, 1, 120.0f, 44100), 4 * 22050);
}

TEST(SampleAndHold, ArmedRestartDrawsOnTheCountdownsLastSample) {
    Lfo lfo;
    lfo.reset(0.0f);
    const float increment = 1e-6f;  // no free-running draw within the test
    lfo.tick(LfoWave::SampleHold, increment, 0.0f, table);
    const float held = lfo.left();
    lfo.armRestart(11025);
    for (int i = 1; i < 11025; ++i) {
        lfo.tick(LfoWave::SampleHold, increment, 0.0f, table);
        ASSERT_EQ(lfo.left(), held) << i;
    }
    lfo.tick(LfoWave::SampleHold, increment, 0.0f, table);
    EXPECT_NE(lfo.left(), held);
}

}  // namespace
}  // namespace corvane::test
