// Both render tools run as programs on command lines they must refuse: files
// that overlap, so that a write would replace another file of the command,
// and sample rates a WAV header cannot state. A refusal is one line, exit
// status 2, and leaves the folder as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/tools/TestFiles.h"

namespace corvane::render::test {
namespace {

namespace fs = std::filesystem;

enum Tools { kRender = 1, kDx = 2, kBoth = kRender | kDx };

struct Tool {
    const char* name;
    const char* path;
    Tools flag;
};

const Tool kTools[] = {{"corvane-render", CORVANE_RENDER_PATH, kRender},
                       {"corvane-dx-render", CORVANE_DX_RENDER_PATH, kDx}};

Bytes floatWav(uint32_t rate, uint16_t channels, int frames) {
    std::vector<double> samples;
    for (int i = 0; i < frames * channels; ++i) samples.push_back(0.5 * ((i * 7) % 11 - 5) / 5.0);
    return riffWave({{"fmt ", fmtBody(3, channels, rate, 32)}, {"data", floatSamples(samples, 32)}});
}

// The folder a command runs in: in.wav, a state file, sub-folders, a hard
// and a symbolic link to in.wav, a link to the folder itself and one to a
// folder two levels down.
class CommandFolder {
public:
    CommandFolder() {
        writeBytes(path("in.wav"), floatWav(44100, 2, 300));
        writeBytes(path("state.bin"), Bytes(444, 'S'));
        fs::create_directories(path("sub/inner"));
        fs::create_hard_link(path("in.wav"), path("hard.wav"));
        fs::create_symlink("in.wav", path("soft.wav"));
        fs::create_symlink(path(""), path("linked"));
        fs::create_symlink("sub/inner", path("deep"));
    }

    std::string path(const std::string& name) const { return folder_.path(name); }

    // Every entry and what it holds: the bytes of a file, the target of a link.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(path(""))) {
            const std::string name = entry.path().lexically_relative(path("")).string();
            if (entry.is_symlink()) {
                entries[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                const Bytes bytes = readBytes(entry.path().string());
                entries[name] = std::string(bytes.begin(), bytes.end());
            } else {
                entries[name] = "folder";
            }
        }
        return entries;
    }

    // The tool run inside the folder, standard input from in.wav; "$D" in
    // an argument stands for the folder's absolute path.
    CommandResult run(const Tool& tool, std::vector<std::string> args) const {
        for (std::string& arg : args)
            if (arg.rfind("$D", 0) == 0) arg = path("") + arg.substr(3);
        args.insert(args.begin(), {"sh", "-c", "cd \"$0\" && exec \"$@\" < in.wav", path(""), tool.path});
        return runCommand(args);
    }

private:
    TempFolder folder_;
};

void expectRefused(const CommandResult& r, const Tool& tool, const std::string& reason) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(std::string(tool.name) + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
}

struct FileSet {
    const char* name;
    Tools tools;
    std::vector<std::string> args;
    const char* reason;
};

// Each case once per tool that takes its options.
template <typename Case>
std::vector<std::pair<Tool, Case>> perTool(const std::vector<Case>& cases) {
    std::vector<std::pair<Tool, Case>> runs;
    for (const Case& c : cases)
        for (const Tool& tool : kTools)
            if (c.tools & tool.flag) runs.emplace_back(tool, c);
    return runs;
}

template <typename Case>
std::string runName(const testing::TestParamInfo<std::pair<Tool, Case>>& info) {
    return std::string(info.param.first.flag == kRender ? "Render" : "Dx") + "_" + info.param.second.name;
}

class OverlappingFiles : public testing::TestWithParam<std::pair<Tool, FileSet>> {};

TEST_P(OverlappingFiles, AreRefusedBeforeAnythingIsWritten) {
    const auto& [tool, c] = GetParam();
    const CommandFolder folder;
    const auto before = folder.contents();
    expectRefused(folder.run(tool, c.args), tool, c.reason);
    EXPECT_EQ(folder.contents(), before);
}

const char* const kInAndOut = "IN.wav and OUT.wav are the same file";

INSTANTIATE_TEST_SUITE_P(
    Tools, OverlappingFiles,
    testing::ValuesIn(perTool<FileSet>({
        {"OutSpelledAsIn", kBoth, {"in.wav", "in.wav"}, "IN.wav and OUT.wav are the same file (in.wav)"},
        {"OutAbsoluteInRelative", kBoth, {"in.wav", "$D/in.wav"}, kInAndOut},
        {"OutThroughTheCurrentFolder", kBoth, {"in.wav", "./in.wav"}, kInAndOut},
        {"OutThroughAParentFolder", kBoth, {"in.wav", "sub/../in.wav"}, kInAndOut},
        {"OutThroughALinkedFolder", kBoth, {"in.wav", "linked/in.wav"}, kInAndOut},
        {"OutAHardLinkToIn", kBoth, {"in.wav", "hard.wav"}, "IN.wav and OUT.wav are the same file (in.wav, hard.wav)"},
        {"OutASymbolicLinkToIn", kBoth, {"in.wav", "soft.wav"}, kInAndOut},
        {"InASymbolicLinkToOut", kBoth, {"soft.wav", "in.wav"}, kInAndOut},
        // Files not made yet clash by their folder and name.
        {"StateOutSpelledAsOut", kDx, {"--state-out", "out.wav", "in.wav", "out.wav"},
         "OUT.wav and --state-out are the same file (out.wav)"},
        {"StateOutAsOutThroughTheCurrentFolder", kDx, {"--state-out", "./out.wav", "in.wav", "out.wav"},
         "OUT.wav and --state-out are the same file"},
        {"StateOutAsOutThroughALinkedFolder", kDx, {"--state-out", "linked/sub/out.wav", "in.wav", "sub/out.wav"},
         "OUT.wav and --state-out are the same file"},
        // deep/.. is sub, where deep leads, not the folder deep is in.
        {"StateOutAsOutThroughALinksParent", kDx, {"--state-out", "deep/../out.wav", "in.wav", "sub/out.wav"},
         "OUT.wav and --state-out are the same file"},
        {"StateOutAsAnExistingOut", kDx, {"--state-out", "state.bin", "in.wav", "$D/state.bin"},
         "OUT.wav and --state-out are the same file"},
        {"StateInAsOut", kDx, {"--state-in", "state.bin", "in.wav", "state.bin"},
         "OUT.wav and --state-in are the same file"},
        {"StateInAsStateOut", kDx, {"--state-in", "state.bin", "--state-out", "./state.bin", "in.wav", "out.wav"},
         "--state-in and --state-out are the same file"},
        {"StateOutAsIn", kDx, {"--state-out", "hard.wav", "in.wav", "out.wav"},
         "IN.wav and --state-out are the same file"},
        {"StateInAsIn", kDx, {"--state-in", "soft.wav", "in.wav", "out.wav"},
         "IN.wav and --state-in are the same file"},
        {"StateOutAndOutBothToStandardOutput", kDx, {"--state-out", "-", "in.wav", "-"},
         "OUT.wav and --state-out are both standard output"},
    })),
    runName<FileSet>);

// Files alike in name or kind only: each render goes ahead.
class DistinctFiles : public testing::TestWithParam<std::pair<Tool, FileSet>> {};

TEST_P(DistinctFiles, AreRendered) {
    const auto& [tool, c] = GetParam();
    const CommandFolder folder;
    const Bytes input = readBytes(folder.path("in.wav"));
    const CommandResult r = folder.run(tool, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(folder.path("in.wav")), input);
    const std::string output = c.args.back();
    if (output == "-") {
        EXPECT_EQ(r.out.rfind("RIFF", 0), 0u);
    } else if (output.rfind("/dev/", 0) != 0) {
        const Bytes written = readBytes(folder.path(output));
        EXPECT_EQ(std::string(written.begin(), written.begin() + std::min<size_t>(4, written.size())), "RIFF");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, DistinctFiles,
    testing::ValuesIn(perTool<FileSet>({
        {"OutOfTheSameNameInAnotherFolder", kBoth, {"in.wav", "sub/in.wav"}, nullptr},
        {"StandardInputAndOutput", kBoth, {"-", "-"}, nullptr},
        {"OutAndStateOutToTheNullDevice", kDx, {"--state-out", "/dev/null", "in.wav", "/dev/null"}, nullptr},
        {"StateOutOfTheSameNameInAnotherFolder", kDx, {"--state-out", "sub/out.wav", "in.wav", "out.wav"}, nullptr},
        {"StateOutBesideALinkNotWhereItLeads", kDx, {"--state-out", "deep/../out.wav", "in.wav", "out.wav"}, nullptr},
    })),
    runName<FileSet>);

// A header's byte rate is the rate times the frame's bytes in 32 bits; the
// tools write frames of up to 8 bytes (stereo float), whatever the input's.
struct RateCase {
    const char* name;
    Tools tools;
    uint32_t headerRate;
    uint16_t channels;
    std::vector<std::string> options;
    const char* reason;  // none: rendered
};

class SampleRates : public testing::TestWithParam<std::pair<Tool, RateCase>> {};

TEST_P(SampleRates, AreRenderedOnlyWhenTheOutputCanStateThem) {
    const auto& [tool, c] = GetParam();
    TempFolder folder;
    writeBytes(folder.path("in.wav"), floatWav(c.headerRate, c.channels, 50));
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), tool.path);
    args.insert(args.end(), {folder.path("in.wav"), folder.path("out.wav")});
    const CommandResult r = runCommand(args);
    if (c.reason) {
        expectRefused(r, tool, c.reason);
        EXPECT_EQ(folder.files(), std::vector<std::string>{"in.wav"});
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes out = readBytes(folder.path("out.wav"));
    ASSERT_GE(out.size(), 34u);
    const auto le32 = [&](size_t at) {
        return out[at] | out[at + 1] << 8 | out[at + 2] << 16 | uint32_t{out[at + 3]} << 24;
    };
    const uint32_t blockAlign = out[32] | out[33] << 8;
    EXPECT_EQ(le32(24), c.headerRate);
    EXPECT_EQ(uint64_t{le32(28)}, uint64_t{c.headerRate} * blockAlign);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SampleRates,
    testing::ValuesIn(perTool<RateCase>({
        {"HighestRate", kBoth, 536870911, 2, {}, nullptr},
        {"OneAboveTheHighest", kBoth, 536870912, 2, {}, "sample rate 536870912 Hz is above 536870911 Hz"},
        // The mono input's own byte rate, and a mono float output's, would fit.
        {"MonoOneAboveTheHighest", kBoth, 536870912, 1, {}, "sample rate 536870912 Hz is above 536870911 Hz"},
        {"FourGigahertz", kBoth, 4000000000u, 2, {}, "sample rate 4000000000 Hz is above"},
        {"RateOptionAtTheHighest", kRender, 44100, 2, {"--rate", "536870911"}, nullptr},
        {"RateOptionOneAbove", kRender, 44100, 2, {"--rate", "536870912"},
         "--rate: '536870912' is not a sample rate above 0 and up to 536870911"},
        {"RateOptionFourGigahertz", kRender, 44100, 2, {"--rate", "4e9"}, "--rate: '4e9' is not a sample rate"},
    })),
    runName<RateCase>);

}  // namespace
}  // namespace corvane::render::test
