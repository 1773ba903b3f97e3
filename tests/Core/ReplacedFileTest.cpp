// CReplacedFile: the target changes only at Commit, and a replacement that is dropped or
// fails leaves nothing beside it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Runtime/ReplacedFile.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class ReplacedFileTest : public HomeTest {
  protected:
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(home.File("dir")))
            names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(ReplacedFileTest, TheTargetChangesOnlyAtCommit) {
    fs::create_directories(home.File("dir"));
    const std::string target = home.File("dir/a.txt");
    WriteFileText(target, "old");
    {
        CReplacedFile dropped;
        ASSERT_EQ(dropped.Open(target.c_str()), 0);
        ASSERT_EQ(dropped.Write("never"), 0);
        EXPECT_EQ(Names().size(), 2u);  // the target and the temporary file beside it
    }
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});

    CReplacedFile file;
    ASSERT_EQ(file.Open(target.c_str()), 0);
    ASSERT_EQ(file.Write("new"), 0);
    EXPECT_EQ(ReadFileText(target), "old");
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
}

TEST_F(ReplacedFileTest, AFailedRenameLeavesNothingBeside) {
    fs::create_directories(home.File("dir/a.txt"));  // a folder with files cannot be replaced
    WriteFileText(home.File("dir/a.txt/inner"), "x");
    CReplacedFile file;
    ASSERT_EQ(file.Open(home.File("dir/a.txt").c_str()), 0);
    ASSERT_EQ(file.Write("new"), 0);
    EXPECT_EQ(file.Commit(), -2);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
    EXPECT_TRUE(fs::is_directory(home.File("dir/a.txt")));
}

TEST_F(ReplacedFileTest, ALinkToAFileNotYetThereCreatesIt) {
    fs::create_directories(home.File("dir"));
    fs::create_symlink("made.txt", home.File("dir/link"));
    CReplacedFile file;
    ASSERT_EQ(file.Open(home.File("dir/link").c_str()), 0);
    ASSERT_EQ(file.Write("made"), 0);
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_TRUE(fs::is_symlink(home.File("dir/link")));
    EXPECT_EQ(ReadFileText(home.File("dir/made.txt")), "made");
}

// A device or a pipe is written in place by the callers that take one; replacing it would
// remove the node.
TEST_F(ReplacedFileTest, APipeIsNeverReplaced) {
    fs::create_directories(home.File("dir"));
    const std::string pipe = home.File("dir/pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink("pipe", home.File("dir/link"));
    for (const std::string& target : {pipe, home.File("dir/link")}) {
        CReplacedFile file;
        EXPECT_EQ(file.Open(target.c_str()), -1) << target;
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Names().size(), 2u);
}

}  // namespace
