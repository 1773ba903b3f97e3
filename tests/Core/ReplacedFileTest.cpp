// CReplacedFile: the target changes only at Commit, and a replacement that is dropped or
// fails leaves nothing beside it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Runs of another file copied in between written bytes, from the same file system (copied by
// the kernel) and from another one (through the process); a source shorter than asked fails
// the copy and the commit, and the target stays.
TEST_F(ReplacedFileTest, CopiedRunsOfAnotherFileLandInOrder) {
    fs::create_directories(home.File("dir"));
    std::string source;
    for (int i = 0; source.size() < (9u << 20); ++i) source += "line " + std::to_string(i) + "\n";
    std::vector<std::string> sources = {home.File("source.txt")};
    if (fs::is_directory("/dev/shm")) sources.push_back("/dev/shm/chronotally-copy-test");
    for (const std::string& from : sources) {
        WriteFileText(from, source);
        const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string target = home.File("dir/a.txt");
        WriteFileText(target, "old");
        const long long size = static_cast<long long>(source.size());
        {
            CReplacedFile file;
            ASSERT_EQ(file.Open(target.c_str()), 0);
            ASSERT_EQ(file.CopyFrom(fd, 5, 7), 0);
            ASSERT_EQ(file.Write("|"), 0);
            ASSERT_EQ(file.CopyFrom(fd, 100, size - 100), 0);  // more than one piece
            ASSERT_EQ(file.CopyFrom(fd, 0, -1), 0);            // to the end
            ASSERT_EQ(file.Commit(), 0);
        }
        EXPECT_EQ(ReadFileText(target), source.substr(5, 7) + "|" + source.substr(100) + source)
            << from;
        {
            CReplacedFile file;
            ASSERT_EQ(file.Open(target.c_str()), 0);
            EXPECT_EQ(file.CopyFrom(fd, size - 10, 20), -1) << from;
            EXPECT_EQ(errno, EIO);
            EXPECT_EQ(file.Write("more"), -1);
            EXPECT_EQ(file.Commit(), -1);
        }
        EXPECT_EQ(ReadFileText(target).size(), 7 + 1 + source.size() - 100 + source.size());
        EXPECT_EQ(Names(), std::vector<std::string>{"a.txt"});
        close(fd);
    }
    unlink("/dev/shm/chronotally-copy-test");
}

}  // namespace
