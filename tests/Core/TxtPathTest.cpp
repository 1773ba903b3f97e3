// CTxt path operations and numbered file names.

#include <gtest/gtest.h>

#include <string>

#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

TEST(TxtPath, MakeFnAndMakeFnDOS) {
    struct Case {
        const char* in;
        const char* fn;
        const char* dos;
    } cases[] = {
        {"C:\\dir\\sub\\", "C:/dir/sub", "C:\\dir\\sub"},
        {"\\\\server\\share\\f.txt", "\\\\server/share/f.txt", "\\\\server\\share\\f.txt"},
        {"C:/dir/", "C:/dir", "C:\\dir"},
        {"a/b//", "a/b", "a\\b"},
        {"", "", ""},
    };
    // MakeFn turns backslashes into slashes and drops trailing separators, but keeps the leading
    // pair of a "\\server" share name. MakeFnDOS does the same toward backslashes.
    // ToForwardSlashes on a plain char buffer must match MakeFn.
    for (const auto& c : cases) {
        CTxt fn(c.in), dos(c.in);
        fn.MakeFn();
        dos.MakeFnDOS();
        EXPECT_STREQ(fn, c.fn) << c.in;
        EXPECT_EQ(fn.GetLength(), static_cast<int>(strlen(c.fn)));
        EXPECT_STREQ(dos, c.dos) << c.in;
        EXPECT_EQ(dos.GetLength(), static_cast<int>(strlen(c.dos)));
        char buf[64];
        snprintf(buf, sizeof buf, "%s", c.in);
        ToForwardSlashes(buf);
        EXPECT_STREQ(buf, c.fn);
    }
}

TEST(TxtPath, GetFileTxtParts) {
    struct Case {
        const char* path;
        const char* parts[8];
    } cases[] = {
        {"C:/a/b/rep.txt",
         {"C:", "/a/b/", "rep", "txt", "C:/a/b/", "rep.txt", "C:/a/b/rep", "C:/a/b/rep.txt"}},
        {"C:/a/b/noext",
         {"C:", "/a/b/", "noext", "", "C:/a/b/", "noext", "C:/a/b/noext", "C:/a/b/noext"}},
        {"/home/u/x.tar.gz",
         {"", "/home/u/", "x.tar", "gz", "/home/u/", "x.tar.gz", "/home/u/x.tar",
          "/home/u/x.tar.gz"}},
        {"file.csv", {"", "", "file", "csv", "", "file.csv", "file", "file.csv"}},
        {"d.ir\\name", {"", "d.ir\\", "name", "", "d.ir\\", "name", "d.ir\\name", "d.ir\\name"}},
    };
    // GetFileTxt parts 0 to 7 are: drive, folder, name without extension, extension, drive plus
    // folder, name with extension, path without extension, and the whole path. The extension
    // starts at the last '.' after the last separator, so in "d.ir\\name" the backslash counts as
    // a separator and there is none. Each call replaces "stale" in out and returns the part's
    // length.
    for (const auto& c : cases) {
        CTxt path(c.path);
        for (int part = 0; part < 8; ++part) {
            CTxt out("stale");
            EXPECT_EQ(path.GetFileTxt(part, out), static_cast<int>(strlen(c.parts[part])));
            EXPECT_STREQ(out, c.parts[part]) << c.path << " part " << part;
        }
    }
    CTxt path("C:/a/b.txt"), out("stale");
    // Part 8 is out of range and gives an empty result, and a text without a buffer gives 0. The
    // target may be the source object itself.
    EXPECT_EQ(path.GetFileTxt(8, out), 0);
    EXPECT_STREQ(out, "");
    CTxt empty;
    EXPECT_EQ(empty.GetFileTxt(7, out), 0);
    path.GetFileTxt(5, path);  // into itself
    EXPECT_STREQ(path, "b.txt");
}

TEST(TxtPath, ExtensionNameAndSuffix) {
    CTxt t("/data/Report.TXT");
    // MakeFileExt returns 1 without any change when the extension already matches ignoring case.
    // Otherwise it replaces or appends the extension and returns 0.
    EXPECT_EQ(t.MakeFileExt("txt"), 1);
    EXPECT_STREQ(t, "/data/Report.TXT");
    EXPECT_EQ(t.MakeFileExt("csv"), 0);
    EXPECT_STREQ(t, "/data/Report.csv");
    t = "/data/noext";
    EXPECT_EQ(t.MakeFileExt("krn"), 0);
    EXPECT_STREQ(t, "/data/noext.krn");

    t = "C:\\data\\old.krn";
    // MakeFileName keeps the folder, writes slashes, and reuses the old extension when the new one
    // is null. A bare drive gets a '/' before the name.
    t.MakeFileName("new", "csv");
    EXPECT_STREQ(t, "C:/data/new.csv");
    t = "/data/old.krn";
    t.MakeFileName("new", nullptr);
    EXPECT_STREQ(t, "/data/new.krn");
    t = "C:";
    t.MakeFileName("x", "y");
    EXPECT_STREQ(t, "C:/x.y");
    // A bare name stays in the current folder (not the root), without a lone dot.
    t = "old.krn";
    t.MakeFileName("new", "csv");
    EXPECT_STREQ(t, "new.csv");
    t = "dir/old";
    t.MakeFileName("new", nullptr);
    EXPECT_STREQ(t, "dir/new");

    t = "/r/Sum.fpg";
    // AddToFn puts the suffix before the extension, preceded by '-' when the second argument is 1,
    // and returns the new length, 12.
    EXPECT_EQ(t.AddToFn("2", 1), 12);
    EXPECT_STREQ(t, "/r/Sum-2.fpg");
    t.AddToFn("_x", 0);
    EXPECT_STREQ(t, "/r/Sum-2_x.fpg");

    // The second argument follows the GetFileTxt part numbers. Part 5, the name with extension,
    // matches ignoring case; part 7, the whole path, differs by folder; a null text gives 0.
    EXPECT_EQ(t.IsSameFileTxt("/other/SUM-2_X.FPG", 5), 1);
    EXPECT_EQ(t.IsSameFileTxt("/other/SUM-2_X.FPG", 7), 0);
    EXPECT_EQ(t.IsSameFileTxt(nullptr, 5), 0);

    t = "Error";
    // By default AppendFileLocation appends CR LF and "(File=..., Line=...)" and returns the new
    // length, 28. A given format replaces that tail, with no CR LF.
    EXPECT_EQ(t.AppendFileLocation("a.cpp", 12), 28);
    EXPECT_STREQ(t, "Error\r\n(File=a.cpp, Line=12)");
    t.AppendFileLocation("b.cpp", 3, " @%s:%d");
    EXPECT_STREQ(t, "Error\r\n(File=a.cpp, Line=12) @b.cpp:3");
}

TEST(TxtPath, ExeNameIsThisProgram) {
    CTxt folder, name, full;
    // GetExeName uses the same part numbers: 4 gives the folder with a trailing '/', 2 the name
    // and 7 the full path. The expected name is that of this test binary.
    CTxt::GetExeName(folder, 4);
    CTxt::GetExeName(name, 2);
    CTxt::GetExeName(full, 7);
    EXPECT_EQ(folder[folder.GetLength() - 1], '/');
    EXPECT_STREQ(name, "Core_TxtPathTest");
    EXPECT_EQ(std::string(full), std::string(folder) + "Core_TxtPathTest");
}

class TxtNextFile : public HomeTest {};

TEST_F(TxtNextFile, FindsFirstUnusedNumber) {
    WriteFileText(home.File("log01.txt"), "x");
    CTxt t;
    // GetNextFile fills the '%' run with a zero-padded number as wide as the run, two digits for
    // "%%" and three for "%%%". It takes the lowest number whose file does not exist, stores that
    // path in the text and returns the number.
    EXPECT_EQ(t.GetNextFile((home.Path() + "/log%%.txt").c_str()), 2);
    EXPECT_EQ(std::string(t), home.File("log02.txt"));

    EXPECT_EQ(t.GetNextFile((home.Path() + "/Report%%%.txt").c_str()), 1);
    EXPECT_EQ(std::string(t), home.File("Report001.txt"));

    // The first gap is taken.
    WriteFileText(home.File("g01"), "x");
    WriteFileText(home.File("g03"), "x");
    // With g01 and g03 present it takes 2, the first gap, even though a higher number exists.
    EXPECT_EQ(t.GetNextFile((home.Path() + "/g%%").c_str()), 2);
    t = (home.Path() + "/g%%").c_str();
    EXPECT_EQ(t.GetNextFile(t), 2);  // the pattern may be the text itself
}

TEST_F(TxtNextFile, MissingPlaceholder) {
    CTxt t;
    // "%d" is not taken as a placeholder: the result is -1, with a message quoting the pattern. A
    // null pattern also gives -1.
    EXPECT_EQ(t.GetNextFile("log%d.txt"), -1);
    EXPECT_STREQ(t, "Missing Sequence Placeholder (%) in: log%d.txt");
    EXPECT_EQ(t.GetNextFile(nullptr), -1);
}
