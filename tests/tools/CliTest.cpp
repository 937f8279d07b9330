// corvane-render run as a program, driving the Corvane plug-in built beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "tests/tools/TestFiles.h"
#include "tools/Wav.h"
#include "tests/tools/WavCases.h"

namespace corvane::render::test {
namespace {

CommandResult tool(std::vector<std::string> args) {
    args.insert(args.begin(), CORVANE_RENDER_PATH);
    return runCommand(args);
}

StereoAudio readOrFail(const std::string& path) {
    StereoAudio audio;
    std::string error;
    EXPECT_TRUE(readWav(path, audio, error)) << error;
    return audio;
}

// Half a second of a decaying, slightly different tone on each side, as float.
std::string writeTestInput(const TempFolder& folder) {
    std::vector<double> samples;
    for (int i = 0; i < 22050; ++i) {
        const double decay = std::exp(-i / 4000.0);
        samples.push_back(0.6 * decay * std::sin(i * 0.05));
        samples.push_back(0.5 * decay * std::sin(i * 0.031 + 1.0));
    }
    const std::string path = folder.path("in.wav");
    writeBytes(path, riffWave({{"fmt ", fmtBody(3, 2, 44100, 32)}, {"data", floatSamples(samples, 32)}}));
    return path;
}

void expectOneLineError(const CommandResult& r, const std::string& reason) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("corvane-render: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
}

class CliMalformedInput : public testing::TestWithParam<MalformedWav> {};

TEST_P(CliMalformedInput, ExitsWithStatus2AndWritesNothing) {
    TempFolder folder;
    if (GetParam().file) writeBytes(folder.path("in.wav"), *GetParam().file);
    expectOneLineError(tool({folder.path("in.wav"), folder.path("out.wav")}), GetParam().reason);
    EXPECT_EQ(folder.files(), GetParam().file ? std::vector<std::string>{"in.wav"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cli, CliMalformedInput, testing::ValuesIn(malformedWavCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct CliError {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

class CliCommandLineError : public testing::TestWithParam<CliError> {};

TEST_P(CliCommandLineError, ExitsWithStatus2AndWritesNothing) {
    TempFolder folder;
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--demo", folder.path("out.wav")});
    expectOneLineError(tool(args), GetParam().reason);
    EXPECT_EQ(folder.files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliCommandLineError,
    testing::Values(CliError{"UnknownName", {"--set", "Main Mx=1"}, "unknown parameter name 'Main Mx'"},
                    CliError{"ValueNotANumber", {"--set", "Main Mix=half"}, "'half' is not a number"},
                    CliError{"IndexOutOfRange", {"--at", "10:50=1"}, "no parameter 50"},
                    CliError{"ProgramNumber", {"--program", "64"}, "no program 64 (0..63)"},
                    CliError{"ProgramName", {"--program", "Spring Echo"}, "unknown program name 'Spring Echo'"},
                    CliError{"ProgramNameWithoutItsTrailingBlank", {"--program", "3 16 Feedback"},
                             "unknown program name '3 16 Feedback'"},
                    CliError{"Controller128", {"--midi", "0:128=1"}, "'128' is not a controller number (0..127)"},
                    CliError{"ControlChangeAfterTheEnd", {"--midi", "132300:89=1"}, "--midi frame 132300 is past"},
                    CliError{"NegativeBlock", {"--block", "-5"}, "--block: '-5'"},
                    CliError{"UnknownFormat", {"--format", "mp3"}, "--format: 'mp3'"},
                    CliError{"ChangeAfterTheEnd", {"--at", "132300:2=1"}, "past the end of the render (132300"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, FolderAsInputIsAnError) {
    TempFolder folder;
    expectOneLineError(tool({folder.path(""), folder.path("out.wav")}), "not a regular file");
    EXPECT_EQ(folder.files(), std::vector<std::string>{});
}

TEST(Cli, OutputThatCannotBeCreatedIsAnError) {
    TempFolder folder;
    expectOneLineError(tool({"--demo", folder.path("no/out.wav")}), "cannot create");
    expectOneLineError(tool({"--demo", folder.path("")}), "is a folder");
    EXPECT_EQ(folder.files(), std::vector<std::string>{});
}

// Standard streams and special files in place of IN.wav and OUT.wav: the
// tool reads and writes them as they are, and renders what it renders from
// and to regular files.
struct StreamCase {
    const char* name;
    const char* shell;  // $tool, $in, $out and $dir are set
    bool needsSox;
};

class CliStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(CliStreams, RenderAsFromAndToFiles) {
    if (GetParam().needsSox && !haveSox()) GTEST_SKIP() << "sox is not installed";
    TempFolder folder;
    // 16-bit PCM, which sox passes on unchanged.
    std::vector<int32_t> samples;
    for (int i = 0; i < 8000; ++i) samples.push_back(static_cast<int32_t>(20000 * std::sin(i * (i % 2 ? 0.05 : 0.031))));
    const std::string in = folder.path("in.wav");
    writeBytes(in, riffWave({{"fmt ", fmtBody(1, 2, 44100, 16)}, {"data", pcmSamples(samples, 16)}}));
    ASSERT_EQ(tool({"--tail", "0.2", "--set", "DlyL Fb=0.5", in, folder.path("expected.wav")}).status, 0);
    const std::string script = std::string("tool='") + CORVANE_RENDER_PATH + " --tail 0.2 --set \"DlyL Fb=0.5\"' in='" +
                               in + "' out='" + folder.path("out.wav") + "' dir='" + folder.path("") + "'; " +
                               GetParam().shell;
    const CommandResult r = runCommand({"sh", "-c", script});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(folder.path("out.wav")), readBytes(folder.path("expected.wav")));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliStreams,
    testing::Values(StreamCase{"StandardInputFromAFile", "eval $tool - $out < $in", false},
                    StreamCase{"StandardInputFromAPipe", "cat $in | eval $tool - $out", false},
                    StreamCase{"StandardOutputToAFile", "eval $tool $in - > $out", false},
                    StreamCase{"StandardOutputToAPipe", "eval $tool $in - | cat > $out", false},
                    StreamCase{"BothStandardStreams", "cat $in | eval $tool - - | cat > $out", false},
                    // sox leaves the data size of a stream at 0x7FFFF000.
                    StreamCase{"SoxThroughAPipe", "sox -D $in -t wav - | eval $tool - $out", true},
                    // A regression would rename over the FIFO and leave the reader waiting: hence the timeout.
                    StreamCase{"Fifo", "mkfifo $dir/fifo && { timeout 60 cat $dir/fifo > $out & } && "
                                       "eval $tool $in $dir/fifo && wait $! && test -p $dir/fifo",
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// Devices through a link in the test's folder, so that a regression replaces
// the link and not the device.
struct DeviceCase {
    const char* name;
    const char* device;
    int status;
    const char* reason;  // of a failure
};

class CliDeviceOutput : public testing::TestWithParam<DeviceCase> {};

TEST_P(CliDeviceOutput, WritesToTheDeviceAndLeavesItInPlace) {
    const DeviceCase& c = GetParam();
    TempFolder folder;
    const std::string link = folder.path("out.wav");
    std::filesystem::create_symlink(c.device, link);
    const CommandResult r = tool({"--demo", link});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.err, "corvane-render: " + link + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_character_file(c.device));
    EXPECT_EQ(folder.files(), std::vector<std::string>{"out.wav"});
}

INSTANTIATE_TEST_SUITE_P(Cli, CliDeviceOutput,
                         testing::Values(DeviceCase{"DevNull", "/dev/null", 0, ""},
                                         DeviceCase{"FullDisk", "/dev/full", 1, "write failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, InputTooLongForTheOutputIsRefusedBeforeItIsRead) {
    // A stereo float WAV file holds (4 GiB + 8 - 58 header bytes) / 8 =
    // 536,870,905 frames. The inputs are mono 16-bit, 1 GiB, and sparse.
    const std::pair<uint64_t, std::vector<std::string>> cases[] = {
        {536870906, {}},
        {536870906 - 44100, {"--tail", "1"}},
    };
    for (const auto& [frames, options] : cases) {
        TempFolder folder;
        Bytes header = riffWave({{"fmt ", fmtBody(1, 1, 44100, 16)}});
        header.insert(header.end(), {'d', 'a', 't', 'a'});
        put32(header, static_cast<uint32_t>(frames * 2));
        const std::string in = folder.path("in.wav");
        writeBytes(in, header);
        std::filesystem::resize_file(in, header.size() + frames * 2);
        std::vector<std::string> args = options;
        args.insert(args.end(), {in, folder.path("out.wav")});
        expectOneLineError(tool(args), "larger than a WAV file can be (4 GiB)");
        EXPECT_EQ(folder.files(), std::vector<std::string>{"in.wav"});
    }
}

struct PluginError {
    const char* name;
    std::string library;  // written as a text file when it does not exist
    const char* reason;
};

class CliPluginError : public testing::TestWithParam<PluginError> {};

TEST_P(CliPluginError, ExitsWithStatus2AndWritesNothing) {
    TempFolder folder;
    std::string library = GetParam().library;
    if (library.find('/') == std::string::npos) {
        library = folder.path(library);
        writeBytes(library, Bytes{'n', 'o', 't', '\n'});
    }
    expectOneLineError(tool({"--plugin", library, "--demo", folder.path("out.wav")}), GetParam().reason);
    expectOneLineError(tool({"--plugin", library, "--list-programs"}), GetParam().reason);
    EXPECT_EQ(folder.files().size(), library.rfind(folder.path(""), 0) == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliPluginError,
    testing::Values(PluginError{"Missing", "/nonexistent/Corvane.so", "cannot load /nonexistent/Corvane.so"},
                    PluginError{"NotALibrary", "Corvane.so", "cannot load"},
                    PluginError{"NoEntryPoint", NO_ENTRY_LIBRARY_PATH, "has no VST entry point"},
                    PluginError{"WrongMagic", WRONG_MAGIC_PLUGIN_PATH, "not a VST 2 effect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, LoadsThePluginBesideItselfByDefault) {
    TempFolder folder;
    const std::string alone = folder.path("corvane-render");
    std::filesystem::copy_file(CORVANE_RENDER_PATH, alone);
    expectOneLineError(runCommand({alone, "--list-programs"}), "cannot load " + folder.path("Corvane.so"));

    std::filesystem::copy_file(CORVANE_PLUGIN_PATH, folder.path("Corvane.so"));
    const CommandResult r = runCommand({alone, "--list-programs"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, tool({"--plugin", CORVANE_PLUGIN_PATH, "--list-programs"}).out);
}

TEST(Cli, HelpPrintsUsage) {
    const CommandResult r = tool({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: corvane-render [options] IN.wav OUT.wav\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

TEST(Cli, DemoRendersStereoAtItsOwnRateWhateverRateTheEffectIsTold) {
    TempFolder folder;
    ASSERT_EQ(tool({"--demo", "--rate", "96000", "--tail", "0.5", folder.path("a.wav")}).status, 0);
    ASSERT_EQ(tool({"--demo", "--rate", "96000", "--tail", "0.5", folder.path("b.wav")}).status, 0);
    const StereoAudio audio = readOrFail(folder.path("a.wav"));
    EXPECT_EQ(audio.sampleRate, 44100u);
    EXPECT_EQ(audio.frames(), 3 * 44100u + 22050u);
    EXPECT_NE(audio.left, audio.right);
    EXPECT_EQ(readBytes(folder.path("a.wav")), readBytes(folder.path("b.wav")));
}

TEST(Cli, BypassSetByNamePassesTheInputThrough) {
    TempFolder folder;
    const std::string in = writeTestInput(folder);
    ASSERT_EQ(tool({"--set", "Main Bypass=1", in, folder.path("out.wav")}).status, 0);
    const StereoAudio input = readOrFail(in), output = readOrFail(folder.path("out.wav"));
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);
}

TEST(Cli, ChangeTakesEffectAtItsFrameInsideABlock) {
    TempFolder folder;
    const std::string in = writeTestInput(folder);
    ASSERT_EQ(tool({"--set", "Main Mix=1", "--at", "1000:43=1", in, folder.path("out.wav")}).status, 0);
    const StereoAudio input = readOrFail(in), output = readOrFail(folder.path("out.wav"));
    ASSERT_EQ(output.frames(), input.frames());
    // Fully wet, the output before the change is the delayed signal, which has not arrived yet.
    EXPECT_NE(output.left[999], input.left[999]);
    EXPECT_EQ(std::vector<float>(output.left.begin() + 1000, output.left.end()),
              std::vector<float>(input.left.begin() + 1000, input.left.end()));
}

// The engine ramps a changed value over the first block, so block patterns
// agree when the starting settings leave the ramped values where the
// engine starts them: here the delays' feedback (the lines start empty), the
// modulation, the reverb and the host tempo and position.
TEST(Cli, ControlChangeActsLikeItsParameterChangeAtItsFrame) {
    TempFolder folder;
    const std::string in = writeTestInput(folder);
    // Controller 89 drives Main Bypass (43), a switch: 127 turns it on.
    const CommandResult midi = tool({"--set", "Main Mix=1", "--midi", "1000:89=127", "--list-params", in,
                                     folder.path("midi.wav")});
    ASSERT_EQ(midi.status, 0) << midi.err;
    ASSERT_EQ(tool({"--set", "Main Mix=1", "--at", "1000:43=1", in, folder.path("at.wav")}).status, 0);
    ASSERT_EQ(tool({"--set", "Main Mix=1", in, folder.path("none.wav")}).status, 0);
    EXPECT_EQ(readBytes(folder.path("midi.wav")), readBytes(folder.path("at.wav")));
    EXPECT_NE(readBytes(folder.path("midi.wav")), readBytes(folder.path("none.wav")));
    EXPECT_NE(midi.out.find("\n43\tMain Bypass\t1\t"), std::string::npos) << midi.out;
}

TEST(Cli, ProgramByNumberOrNameRendersTheSame) {
    TempFolder folder;
    const auto render = [&](const std::string& program, const std::string& name) {
        EXPECT_EQ(tool({"--program", program, "--tail", "1", "--demo", folder.path(name)}).status, 0) << program;
        return readBytes(folder.path(name));
    };
    const Bytes feedback = render("12", "12.wav");
    EXPECT_EQ(render("3 16 Feedback ", "name.wav"), feedback);
    EXPECT_NE(render("0", "0.wav"), feedback);
    EXPECT_EQ(render("Init 62", "init.wav"), render("61", "61.wav"));
}

TEST(Cli, BlockPatternsRenderTheSame) {
    TempFolder folder;
    const std::string in = writeTestInput(folder);
    const std::vector<std::string> settings{"--set", "3=0.7", "--set", "DlyR Fb=0.6", "--set", "Mod On=1", "--set",
                                            "Rvb On=1", "--tempo", "133", "--ppq", "0.3", "--tail", "0.5"};
    const auto render = [&](const std::vector<std::string>& blocks, const std::string& name) {
        std::vector<std::string> args = settings;
        args.insert(args.end(), blocks.begin(), blocks.end());
        args.insert(args.end(), {in, folder.path(name)});
        EXPECT_EQ(tool(args).status, 0);
        return readBytes(folder.path(name));
    };
    const Bytes reference = render({}, "512.wav");
    EXPECT_EQ(render({"--blocks", "0,7,512"}, "0-7-512.wav"), reference);
    EXPECT_EQ(render({"--block", "1"}, "1.wav"), reference);
    EXPECT_EQ(render({"--blocks", "4096,0,3"}, "4096-0-3.wav"), reference);
}

TEST(Cli, AddingOnZeroedOutputsEqualsReplacing) {
    TempFolder folder;
    const std::string in = writeTestInput(folder);
    const std::vector<std::string> settings{"--set", "Main Mix=0.8", "--set", "Drv On=1", "--set", "Flt On=1",
                                            "--at", "3000:DlyL Time=0.05", "--blocks", "0,7,512", "--tail", "0.2"};
    std::vector<std::string> replacing = settings, adding = settings;
    replacing.insert(replacing.end(), {in, folder.path("replacing.wav")});
    adding.insert(adding.end(), {"--add", in, folder.path("adding.wav")});
    ASSERT_EQ(tool(replacing).status, 0);
    ASSERT_EQ(tool(adding).status, 0);
    EXPECT_EQ(readBytes(folder.path("adding.wav")), readBytes(folder.path("replacing.wav")));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST(Cli, ListParamsShowsStoredValuesAfterTheRender) {
    TempFolder folder;
    const CommandResult r = tool({"--set", "Main Mix=1", "--set", "37=0.12345", "--set", "Mod LfoInit=1", "--at",
                                  "100:DlyR Fb=0.25", "--tempo", "150", "--list-params", "--demo",
                                  folder.path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> list = lines(r.out);
    ASSERT_EQ(list.size(), 50u);
    // Index, name, stored value, display text and label, as the host sees them.
    EXPECT_EQ(list[0], "0\tMain In\t0.5\t0.000000\tdB");
    EXPECT_EQ(list[2], "2\tMain Mix\t1\tD:0<>100:W\t%");
    EXPECT_EQ(list[4].rfind("4\tDlyR Fb\t0.25\t", 0), 0u) << list[4];
    EXPECT_EQ(list[12].rfind("12\tMod LfoInit\t0\t", 0), 0u) << list[12];  // a trigger keeps nothing
    // The host's 150 BPM on the 50..250 scale.
    EXPECT_EQ(list[25], "25\tTempo\t0.5\t150.0000\tBPM");
    EXPECT_EQ(list[37].rfind("37\tDlyL Time\t0.123000003\t", 0), 0u) << list[37];  // quantised to 1/1000
    EXPECT_EQ(list[49].rfind("49\tDly Link\t1\t", 0), 0u) << list[49];
}

TEST(Cli, ListParamsAloneRendersNothing) {
    const CommandResult r = tool({"--set", "DlyL Fb=0.5", "--list-params"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> list = lines(r.out);
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list[3], "3\tDlyL Fb\t0.5\t-6.02059\tdB");
}

TEST(Cli, ListProgramsShowsTheBank) {
    const CommandResult r = tool({"--list-programs"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> list = lines(r.out);
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(list[0], "0\tDefault");
    EXPECT_EQ(list[12], "12\t3 16 Feedback ");
    EXPECT_EQ(list[61], "61\tInit 62");
    EXPECT_EQ(list[63], "63\tInit 64");
}

// sox decodes a WAV file to raw 32-bit float, without dither.
std::vector<float> soxDecode(const std::string& wav, const TempFolder& folder, std::string* warnings = nullptr) {
    const std::string raw = folder.path("decoded.raw");
    const CommandResult r = runCommand({"sox", "-D", wav, "-t", "raw", "-e", "floating-point", "-b", "32", raw});
    EXPECT_EQ(r.status, 0) << r.err;
    if (warnings) *warnings = r.err;
    const Bytes bytes = readBytes(raw);
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

std::vector<float> interleave(const StereoAudio& audio) {
    std::vector<float> samples;
    for (uint64_t i = 0; i < audio.frames(); ++i) {
        samples.push_back(audio.left[i]);
        samples.push_back(audio.right[i]);
    }
    return samples;
}

void expectClose(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

struct OutputCase {
    const char* format;
    double scale;                   // integer steps per unit; 0 for float
    std::vector<std::string> gain;  // sox's float input clips at full scale; the integer formats must
};

class SoxReadsOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(SoxReadsOutput, AsTheToolWroteIt) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    const OutputCase& c = GetParam();
    TempFolder folder;
    const std::string in = writeTestInput(folder);
    std::vector<std::string> settings = c.gain;
    settings.insert(settings.end(), {"--set", "DlyL Fb=0.8", "--tail", "0.3", in});
    std::vector<std::string> f32 = settings, chosen = settings;
    f32.push_back(folder.path("f32.wav"));
    chosen.insert(chosen.end(), {"--format", c.format, folder.path("out.wav")});
    ASSERT_EQ(tool(f32).status, 0);
    ASSERT_EQ(tool(chosen).status, 0);
    // The integer formats hold the float render rounded and clipped to their steps.
    std::vector<float> expected = interleave(readOrFail(folder.path("f32.wav")));
    bool clipped = false;
    if (c.scale > 0)
        for (float& x : expected) {
            const double steps = std::round(x * c.scale);
            clipped = clipped || steps >= c.scale || steps < -c.scale;
            x = static_cast<float>(std::clamp(steps, -c.scale, c.scale - 1) / c.scale);
        }
    EXPECT_EQ(clipped, c.scale > 0) << "the integer renders should reach full scale";
    std::string warnings;
    // sox reads float through 32-bit integers, a loss below 1e-9.
    expectClose(soxDecode(folder.path("out.wav"), folder, &warnings), expected, 1e-6f);
    EXPECT_EQ(warnings, "");
    const CommandResult info = runCommand({"soxi", folder.path("out.wav")});
    EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
}

INSTANTIATE_TEST_SUITE_P(Cli, SoxReadsOutput,
                         testing::Values(OutputCase{"f32", 0.0, {}},
                                         OutputCase{"s16", 32768.0, {"--set", "Main Out=1"}},
                                         OutputCase{"s24", 8388608.0, {"--set", "Main Out=1"}}),
                         [](const auto& info) { return std::string(info.param.format); });

class ToolReadsSoxInput : public testing::TestWithParam<std::pair<const char*, std::vector<std::string>>> {};

TEST_P(ToolReadsSoxInput, SampleForSample) {
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    TempFolder folder;
    const std::string in = folder.path("sox.wav");
    std::vector<std::string> make{"sox", "-D", "-n", "-r", "32000"};
    make.insert(make.end(), GetParam().second.begin(), GetParam().second.end());
    make.insert(make.end(), {in, "synth", "0.1", "sine", "440", "sine", "1234", "gain", "-1"});
    ASSERT_EQ(runCommand(make).status, 0);
    ASSERT_EQ(tool({"--set", "Main Bypass=1", in, folder.path("out.wav")}).status, 0);
    const StereoAudio output = readOrFail(folder.path("out.wav"));
    EXPECT_EQ(output.sampleRate, 32000u);
    const std::vector<float> decoded = soxDecode(in, folder);
    const bool mono = decoded.size() == output.frames();
    if (mono) {
        expectClose(output.left, decoded, 1e-6f);
        expectClose(output.right, decoded, 1e-6f);
    } else {
        expectClose(interleave(output), decoded, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ToolReadsSoxInput,
    testing::Values(std::pair{"Pcm16", std::vector<std::string>{"-b", "16", "-c", "2"}},
                    std::pair{"Pcm24Extensible", std::vector<std::string>{"-b", "24", "-c", "2"}},
                    std::pair{"Pcm24Plain", std::vector<std::string>{"-b", "24", "-c", "2", "-t", "wavpcm"}},
                    std::pair{"Pcm32", std::vector<std::string>{"-b", "32", "-c", "2"}},
                    std::pair{"Float32", std::vector<std::string>{"-e", "floating-point", "-b", "32", "-c", "2"}},
                    std::pair{"Float64", std::vector<std::string>{"-e", "floating-point", "-b", "64", "-c", "2"}},
                    std::pair{"MonoPcm24", std::vector<std::string>{"-b", "24", "-c", "1"}}),
    [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace corvane::render::test
