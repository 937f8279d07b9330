#include "tools/Render.h"

#include <gtest/gtest.h>

#include "tests/tools/RecordingEffect.h"

namespace corvane::render::test {
namespace {

using Calls = std::vector<std::string>;

// Left i + 1, right -(i + 1): every frame tells where it came from.
StereoAudio numberedInput(uint32_t rate, size_t frames) {
    StereoAudio audio;
    audio.sampleRate = rate;
    for (size_t i = 0; i < frames; ++i) {
        audio.left.push_back(static_cast<float>(i + 1));
        audio.right.push_back(-static_cast<float>(i + 1));
    }
    return audio;
}

bool buildJob(const std::vector<std::string>& args, const RenderEffect& effect, const StereoAudio& input,
              RenderJob& job, std::string& error) {
    std::vector<const char*> argv{"corvane-render"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back("in.wav");
    argv.push_back("out.wav");
    RenderOptions options;
    return parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error) &&
           buildRenderJob(options, effect, input.sampleRate, input.frames(), job, error);
}

struct Rendered {
    Calls calls;
    StereoAudio output;
};

Rendered render(const std::vector<std::string>& args, const StereoAudio& input) {
    RecordingEffect effect;
    RenderJob job;
    std::string error;
    Rendered rendered;
    EXPECT_TRUE(buildJob(args, effect, input, job, error)) << error;
    setUpEffect(effect, job);
    EXPECT_TRUE(renderBlocks(effect, job, input, [&](const float* left, const float* right, int32_t frames) {
        rendered.output.left.insert(rendered.output.left.end(), left, left + frames);
        rendered.output.right.insert(rendered.output.right.end(), right, right + frames);
        return true;
    }));
    rendered.calls = effect.calls;
    return rendered;
}

TEST(Render, SetsUpTheEffectAsAHostDoes) {
    const Rendered r = render({"--rate", "48000", "--latency", "256", "--set", "Main Mix=1", "--set", "3=0.25",
                               "--tempo", "120", "--ppq", "4", "--block", "400"},
                              numberedInput(44100, 1000));
    // 120 BPM at 48000 Hz: 400 frames are 1/60 of a quarter note.
    EXPECT_EQ(r.calls, (Calls{"processing 48000 400", "program 0", "set 2 1", "set 3 0.25",
                              "resume 256 tempo 120 ppq 4", "block 400 tempo 120 ppq 4",
                              "block 400 tempo 120 ppq 4.01667", "block 200 tempo 120 ppq 4.03333", "suspend"}));
    EXPECT_EQ(r.output.left, numberedInput(44100, 1000).left);
}

TEST(Render, ChangesSplitTheBlockPatternAtTheirFrame) {
    const StereoAudio input = numberedInput(44100, 1000);
    const Rendered r = render({"--blocks", "0,7,512", "--at", "600:Main Mix=1", "--at", "10:2=0", "--at", "10:3=1",
                               "--tempo", "60", "--ppq", "0", "--rate", "1000"},
                              input);
    // At 60 BPM and 1000 Hz a quarter note lasts 1000 frames.
    EXPECT_EQ(r.calls, (Calls{"processing 1000 512", "program 0", "resume 1024 tempo 60 ppq 0",
                              "block 0 tempo 60 ppq 0", "block 7 tempo 60 ppq 0", "block 3 tempo 60 ppq 0.007",
                              "set 2 0", "set 3 1", "block 509 tempo 60 ppq 0.01", "block 0 tempo 60 ppq 0.519",
                              "block 7 tempo 60 ppq 0.519", "block 74 tempo 60 ppq 0.526", "set 2 1",
                              "block 400 tempo 60 ppq 0.6", "suspend"}));
    ASSERT_EQ(r.output.frames(), 1000u);
    EXPECT_EQ(r.output.left[9], 0.5f * input.left[9]);  // the default Main Mix
    EXPECT_EQ(r.output.left[10], 0.0f);
    EXPECT_EQ(r.output.right[599], 0.0f);
    EXPECT_EQ(r.output.right[600], input.right[600]);
}

// Control changes split blocks as parameter changes do; at one frame the
// parameter changes come first, then the control changes as one list.
TEST(Render, ControlChangesSplitTheBlockAndGoAsOneListPerFrame) {
    const StereoAudio input = numberedInput(44100, 300);
    const Rendered r = render({"--block", "128", "--midi", "200:2=127", "--midi", "50:2=0", "--at", "50:2=1",
                               "--midi", "50:64=5", "--midi", "0:3=1"},
                              input);
    EXPECT_EQ(r.calls, (Calls{"processing 44100 128", "program 0", "resume 1024", "cc 3=1", "block 50", "set 2 1",
                              "cc 2=0 64=5", "block 78", "block 72", "cc 2=127", "block 56", "block 44",
                              "suspend"}));
    EXPECT_EQ(r.output.left[49], 0.5f * input.left[49]);
    EXPECT_EQ(r.output.left[50], 0.0f);
    EXPECT_EQ(r.output.left[199], 0.0f);
    EXPECT_EQ(r.output.left[200], input.left[200]);
}

TEST(Render, TailFeedsSilenceAfterTheInput) {
    const Rendered r = render({"--tail", "0.05", "--block", "64", "--set", "Main Mix=1"}, numberedInput(1000, 100));
    ASSERT_EQ(r.output.frames(), 150u);
    EXPECT_EQ(r.output.left[99], 100.0f);
    for (size_t i = 100; i < 150; ++i) ASSERT_EQ(r.output.left[i], 0.0f) << i;
}

TEST(Render, AddingStartsFromZeroedOutputs) {
    const StereoAudio input = numberedInput(44100, 300);
    const Rendered replacing = render({"--blocks", "64,0,100"}, input);
    const Rendered adding = render({"--blocks", "64,0,100", "--add"}, input);
    EXPECT_EQ(adding.output.left, replacing.output.left);
    EXPECT_EQ(adding.output.right, replacing.output.right);
    EXPECT_EQ(adding.calls.end()[-2], "add 72");
}

TEST(Render, EmptyInputResumesAndRendersNothing) {
    const Rendered r = render({}, numberedInput(44100, 0));
    EXPECT_EQ(r.calls, (Calls{"processing 44100 512", "program 0", "resume 1024", "suspend"}));
    EXPECT_EQ(r.output.frames(), 0u);
}

struct JobError {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

class RenderJobError : public testing::TestWithParam<JobError> {};

TEST_P(RenderJobError, IsRefusedBeforeRendering) {
    RecordingEffect effect;
    RenderJob job;
    std::string error;
    EXPECT_FALSE(buildJob(GetParam().args, effect, numberedInput(44100, 1000), job, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderJobError,
    testing::Values(JobError{"NameMatchesExactly", {"--set", "main mix=1"}, "unknown parameter name 'main mix'"},
                    JobError{"IndexPastTheTable", {"--set", "50=1"}, "no parameter 50 (0..49)"},
                    JobError{"UnknownAtParameter", {"--at", "5:Mix=1"}, "unknown parameter name 'Mix'"},
                    JobError{"ProgramNumber", {"--program", "2"}, "no program 2 (0..1)"},
                    JobError{"ProgramName", {"--program", "Dark"}, "unknown program name 'Dark'"},
                    JobError{"ChangePastTheEnd", {"--at", "1000:2=1"}, "--at frame 1000 is past the end"},
                    JobError{"ControlChangePastTheEnd", {"--midi", "1000:2=1"}, "--midi frame 1000 is past the end"},
                    JobError{"TailTooLong", {"--tail", "1e6"}, "larger than a WAV file can be"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Render, ResolvesProgramsAndParametersByNumberOrName) {
    RecordingEffect effect;
    int32_t found = -1;
    std::string error;
    EXPECT_TRUE(resolveProgram(effect, "Bright", found, error));
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(resolveParameter(effect, "Dly Link", found, error));
    EXPECT_EQ(found, 49);
    EXPECT_TRUE(resolveParameter(effect, "37", found, error));
    EXPECT_EQ(found, 37);
}

}  // namespace
}  // namespace corvane::render::test
