/*
 * Tests FileModTime and DeleteFileForce on files in a per-test home folder from HomeTest, mostly
 * through tables of paths and expected results.
 */
#include "Core/Runtime/FileInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>

#include "tests/support/TestSupport.h"

using FileInfo = HomeTest;

TEST_F(FileInfo, ModTime) {
    std::string f = home.File("stamped.txt");
    WriteFileText(f, "x");
    // The access and modification times differ, so the result proves FileModTime reads the
    // modification time.
    struct utimbuf t = {1000000000, 1234567890};
    ASSERT_EQ(utime(f.c_str(), &t), 0);
    EXPECT_EQ(FileModTime(f.c_str()), 1234567890);

    // A last path component of NUL in any letter case, after either slash, reports 0. A missing,
    // empty or null path reports -1.
    struct Case {
        const char* path;
        time_t result;
    } cases[] = {
        {"C:/x/NUL", 0},           {"nul", 0}, {"a\\Nul", 0},
        {"/nonexistent/file", -1}, {"", -1},   {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileModTime(c.path), c.result) << (c.path ? c.path : "null");
}

// The second argument 1 also deletes a read-only file. The results are 0 when deleted, 1 when
// already absent, -EINVAL for an empty path and -EISDIR for a folder.
TEST_F(FileInfo, DeleteFileForce) {
    std::string plain = home.File("plain.txt"), locked = home.File("locked.txt");
    WriteFileText(plain, "x");
    WriteFileText(locked, "x");
    chmod(locked.c_str(), 0444);
    EXPECT_EQ(DeleteFileForce(plain.c_str(), 0), 0);
    EXPECT_EQ(DeleteFileForce(locked.c_str(), 1), 0);
    EXPECT_NE(access(plain.c_str(), F_OK), 0);
    EXPECT_NE(access(locked.c_str(), F_OK), 0);

    EXPECT_EQ(DeleteFileForce(plain.c_str(), 1), 1);  // already gone
    EXPECT_EQ(DeleteFileForce("", 1), -EINVAL);
    mkdir(home.File("dir").c_str(), 0755);
    EXPECT_EQ(DeleteFileForce(home.File("dir").c_str(), 1), -EISDIR);

    // A link goes; the read-only file it points to keeps its permissions.
    std::string target = home.File("target.txt"), link = home.File("link");
    WriteFileText(target, "x");
    chmod(target.c_str(), 0444);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(DeleteFileForce(link.c_str(), 1), 0);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}
