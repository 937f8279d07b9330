// corvane-dx-render run as a program: CorvaneDX's media parameters, state
// stream and its engine behind the core, as the filter drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "tests/tools/TestFiles.h"
#include "tools/Wav.h"

namespace corvane::render::test {
namespace {

CommandResult dxTool(std::vector<std::string> args) {
    args.insert(args.begin(), CORVANE_DX_RENDER_PATH);
    return runCommand(args);
}

// A decaying tone, as float; stereo with a different tone on the right.
std::string writeInput(const TempFolder& folder, uint16_t channels, uint32_t rate = 44100, int frames = 44100) {
    std::vector<double> samples;
    for (int i = 0; i < frames; ++i) {
        const double decay = std::exp(-i / 6000.0);
        samples.push_back(0.6 * decay * std::sin(i * 0.05));
        if (channels == 2) samples.push_back(0.5 * decay * std::sin(i * 0.031 + 1.0));
    }
    const std::string path = folder.path("in.wav");
    writeBytes(path, riffWave({{"fmt ", fmtBody(3, channels, rate, 32)}, {"data", floatSamples(samples, 32)}}));
    return path;
}

StereoAudio readOrFail(const std::string& path) {
    StereoAudio audio;
    std::string error;
    EXPECT_TRUE(readWav(path, audio, error)) << error;
    return audio;
}

double largestDifference(const StereoAudio& a, const StereoAudio& b) {
    EXPECT_EQ(a.frames(), b.frames());
    double largest = 0.0;
    for (uint64_t i = 0; i < std::min(a.frames(), b.frames()); ++i)
        largest = std::max({largest, std::fabs(double(a.left[i]) - b.left[i]), std::fabs(double(a.right[i]) - b.right[i])});
    return largest;
}

struct DxCliError {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

class DxCliCommandLineError : public testing::TestWithParam<DxCliError> {};

TEST_P(DxCliCommandLineError, ExitsWithStatus2AndWritesNothing) {
    TempFolder folder;
    const std::string input = writeInput(folder, 2, 44100, 100);
    writeBytes(folder.path("cut.bin"), Bytes(100, '0'));
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "CUT") arg = folder.path("cut.bin");
    args.insert(args.end(), {input, folder.path("out.wav")});
    const CommandResult r = dxTool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("corvane-dx-render: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"cut.bin", "in.wav"}));
}

INSTANTIATE_TEST_SUITE_P(
    DxCli, DxCliCommandLineError,
    testing::Values(
        DxCliError{"UnknownOption", {"--tail", "1"}, "unknown option --tail"},
        DxCliError{"UnknownParameter", {"--set", "Main Mx=1"}, "no parameter 'Main Mx'"},
        DxCliError{"IndexPastTheMeters", {"--set", "52=1"}, "no parameter '52'"},
        DxCliError{"ValueNotANumber", {"--set", "Main Mix=half"}, "'half' is not a number"},
        DxCliError{"UnknownCurve", {"--envelope", "Main Mix=0:100:0:1:cubic"}, "'cubic' is not a curve"},
        DxCliError{"SegmentBackwards", {"--envelope", "Main Mix=100:0:0:1:linear"}, "ends before it starts"},
        DxCliError{"SegmentShort", {"--envelope", "Main Mix=0:100:0:1"}, "is not P=START_MS:END_MS:FROM:TO:CURVE"},
        DxCliError{"EnvelopeOnAMeter", {"--envelope", "50=0:100:0:1:linear"}, "--envelope 50 refused (0x80070057)"},
        DxCliError{"NoFramesAtAll", {"--sample-frames", "0,0"}, "'0,0' is not a list of frame counts"},
        DxCliError{"ProgramNumber", {"--program", "61"}, "no program '61'"},
        DxCliError{"ProgramName", {"--program", "Spring Echo"}, "no program 'Spring Echo'"},
        DxCliError{"MissingState", {"--state-in", "/nonexistent/state.bin"}, "cannot read"},
        DxCliError{"CutState", {"--state-in", "CUT"}, "not a CorvaneDX state"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DxCli, OutputKeepsTheInputsChannelsRateAndLength) {
    for (const uint16_t channels : {1, 2}) {
        for (const uint32_t rate : {44100u, 96000u}) {
            TempFolder folder;
            const std::string input = writeInput(folder, channels, rate, 5000);
            ASSERT_EQ(dxTool({"--set", "DlyL Fb=0.5", input, folder.path("out.wav")}).status, 0);
            const StereoAudio out = readOrFail(folder.path("out.wav"));
            EXPECT_EQ(out.channels, channels);
            EXPECT_EQ(out.sampleRate, rate);
            EXPECT_EQ(out.frames(), 5000u);
        }
    }
}

// Without envelopes every media sample is one run, and runs of steady
// values must join without a seam, the reverb's included.
TEST(DxCli, SteadyValuesRenderTheSameInAnySampleSizes) {
    TempFolder folder;
    const std::string input = writeInput(folder, 2);
    const std::vector<std::string> job = {"--set", "Rvb On=1", "--set", "Rvb Amt=0.8", "--set", "Flt On=1",
                                          "--set", "DlyL Fb=0.6"};
    // The first 64 frames alike in both: the smoothed values ramp to their
    // targets over the first run.
    std::vector<std::string> whole = job, split = job;
    whole.insert(whole.end(), {"--sample-frames", "64,44036", input, folder.path("whole.wav")});
    split.insert(split.end(), {"--sample-frames", "64,0,7,1000,333", input, folder.path("split.wav")});
    ASSERT_EQ(dxTool(whole).status, 0);
    ASSERT_EQ(dxTool(split).status, 0);
    EXPECT_LT(largestDifference(readOrFail(folder.path("whole.wav")), readOrFail(folder.path("split.wav"))), 1e-6);
}

struct BypassCase {
    const char* name;
    uint32_t rate;
    std::vector<std::string> envelopes;
    int64_t first;  // the bypassed frames: [first, end)
    int64_t end;
};

void PrintTo(const BypassCase& c, std::ostream* out) { *out << c.name; }

class DxCliBypass : public testing::TestWithParam<BypassCase> {};

// With the mix all wet, a frame comes out as it went in exactly when it is
// bypassed. A run ends at a change point and has the values there, or at
// the end of its media sample (4096 frames here) with the values of the
// last point before it. A segment's start is placed on the frames of the
// stream's rate, which the filter knows before the envelopes arrive.
TEST_P(DxCliBypass, TheBypassedFramesFollowTheRunsAtTheStreamsRate) {
    const BypassCase& c = GetParam();
    TempFolder folder;
    const std::string input = writeInput(folder, 2, c.rate);
    std::vector<std::string> args = {"--set", "Main Mix=1", "--set", "DlyL Time=0.01", "--sample-frames", "4096"};
    for (const std::string& envelope : c.envelopes) args.insert(args.end(), {"--envelope", envelope});
    args.insert(args.end(), {input, folder.path("out.wav")});
    ASSERT_EQ(dxTool(args).status, 0);
    const StereoAudio in = readOrFail(input);
    const StereoAudio out = readOrFail(folder.path("out.wav"));
    ASSERT_EQ(out.frames(), in.frames());
    std::vector<std::pair<int64_t, int64_t>> bypassed;
    for (uint64_t i = 0; i < out.frames(); ++i) {
        if (out.left[i] != in.left[i] || out.right[i] != in.right[i]) continue;
        const auto frame = static_cast<int64_t>(i);
        if (bypassed.empty() || bypassed.back().second != frame) bypassed.push_back({frame, frame});
        ++bypassed.back().second;
    }
    EXPECT_EQ(bypassed, (std::vector<std::pair<int64_t, int64_t>>{{c.first, c.end}}));
}

// The change points lie every 20 ms (882, 960 and 1920 frames) and at the
// segments' ends. A jump at 31.6 ms starts on frame 1516 at 48 kHz and
// 3033 at 96 kHz. Placed on a frame of 44.1 kHz instead (31.5873 ms), its
// start would lie between the stream's frames, the point at its start would
// find it still ahead, and the bypass would begin only at 1516 and 3032.
INSTANTIATE_TEST_SUITE_P(
    DxCli, DxCliBypass,
    testing::Values(
        // Off from 500 ms (frame 22050, a point): the run that ends there is off.
        BypassCase{"TwoJumpsMeetingOnAPoint", 44100,
                   {"Main Bypass=0:500:1:1:jump", "Main Bypass=500:1000:0:0:jump"}, 0, 21168},
        BypassCase{"JumpFrom50To100MsAt44kHz", 44100, {"Main Bypass=50:100:1:0:jump"}, 1764, 4410},
        BypassCase{"JumpAt31Point6MsAt48kHz", 48000, {"Main Bypass=31.6:40:1:0:jump"}, 960, 1920},
        BypassCase{"JumpAt31Point6MsAt96kHz", 96000, {"Main Bypass=31.6:40:1:0:jump"}, 1920, 4096}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DxCli, AProgramByNumberOrByNameIsTheSameProgram) {
    TempFolder folder;
    const std::string input = writeInput(folder, 2, 44100, 8000);
    ASSERT_EQ(dxTool({"--program", "12", input, folder.path("number.wav")}).status, 0);
    // The program list names program 12 without the factory table's trailing blank.
    for (const char* name : {"[12] 3 16 Feedback", "3 16 Feedback"}) {
        ASSERT_EQ(dxTool({"--program", name, input, folder.path("name.wav")}).status, 0) << name;
        EXPECT_EQ(largestDifference(readOrFail(folder.path("number.wav")), readOrFail(folder.path("name.wav"))), 0.0)
            << name;
    }
    ASSERT_EQ(dxTool({"--program", "0", input, folder.path("default.wav")}).status, 0);
    EXPECT_GT(largestDifference(readOrFail(folder.path("number.wav")), readOrFail(folder.path("default.wav"))), 0.01);
}

TEST(DxCli, ASavedStateRestoresTheJob) {
    TempFolder folder;
    const std::string input = writeInput(folder, 2, 44100, 20000);
    // With the link off the right line keeps its own values through the stream.
    ASSERT_EQ(dxTool({"--program", "[55] Overload", "--set", "Dly Link=0", "--set",
                      "DlyR Time=0.7", "--set", "Mod LfoWave=3", "--state-out", folder.path("state.bin"), input,
                      folder.path("first.wav")})
                  .status,
              0);
    const Bytes state = readBytes(folder.path("state.bin"));
    ASSERT_EQ(state.size(), 444u);
    EXPECT_EQ(std::memcmp(state.data(), u"00000000000 ", 24), 0);
    ASSERT_EQ(dxTool({"--state-in", folder.path("state.bin"), input, folder.path("again.wav")}).status, 0);
    EXPECT_EQ(largestDifference(readOrFail(folder.path("first.wav")), readOrFail(folder.path("again.wav"))), 0.0);
}

}  // namespace
}  // namespace corvane::render::test
