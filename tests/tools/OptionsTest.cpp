#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

namespace corvane::render::test {
namespace {

bool parse(std::vector<std::string> args, RenderOptions& options, std::string& error) {
    args.insert(args.begin(), "corvane-render");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return parseRenderOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(Options, ReadsEveryOption) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--rate", "48000", "--blocks", "0,7,512", "--latency", "0", "--tempo", "92.5", "--ppq",
                       "-1.5", "--program", "Default", "--set", "Main Mix=1", "--set", "2=0.25", "--at",
                       "44100:DlyL Time=0.5", "--midi", "300:127=0", "--midi", "12:20=127", "--plugin",
                       "fx/Other.so", "--add", "--tail", "2.5", "--format", "s24", "--list-params",
                       "--list-programs", "in.wav", "out.wav"},
                      o, error))
        << error;
    EXPECT_EQ(o.sampleRate, 48000.0);
    EXPECT_EQ(o.blockPattern, (std::vector<int32_t>{0, 7, 512}));
    EXPECT_EQ(o.latency, 0);
    EXPECT_EQ(o.tempoBpm, 92.5);
    EXPECT_EQ(o.positionQuarters, -1.5);
    EXPECT_EQ(o.program, "Default");
    ASSERT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.settings[0].parameter, "Main Mix");
    EXPECT_EQ(o.settings[0].value, 1.0f);
    EXPECT_EQ(o.settings[1].parameter, "2");
    ASSERT_EQ(o.changes.size(), 1u);
    EXPECT_EQ(o.changes[0].frame, 44100u);
    EXPECT_EQ(o.changes[0].setting.parameter, "DlyL Time");
    EXPECT_EQ(o.changes[0].setting.value, 0.5f);
    ASSERT_EQ(o.controlChanges.size(), 2u);
    EXPECT_EQ(o.controlChanges[0].frame, 300u);
    EXPECT_EQ(o.controlChanges[0].change.controller, 127);
    EXPECT_EQ(o.controlChanges[0].change.value, 0);
    EXPECT_EQ(o.controlChanges[1].frame, 12u);
    EXPECT_EQ(o.controlChanges[1].change.controller, 20);
    EXPECT_EQ(o.controlChanges[1].change.value, 127);
    EXPECT_EQ(o.pluginPath, "fx/Other.so");
    EXPECT_TRUE(o.adding);
    EXPECT_EQ(o.tailSeconds, 2.5);
    EXPECT_EQ(o.format, SampleFormat::Int24);
    EXPECT_TRUE(o.listParams);
    EXPECT_TRUE(o.listPrograms);
    EXPECT_EQ(o.inputPath, "in.wav");
    EXPECT_EQ(o.outputPath, "out.wav");
}

TEST(Options, DefaultsAndFileForms) {
    RenderOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--demo", "--", "-odd name.wav"}, o, error)) << error;
    EXPECT_TRUE(o.demo);
    EXPECT_EQ(o.inputPath, "");
    EXPECT_EQ(o.outputPath, "-odd name.wav");
    EXPECT_EQ(o.blockPattern, (std::vector<int32_t>{512}));
    EXPECT_EQ(o.latency, 1024);
    EXPECT_EQ(o.program, "0");
    EXPECT_EQ(o.pluginPath, "");
    EXPECT_FALSE(o.sampleRate || o.tempoBpm || o.positionQuarters);
    EXPECT_EQ(o.format, SampleFormat::Float32);

    for (const char* list : {"--list-params", "--list-programs"}) {
        RenderOptions listOnly;
        ASSERT_TRUE(parse({"--set", "0=1", list}, listOnly, error)) << error;
        EXPECT_FALSE(listOnly.renders());
    }

    RenderOptions largest;
    ASSERT_TRUE(parse({"--block", "1048576", "-", "-"}, largest, error)) << error;
    EXPECT_EQ(largest.blockPattern, (std::vector<int32_t>{1048576}));
    EXPECT_EQ(largest.inputPath, "-");
    EXPECT_EQ(largest.outputPath, "-");

    RenderOptions help;
    ASSERT_TRUE(parse({"--block", "5", "--help", "--bogus"}, help, error));
    EXPECT_TRUE(help.help);
}

struct BadLine {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

class OptionsError : public testing::TestWithParam<BadLine> {};

TEST_P(OptionsError, NamesTheProblem) {
    RenderOptions o;
    std::string error;
    EXPECT_FALSE(parse(GetParam().args, o, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

const std::vector<BadLine> kBadLines = {
    {"BlockZero", {"--block", "0", "a", "b"}, "--block: '0' is not a block size"},
    {"BlockNegative", {"--block", "-5", "a", "b"}, "--block: '-5'"},
    {"BlockNotANumber", {"--block", "12x", "a", "b"}, "--block: '12x'"},
    {"BlockTooLarge", {"--block", "3000000000", "a", "b"}, "--block: '3000000000'"},
    {"BlockAboveTheLimit", {"--block", "1048577", "a", "b"}, "--block: '1048577' is not a block size of 1 to 1048576"},
    {"BlocksAboveTheLimit", {"--blocks", "7,1048577", "a", "b"}, "--blocks: '7,1048577'"},
    {"ListParamsOnStandardOutput", {"--list-params", "a", "-"}, "--list-params cannot share standard output"},
    {"ListProgramsOnStandardOutput", {"--list-programs", "--demo", "-"}, "--list-programs cannot share"},
    {"BlocksAllZero", {"--blocks", "0,0", "a", "b"}, "--blocks: '0,0'"},
    {"BlocksEmptyItem", {"--blocks", "1,,2", "a", "b"}, "--blocks: '1,,2'"},
    {"BlocksNegative", {"--blocks", "7,-1", "a", "b"}, "--blocks: '7,-1'"},
    {"LatencyNegative", {"--latency", "-1", "a", "b"}, "--latency: '-1'"},
    {"RateZero", {"--rate", "0", "a", "b"}, "--rate: '0'"},
    {"RateWord", {"--rate", "fast", "a", "b"}, "--rate: 'fast'"},
    {"TempoNan", {"--tempo", "nan", "a", "b"}, "--tempo: 'nan'"},
    {"PpqInfinite", {"--tempo", "120", "--ppq", "inf", "a", "b"}, "--ppq: 'inf'"},
    {"PpqWithoutTempo", {"--ppq", "0", "a", "b"}, "--ppq needs --tempo"},
    {"TailNegative", {"--tail", "-1", "a", "b"}, "--tail: '-1'"},
    {"FormatUnknown", {"--format", "u8", "a", "b"}, "--format: 'u8'"},
    {"SetWithoutValue", {"--set", "Main Mix", "a", "b"}, "--set: 'Main Mix' is not P=V"},
    {"SetWithoutName", {"--set", "=1", "a", "b"}, "--set: '=1' is not P=V"},
    {"SetValueNotANumber", {"--set", "2=loud", "a", "b"}, "--set: 'loud' is not a number"},
    {"SetValueBeyondFloat", {"--set", "2=1e39", "a", "b"}, "--set: '1e39' is not a number"},
    {"AtWithoutFrame", {"--at", "2=1", "a", "b"}, "--at: '2=1' is not FRAME:P=V"},
    {"AtNegativeFrame", {"--at", "-3:2=1", "a", "b"}, "--at: '-3:2=1'"},
    {"AtValueNotANumber", {"--at", "3:2=x", "a", "b"}, "--at: 'x' is not a number"},
    {"UnknownOption", {"--frobnicate", "a", "b"}, "unknown option '--frobnicate'"},
    {"MissingValue", {"a", "b", "--rate"}, "--rate needs a value"},
    {"OneFile", {"in.wav"}, "expected IN.wav and OUT.wav"},
    {"ThreeFiles", {"a", "b", "c"}, "expected IN.wav and OUT.wav"},
    {"DemoWithoutOutput", {"--demo"}, "--demo takes one file"},
    {"DemoWithTwoFiles", {"--demo", "a", "b"}, "--demo takes one file"},
    {"AtWithoutRender", {"--list-params", "--at", "5:2=1"}, "--at needs a render"},
    {"MidiWithoutRender", {"--list-programs", "--midi", "5:2=1"}, "--midi needs a render"},
    {"MidiController128", {"--midi", "0:128=1", "a", "b"}, "--midi: '128' is not a controller number (0..127)"},
    {"MidiControllerNegative", {"--midi", "0:-1=1", "a", "b"}, "--midi: '-1' is not a controller number"},
    {"MidiValue128", {"--midi", "0:7=128", "a", "b"}, "--midi: '128' is not a controller value (0..127)"},
    {"MidiWithoutValue", {"--midi", "0:7", "a", "b"}, "--midi: '0:7' is not FRAME:CC=N"},
    {"MidiWithoutFrame", {"--midi", "7=1", "a", "b"}, "--midi: '7=1' is not FRAME:CC=N"},
    {"PluginEmpty", {"--plugin", "", "a", "b"}, "--plugin: '' is not a plug-in library"},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionsError, testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::render::test
