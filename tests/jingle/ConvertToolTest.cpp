// jingle-convert, run as a user would.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jingle/Convert.h"
#include "tests/jingle/Support.h"

namespace corvane::jingle {
namespace {

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

struct ToolRun {
    int status;
    std::string errors;
};

ToolRun runTool(const std::string& arguments) {
    const std::string errors = test::scratchDirectory() + "/stderr";
    ToolRun r;
    r.status = test::run(std::string(JINGLE_CONVERT) + " " + arguments + " 2>" + errors);
    const auto bytes = test::readFile(errors);
    r.errors.assign(bytes.begin(), bytes.end());
    std::remove(errors.c_str());
    return r;
}

TEST(ConvertTool, WritesTheWaveImage) {
    const std::string dir = test::scratchDirectory();
    const ToolRun r = runTool(test::fixture("stereo_44k.mp3") + " " + dir + "/out.wav");
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto stream = test::readFile(test::fixture("stereo_44k.mp3"));
    std::vector<uint8_t> image;
    ASSERT_EQ(convert(stream.data(), stream.size(), image), ConvertStatus::ok);
    EXPECT_EQ(test::readFile(dir + "/out.wav"), image);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"out.wav"});
}

// OUT naming IN, by its own spelling or another one: refused before anything
// is written, so the stream is kept.
class ConvertToolOutputOverInput : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ConvertToolOutputOverInput, RefusesAndKeepsTheStream) {
    const std::string dir = test::scratchDirectory();
    const auto stream = test::readFile(test::fixture("stereo_44k.mp3"));
    test::writeFile(dir + "/in.mp3", stream);
    ASSERT_EQ(link((dir + "/in.mp3").c_str(), (dir + "/hard.mp3").c_str()), 0);
    ASSERT_EQ(symlink("in.mp3", (dir + "/soft.mp3").c_str()), 0);
    const ToolRun r = runTool(dir + "/in.mp3 " + dir + "/" + GetParam().second);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("IN.mp3 and OUT.wav are the same file"), std::string::npos) << r.errors;
    EXPECT_EQ(test::readFile(dir + "/in.mp3"), stream);
    auto left = entries(dir);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"hard.mp3", "in.mp3", "soft.mp3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, ConvertToolOutputOverInput,
    testing::Values(std::pair{"the same name", "in.mp3"}, std::pair{"through the folder", "./in.mp3"},
                    std::pair{"a hard link", "hard.mp3"}, std::pair{"a symbolic link", "soft.mp3"}),
    [](const testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
        return test::caseName(info.param.first);
    });

struct Failure {
    const char* what;
    std::vector<uint8_t> input;  // empty: the input file is missing
    const char* reason;
    std::string path = "";    // an input of its own instead; "." for the test's folder
    uint64_t sparseSize = 0;  // the input file extended to this size without data
};

std::ostream& operator<<(std::ostream& out, const Failure& f) { return out << f.what; }

class ConvertToolFailure : public testing::TestWithParam<Failure> {};

TEST_P(ConvertToolFailure, SaysWhyAndLeavesNoFile) {
    const std::string dir = test::scratchDirectory();
    const Failure& f = GetParam();
    std::string in = dir + "/in.mp3";
    if (!f.input.empty() || f.sparseSize > 0) test::writeFile(in, f.input);
    if (f.sparseSize > 0) {
        ASSERT_EQ(truncate(in.c_str(), static_cast<off_t>(f.sparseSize)), 0);
    }
    if (!f.path.empty()) in = f.path == "." ? dir : f.path;
    const ToolRun r = runTool(in + " " + dir + "/out.wav");
    EXPECT_EQ(r.status, 2) << GetParam().what;
    EXPECT_NE(r.errors.find(f.reason), std::string::npos) << r.errors;
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "one line: " << r.errors;
    auto left = entries(dir);
    left.erase(std::remove(left.begin(), left.end(), "in.mp3"), left.end());
    EXPECT_TRUE(left.empty()) << GetParam().what << ": " << left.front();
}

std::vector<uint8_t> layerTwoRun() {
    std::vector<uint8_t> run;
    for (int i = 0; i < 3; ++i) {
        const auto frame = test::syntheticFrame(true, 9, 0, 0, 0, 522, 2);
        run.insert(run.end(), frame.begin(), frame.end());
    }
    return run;
}

constexpr uint64_t kLargestInput = 256ull << 20;

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConvertToolFailure,
    testing::Values(Failure{"missing input", {}, "No such file"},
                    Failure{"no frames", std::vector<uint8_t>(1000, 7), "no MPEG-1 or MPEG-2 audio frames"},
                    // The decoder handles the 2.5 extension; the scan does not take it.
                    Failure{"an MPEG 2.5 stream", test::readFile(test::fixture("mpeg25_8k.mp3")),
                            "no MPEG-1 or MPEG-2 audio frames"},
                    Failure{"undecodable frames", layerTwoRun(), "does not decode"},
                    Failure{"a folder", {}, "cannot read: a folder", "."},
                    Failure{"endless input", {}, "larger than 256 MB", "/dev/zero"},
                    // Refused by its size, before anything is read.
                    Failure{"a file above 256 MB", test::readFile(test::fixture("stereo_44k.mp3")),
                            "larger than 256 MB", "", kLargestInput + 1}),
    [](const testing::TestParamInfo<Failure>& info) { return test::caseName(info.param.what); });

// Standard streams and special files in place of IN and OUT: the tool reads
// and writes them as they are, and converts as from and to regular files.
class ConvertToolStreams : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ConvertToolStreams, ConvertAsFromAndToFiles) {
    const std::string dir = test::scratchDirectory();
    const std::string in = test::fixture("stereo_44k.mp3");
    ASSERT_EQ(runTool(in + " " + dir + "/expected.wav").status, 0);
    const std::string script = std::string("tool=") + JINGLE_CONVERT + " in=" + in + " out=" + dir +
                               "/out.wav dir=" + dir + "; " + GetParam().second;
    EXPECT_EQ(test::run("sh -c '" + script + "'"), 0) << GetParam().first;
    EXPECT_EQ(test::readFile(dir + "/out.wav"), test::readFile(dir + "/expected.wav")) << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ConvertToolStreams,
    testing::Values(std::pair{"standard input from a file", "$tool - $out < $in"},
                    std::pair{"standard input from a pipe", "cat $in | $tool - $out"},
                    std::pair{"standard output to a file", "$tool $in - > $out"},
                    std::pair{"both through pipes", "cat $in | $tool - - | cat > $out"},
                    // A regression would rename over the FIFO and leave the reader waiting: hence the timeout.
                    std::pair{"a FIFO", "mkfifo $dir/fifo && { timeout 60 cat $dir/fifo > $out & } && "
                                        "$tool $in $dir/fifo && wait $! && test -p $dir/fifo"}),
    [](const testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
        return test::caseName(info.param.first);
    });

// Devices through a link in the test's folder, so that a regression replaces
// the link and not the device.
class ConvertToolDevice : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(ConvertToolDevice, WritesToTheDeviceAndLeavesItInPlace) {
    const std::string dir = test::scratchDirectory();
    const std::string link = dir + "/out.wav";
    ASSERT_EQ(symlink(GetParam().first, link.c_str()), 0);
    const ToolRun r = runTool(test::fixture("stereo_44k.mp3") + " " + link);
    EXPECT_EQ(r.status, GetParam().second) << r.errors;
    if (GetParam().second != 0) {
        EXPECT_EQ(r.errors, "jingle-convert: " + link + ": cannot write: No space left on device\n");
    }
    struct stat info;
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(GetParam().first, &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(entries(dir), std::vector<std::string>{"out.wav"});
}

INSTANTIATE_TEST_SUITE_P(Devices, ConvertToolDevice,
                         testing::Values(std::pair{"/dev/null", 0}, std::pair{"/dev/full", 1}),
                         [](const testing::TestParamInfo<std::pair<const char*, int>>& info) {
                             return test::caseName(info.param.first);
                         });

class ConvertToolUmask : public testing::TestWithParam<std::pair<const char*, mode_t>> {};

TEST_P(ConvertToolUmask, OutputGetsThePermissionsOfANewFile) {
    const std::string dir = test::scratchDirectory();
    EXPECT_EQ(test::run(std::string("umask ") + GetParam().first + "; " + JINGLE_CONVERT + " " +
                        test::fixture("stereo_44k.mp3") + " " + dir + "/out.wav"),
              0);
    struct stat info;
    ASSERT_EQ(stat((dir + "/out.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, GetParam().second) << "umask " << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(Masks, ConvertToolUmask,
                         testing::Values(std::pair{"022", mode_t{0644}}, std::pair{"027", mode_t{0640}},
                                         std::pair{"000", mode_t{0666}}),
                         [](const testing::TestParamInfo<std::pair<const char*, mode_t>>& info) {
                             return std::string("umask_") + info.param.first;
                         });

TEST(ConvertTool, UnwritableOutputFails) {
    const ToolRun r = runTool(test::fixture("stereo_44k.mp3") + " /nonexistent-dir/out.wav");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("cannot write"), std::string::npos) << r.errors;
}

TEST(ConvertTool, WrongArgumentsShowUsage) {
    const ToolRun r = runTool("only-one-argument");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("usage"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace corvane::jingle
