#include "tools/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/tools/TestFiles.h"

namespace corvane::files::test {
using render::test::Bytes;
using render::test::TempFolder;
using render::test::readBytes;
using render::test::writeBytes;
namespace {

TEST(OutputFile, AppearsOnlyWhenCommitted) {
    TempFolder folder;
    const std::string path = folder.path("out.wav");
    std::string error;
    {
        OutputFile output;
        ASSERT_TRUE(output.create(path, error)) << error;
        std::fputs("abc", output.stream());
        EXPECT_EQ(folder.files().size(), 1u);
        EXPECT_NE(folder.files()[0], "out.wav");
        ASSERT_TRUE(output.commit(error)) << error;
    }
    EXPECT_EQ(folder.files(), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(readBytes(path), (Bytes{'a', 'b', 'c'}));
}

TEST(OutputFile, LeavesNothingWhenAbandonedAndKeepsAnOldFile) {
    TempFolder folder;
    const std::string path = folder.path("out.wav");
    writeBytes(path, Bytes{'o', 'l', 'd'});
    std::string error;
    {
        OutputFile output;
        ASSERT_TRUE(output.create(path, error)) << error;
        std::fputs("new", output.stream());
    }
    EXPECT_EQ(folder.files(), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(readBytes(path), (Bytes{'o', 'l', 'd'}));
}

TEST(OutputFile, CommitReplacesAnOldFileAndGivesTheUsualPermissions) {
    TempFolder folder;
    const std::string path = folder.path("out.wav");
    writeBytes(path, Bytes{'o', 'l', 'd'});
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const mode_t mask = umask(027);
    std::string error;
    OutputFile output;
    const bool created = output.create(path, error);
    umask(mask);
    ASSERT_TRUE(created) << error;
    std::fputs("new", output.stream());
    ASSERT_TRUE(output.commit(error)) << error;
    EXPECT_EQ(folder.files(), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(readBytes(path), (Bytes{'n', 'e', 'w'}));
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              perms::owner_read | perms::owner_write | perms::group_read);
}

TEST(OutputFile, MissingFolderIsAnError) {
    TempFolder folder;
    OutputFile output;
    std::string error;
    EXPECT_FALSE(output.create(folder.path("no/such/out.wav"), error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace corvane::files::test
