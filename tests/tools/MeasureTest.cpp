// The figures the bank is voiced by: closed-form cases, and the same
// signals measured by sox and ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/measure/Analysis.h"
#include "tools/measure/Signals.h"
#include "tests/tools/TestFiles.h"
#include "tools/Wav.h"

namespace corvane::measure {
namespace {

using render::test::runCommand;
using render::test::TempFolder;

struct LevelCase {
    const char* signal;
    StereoAudio audio;
    double rmsDb, peakDb, loudness;  // loudness NAN where it has no closed form
};

// A 1 kHz tone passes the K-weighting at +0.69 dB, which the -0.691 of the
// loudness formula undoes: on both sides it reads 3.01 above its RMS.
const LevelCase kLevelCases[] = {
    {"sine -12 dBFS", sine(1000.0, -12.0, 2.0, 0.0), -12.0, -12.0 + 3.0103, -12.0 + 3.0103},
    {"noise -20 dBFS", noiseBurst(-20.0, 2.0, 0.0), -20.0, NAN, NAN},
    {"drum loop peaking at -3 dBFS", drumLoop(4.0, 0.0, -3.0), NAN, -3.0, NAN},
};

TEST(Measures, LevelsMatchTheirClosedForms) {
    for (const LevelCase& c : kLevelCases) {
        const uint64_t end = c.audio.frames();
        if (!std::isnan(c.rmsDb)) {
            EXPECT_NEAR(rmsDb(c.audio, 0, end), c.rmsDb, 0.05) << c.signal;
        }
        if (!std::isnan(c.peakDb)) {
            EXPECT_NEAR(peakDb(c.audio), c.peakDb, 0.01) << c.signal;
        }
        if (!std::isnan(c.loudness)) {
            EXPECT_NEAR(integratedLoudness(c.audio, 0, end), c.loudness, 0.05) << c.signal;
        }
        EXPECT_EQ(samplesBeyondFullScale(c.audio), 0u) << c.signal;
    }
}

double numberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.rfind(label);
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + label.size(), nullptr);
}

TEST(Measures, LevelsAgreeWithSoxAndLoudnessWithFfmpeg) {
    if (runCommand({"sox", "--version"}).status != 0 || runCommand({"ffmpeg", "-version"}).status != 0)
        GTEST_SKIP() << "sox or ffmpeg is not installed";
    const TempFolder folder;
    for (const LevelCase& c : kLevelCases) {
        const std::string wav = folder.path("signal.wav");
        std::FILE* file = std::fopen(wav.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        render::WavWriter writer;
        ASSERT_TRUE(writer.begin(file, kRate, render::SampleFormat::Float32, c.audio.frames()));
        ASSERT_TRUE(writer.write(c.audio.left.data(), c.audio.right.data(), static_cast<int32_t>(c.audio.frames())));
        ASSERT_TRUE(writer.finish());
        std::fclose(file);

        const std::string stats = runCommand({"sox", wav, "-n", "stats"}).err;
        const uint64_t end = c.audio.frames();
        EXPECT_NEAR(rmsDb(c.audio, 0, end), numberAfter(stats, "RMS lev dB"), 0.01) << c.signal << "\n" << stats;
        EXPECT_NEAR(peakDb(c.audio), numberAfter(stats, "Pk lev dB"), 0.01) << c.signal << "\n" << stats;

        const std::string ebur128 =
            runCommand({"ffmpeg", "-nostats", "-hide_banner", "-i", wav, "-af", "ebur128", "-f", "null", "-"}).err;
        EXPECT_NEAR(integratedLoudness(c.audio, 0, end), numberAfter(ebur128, "I:"), 0.15) << c.signal;
    }
}

StereoAudio silence(double seconds) { return click(0.0f, 0.0f, seconds); }

TEST(Measures, SideCorrelationOfSameUnrelatedAndOppositeSides) {
    const StereoAudio noise = noiseBurst(-20.0, 1.0, 0.0);
    StereoAudio unrelated = noise, opposite = noise;
    for (uint64_t i = 0; i < noise.frames(); ++i) {
        unrelated.right[i] = noise.left[(i + 4410) % noise.frames()];
        opposite.right[i] = -noise.left[i];
    }
    const uint64_t end = noise.frames();
    EXPECT_NEAR(sideCorrelation(noise, 0, end), 1.0, 1e-9);
    EXPECT_NEAR(sideCorrelation(unrelated, 0, end), 0.0, 0.03);
    EXPECT_NEAR(sideCorrelation(opposite, 0, end), -1.0, 1e-9);
    EXPECT_EQ(sideCorrelation(silence(1.0), 0, 44100), 1.0);
}

// The dry burst and a dull, quieter copy 300 ms later, as a delay with a
// low-pass in its feedback path gives them.
TEST(Measures, StrongestLagFindsADullEchoBesideTheDrySignal) {
    const StereoAudio burst = noiseBurst(-20.0, 0.5, 1.0);
    StereoAudio output = burst;
    const uint64_t lag = framesOf(0.3);
    double smooth = 0.0;
    for (uint64_t i = 0; i + lag < output.frames(); ++i) {
        smooth += 0.05 * (burst.left[i] - smooth);  // a one-pole low-pass near 360 Hz
        output.left[i + lag] += static_cast<float>(0.2 * smooth);
        output.right[i + lag] += static_cast<float>(0.2 * smooth);
    }
    const std::vector<float> source(burst.left.begin(), burst.left.begin() + static_cast<ptrdiff_t>(framesOf(0.5)));
    EXPECT_EQ(strongestLag(source, output, framesOf(0.002)), lag);
}

// The tone ends 10 ms into a window; the engine's alternating anti-denormal
// term follows it.
TEST(Measures, ToneFiguresIgnoreTheAntiDenormalTerm) {
    StereoAudio tone = sine(1000.0, -12.0, 1.01, 0.99);
    for (uint64_t i = framesOf(1.01); i < tone.frames(); ++i) tone.left[i] = tone.right[i] = i % 2 ? 1e-8f : -1e-8f;
    const std::vector<double> hz = windowFrequencies(tone, 0, tone.frames(), framesOf(0.05), 20.0);
    ASSERT_EQ(hz.size(), 20u);
    for (double f : hz) EXPECT_NEAR(f, 1000.0, 0.1);
    EXPECT_NEAR(centroidHz(tone, 0, framesOf(1.0)), 1000.0, 15.0);
    EXPECT_EQ(firstStrongSample(tone.left, framesOf(1.01), -70.0), -1);
}

struct ToolCase {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* printed;  // on standard output, or on standard error for a refusal
};

// Program 1 echoes a quarter note on both lines: 500 ms at 120 BPM.
const ToolCase kToolCases[] = {
    {"one program", {"1"}, 0, "| 1 | 1 4 Feedback | "},
    {"its echo times", {"1"}, 0, "| 500.0, 500.0 |"},
    {"a range", {"18-19"}, 0, "| 19 | 1 8 Bounce | "},
    {"program 0, which is no factory program", {"0"}, 2, "bad argument '0'"},
    {"a range backwards", {"5-3"}, 2, "bad argument '5-3'"},
    {"a number with letters", {"1x"}, 2, "bad argument '1x'"},
    {"a plug-in that is not there", {"--plugin", "/nonexistent/Corvane.so", "1"}, 1, "cannot load"},
};

TEST(MeasurePrograms, PrintsFiguresAndRefusesBadArguments) {
    for (const ToolCase& c : kToolCases) {
        std::vector<std::string> command{MEASURE_PROGRAMS_PATH};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const render::test::CommandResult result = runCommand(command);
        EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
        const std::string& text = c.status == 0 ? result.out : result.err;
        EXPECT_NE(text.find(c.printed), std::string::npos) << c.what << "\n" << text;
        if (c.status != 0) {
            EXPECT_TRUE(result.out.empty()) << c.what;
        }
    }
}

}  // namespace
}  // namespace corvane::measure
