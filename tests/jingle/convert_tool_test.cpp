// jingle-convert, run as a user would.
#include <dirent.h>
#include <gtest/gtest.h>

#include "jingle/convert.h"
#include "support.h"

namespace jingle {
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

struct Failure {
    const char* what;
    std::vector<uint8_t> input;  // empty: the input file is missing
};

std::ostream& operator<<(std::ostream& out, const Failure& f) { return out << f.what; }

class ConvertToolFailure : public testing::TestWithParam<Failure> {};

TEST_P(ConvertToolFailure, SaysWhyAndLeavesNoFile) {
    const std::string dir = test::scratchDirectory();
    const std::string in = dir + "/in.mp3";
    if (!GetParam().input.empty()) test::writeFile(in, GetParam().input);
    const ToolRun r = runTool(in + " " + dir + "/out.wav");
    EXPECT_EQ(r.status, 2) << GetParam().what;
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

INSTANTIATE_TEST_SUITE_P(Inputs, ConvertToolFailure,
                         testing::Values(Failure{"missing input", {}},
                                         Failure{"no frames", std::vector<uint8_t>(1000, 7)},
                                         Failure{"undecodable frames", layerTwoRun()}));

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
}  // namespace jingle
