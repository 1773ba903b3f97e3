/*
 * Tests FileLength, MakeDirPath and CopyFileData inside a per-test HomeTest folder, checking both
 * success results and the negative error codes.
 */
#include "Core/Runtime/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

using FilesTest = HomeTest;

TEST_F(FilesTest, FileLengthReportsSizeOrError) {
    WriteFileText(home.File("five.txt"), "12345");
    EXPECT_EQ(FileLength(home.File("five.txt").c_str()), 5);
    // -2 means no path was given, empty or null, and -1 means the file does not exist.
    EXPECT_EQ(FileLength(""), -2);
    EXPECT_EQ(FileLength(nullptr), -2);
    EXPECT_EQ(FileLength(home.File("missing.txt").c_str()), -1);
}

TEST_F(FilesTest, MakeDirPathCreatesParentsAndOptionallyTheWhole) {
    std::string file = home.File("a/b/c.txt");
    // With the second argument 1, the last component is a file name and only its parent folders
    // are created.
    EXPECT_EQ(MakeDirPath(file.c_str(), 1), 0);
    EXPECT_TRUE(fs::is_directory(home.File("a/b")));
    EXPECT_FALSE(fs::exists(file));

    std::string deep = home.File("x//y/z/");
    // With 0, the whole path becomes folders, and doubled or trailing slashes are tolerated.
    EXPECT_EQ(MakeDirPath(deep.c_str(), 0), 0);
    EXPECT_TRUE(fs::is_directory(home.File("x/y/z")));
    EXPECT_EQ(MakeDirPath(deep.c_str(), 0), 0) << "an existing folder is success";

    WriteFileText(home.File("plain"), "x");
    EXPECT_LT(MakeDirPath(home.File("plain/sub").c_str(), 0), 0) << "a file is in the way";
}

TEST_F(FilesTest, CopyFileDataReplacesTargetAndLeavesNoTemporary) {
    std::string big(200 * 1024 + 7, 'q');  // more than one buffer
    WriteFileText(home.File("from.bin"), big);
    WriteFileText(home.File("to.bin"), "old content that is replaced");
    EXPECT_EQ(CopyFileData(home.File("from.bin").c_str(), home.File("to.bin").c_str()), 0);
    EXPECT_EQ(ReadFileText(home.File("to.bin")), big);
    // Exactly the two named files may remain, so any temporary file used during the copy must be
    // gone.
    int entries = 0;
    for (auto& e : fs::directory_iterator(home.Path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 2);
}

TEST_F(FilesTest, CopyFileDataErrors) {
    WriteFileText(home.File("src.txt"), "data");
    // The error codes are -1 for a missing source, -2 for a target that is a folder, -5 for a
    // missing target folder and -4 for an unreadable source.
    EXPECT_EQ(CopyFileData(home.File("none.txt").c_str(), home.File("t.txt").c_str()), -1);
    fs::create_directory(home.File("dir"));
    EXPECT_EQ(CopyFileData(home.File("src.txt").c_str(), home.File("dir").c_str()), -2);
    EXPECT_EQ(CopyFileData(home.File("src.txt").c_str(), home.File("nofolder/t.txt").c_str()), -5);
    if (geteuid() != 0) {  // root reads anything
        chmod(home.File("src.txt").c_str(), 0);
        EXPECT_EQ(CopyFileData(home.File("src.txt").c_str(), home.File("t.txt").c_str()), -4);
    }
}

TEST_F(FilesTest, CopyFileDataOntoItselfKeepsTheFile) {
    WriteFileText(home.File("same.txt"), "keep");
    // Copying a file onto itself returns 0 and keeps its content, and so does the relative
    // "./same.txt" spelling.
    EXPECT_EQ(CopyFileData(home.File("same.txt").c_str(), home.File("same.txt").c_str()), 0);
    EXPECT_EQ(CopyFileData(home.File("same.txt").c_str(), "./same.txt"), 0);
    EXPECT_EQ(ReadFileText(home.File("same.txt")), "keep");
    // Names differing in case are two files here, and the copy happens.
    EXPECT_EQ(CopyFileData(home.File("same.txt").c_str(), home.File("SAME.txt").c_str()), 0);
    EXPECT_EQ(ReadFileText(home.File("SAME.txt")), "keep");
}
