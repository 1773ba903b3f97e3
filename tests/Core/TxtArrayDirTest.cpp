// CTxtArray: directory listings, time-key styles and the file-tree loader.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Core/Runtime/Log.h"
#include "Core/Text/TxtArray.h"
#include "tests/support/TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

Strings Texts(const CTxtArray& a) {
    Strings v;
    for (int i = 0; i < a.GetSize(); i++) {
        const char* s = a.GetAtTxt(i);
        v.push_back(s ? s : "<null>");
    }
    return v;
}

void SetModTime(const std::string& path, time_t sec, long nsec) {
    struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::vector<std::string> traces;
void Capture(const char* category, const char* text, int) {
    traces.push_back(std::string(category) + ": " + text);
}

}  // namespace

// d/ b.xml A.XML c.txt arc.tar.xml sub/ x.xml up -> .. deep/ y.Xml
//    link -> sub   broken -> nowhere
class TxtArrayDir : public HomeTest {
  protected:
    void SetUp() override {
        d = home.File("d");
        for (const char* dir : {"d", "d/sub", "d/sub/deep"}) mkdir(home.File(dir).c_str(), 0755);
        for (const char* f : {"d/b.xml", "d/A.XML", "d/c.txt", "d/arc.tar.xml", "d/sub/x.xml",
                              "d/sub/deep/y.Xml"}) {
            WriteFileText(home.File(f), "x");
        }
        ASSERT_EQ(symlink("sub", home.File("d/link").c_str()), 0);
        ASSERT_EQ(symlink("..", home.File("d/sub/up").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", home.File("d/broken").c_str()), 0);
    }
    std::string P(const char* rel) const { return d + "/" + rel; }
    std::string d;
};

TEST_F(TxtArrayDir, ListingsByPatternDescendAndNoFiles) {
    struct Case {
        const char* pattern;
        int descend, noFiles;
        Strings expected;  // relative to d, sorted
    } cases[] = {
        {nullptr, 0, 0, {"A.XML", "arc.tar.xml", "b.xml", "c.txt", "link", "sub"}},
        {"*.XmL", 0, 0, {"A.XML", "arc.tar.xml", "b.xml"}},
        {"*.*", 0, 1, {"A.XML", "arc.tar.xml", "b.xml", "c.txt"}},
        // A folder is listed after what it holds; links to folders are not entered, so the
        // loop through sub/up ends there.
        {"",
         1,
         0,
         {"A.XML", "arc.tar.xml", "b.xml", "c.txt", "link", "sub", "sub/deep", "sub/deep/y.Xml",
          "sub/up", "sub/x.xml"}},
        // The pattern applies to folders too, so none is entered.
        {"*.xml", 1, 0, {"A.XML", "arc.tar.xml", "b.xml"}},
        // An extension filter ("!ext") compares the second '.' field and lists no folders.
        {"!xml", 1, 0, {"A.XML", "b.xml", "sub/deep/y.Xml", "sub/x.xml"}},
        {"!tar", 0, 0, {"arc.tar.xml"}},
        {"q*", 1, 0, {}},
    };
    CTxtArray a;
    for (const Case& c : cases) {
        Strings expected;
        for (const std::string& rel : c.expected) expected.push_back(P(rel.c_str()));
        int n = a.LoadFromDir(d.c_str(), c.descend, c.noFiles, c.pattern, 0, 0);
        EXPECT_EQ(n, static_cast<int>(expected.size())) << (c.pattern ? c.pattern : "null");
        EXPECT_EQ(Texts(a), expected) << (c.pattern ? c.pattern : "null");
    }
}

TEST_F(TxtArrayDir, MissingFolderAndTrailingSlash) {
    CTxtArray a;
    a.Add("stale");
    EXPECT_EQ(a.LoadFromDir(home.File("none").c_str(), 1, 0, nullptr, 0, 0), -1);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.LoadFromFilesFromTree(home.File("none").c_str(), "", 0, 0), 0);

    std::string slash = d + "/sub/";
    EXPECT_EQ(a.LoadFromDir(slash.c_str(), 0, 0, "*.xml", 0, 0), 1);
    EXPECT_EQ(Texts(a), (Strings{P("sub/x.xml")}));
}

TEST_F(TxtArrayDir, UnsortedListingsTakeFolderEntriesInNameOrder) {
    CTxtArray a;
    EXPECT_EQ(a.LoadFromDirNoSort(d.c_str(), 1, 0, nullptr, 0, 0), 10);
    EXPECT_EQ(Texts(a),
              (Strings{P("A.XML"), P("arc.tar.xml"), P("b.xml"), P("c.txt"), P("link"),
                       P("sub/deep/y.Xml"), P("sub/deep"), P("sub/up"), P("sub/x.xml"), P("sub")}));

    EXPECT_EQ(a.LoadFromFilesFromTree(d.c_str(), "xml", 0, 0), 4);
    EXPECT_EQ(Texts(a), (Strings{P("A.XML"), P("b.xml"), P("sub/deep/y.Xml"), P("sub/x.xml")}));
    // Without a filter every file (not folder) of the tree; "up" is a link to a folder.
    EXPECT_EQ(a.LoadFromFilesFromTree(d.c_str(), nullptr, 0, 0), 6);
    EXPECT_EQ(a.GetAtTxt(5), P("sub/x.xml"));
}

// Modification times given in reverse name order: sorting by the time key must undo it.
TEST_F(TxtArrayDir, TimeKeysSortOldestFirst) {
    CScopedTimeZone tz("UTC");
    std::string t = home.File("t");
    mkdir(t.c_str(), 0755);
    const char* names[] = {"a.log", "b.log", "c.log"};
    time_t base = LocalTime(2024, 3, 5, 14, 30, 5);
    for (int i = 0; i < 3; i++) {
        std::string f = t + "/" + names[i];
        WriteFileText(f, "x");
        SetModTime(f, base - 100 * i, 123456789);  // a newest, c oldest
    }

    CTxtArray a;
    EXPECT_EQ(a.LoadFromDirSortTimeStyle(2, t.c_str(), 0, 0, nullptr, 0, 0), 3);
    EXPECT_EQ(a.TimeStyle, 2);
    EXPECT_EQ(Texts(a),
              (Strings{"20240305|142645.123|" + t + "/c.log", "20240305|142825.123|" + t + "/b.log",
                       "20240305|143005.123|" + t + "/a.log"}));

    EXPECT_EQ(a.LoadFromDirSortTimeStyle(3, t.c_str(), 0, 0, nullptr, 0, 0), 3);
    auto numKey = [](time_t sec) { return std::to_string(sec) + "|"; };  // 10 digits now
    EXPECT_EQ(Texts(a), (Strings{numKey(base - 200) + t + "/c.log",
                                 numKey(base - 100) + t + "/b.log", numKey(base) + t + "/a.log"}));

    // An early time keeps the fixed width of the numeric key.
    SetModTime(t + "/a.log", 12345, 0);
    EXPECT_EQ(a.LoadFromDir(t.c_str(), 0, 0, "a.*", 0, 0), 1);
    EXPECT_EQ(Texts(a), (Strings{"000012345|" + t + "/a.log"}));

    // The tree loader uses the same keys and keeps the folder's name order.
    a.TimeStyle = 3;
    EXPECT_EQ(a.LoadFromFilesFromTree(t.c_str(), "log", 0, 0), 3);
    EXPECT_EQ(Texts(a), (Strings{"000012345|" + t + "/a.log", numKey(base - 100) + t + "/b.log",
                                 numKey(base - 200) + t + "/c.log"}));

    a.TimeStyle = 0;
    EXPECT_EQ(a.LoadFromDir(t.c_str(), 0, 0, nullptr, 0, 0), 3);
    EXPECT_EQ(a.GetAtTxt(0), t + "/a.log");
}

// Creation order differs from name order; the files are made a little apart, since the key
// has millisecond resolution.
TEST_F(TxtArrayDir, CreationTimeKeysSortOldestFirst) {
    std::string t = home.File("t");
    mkdir(t.c_str(), 0755);
    for (const char* name : {"z.txt", "m.txt", "a.txt"}) {
        WriteFileText(t + "/" + name, "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    CTxtArray a;
    EXPECT_EQ(a.LoadFromDirSortTime(t.c_str(), 0, 0, nullptr, 0, 0), 3);
    EXPECT_EQ(a.TimeStyle, 1);
    std::regex key(R"(^\d{8}\|\d{6}\.\d{3}\|(.*)$)");
    Strings paths;
    for (const std::string& s : Texts(a)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(s, m, key)) << s;
        paths.push_back(m[1]);
    }
    EXPECT_EQ(paths, (Strings{t + "/z.txt", t + "/m.txt", t + "/a.txt"}));
}

TEST_F(TxtArrayDir, VerboseListingTracesEachStep) {
    traces.clear();
    SetLogEcho(Capture);
    CTxtArray a;
    std::string sub = d + "/sub";
    EXPECT_EQ(a.LoadFromDir(sub.c_str(), 0, 1, "*.xml", 0, 2), 1);
    EXPECT_EQ(a.LoadFromFilesFromTree(sub.c_str(), "xml", 0, 1), 2);
    SetLogEcho(nullptr);

    auto has = [](const std::string& prefix) {
        return std::any_of(traces.begin(), traces.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    };
    std::string head = "LoadFromDir: Dir=" + sub + ", Desc=0, File=1, Path=*.xml, nLev=0";
    EXPECT_TRUE(has(head));
    EXPECT_TRUE(has(head + ", hFindFn="));
    EXPECT_TRUE(has("LoadFromDir: Dir=" + sub + ", nLev=0, File=" + sub + "/x.xml"));
    EXPECT_TRUE(has("LoadFromDir: Dir=" + sub + ", nLev=0, Found File=" + sub + "/x.xml"));
    EXPECT_TRUE(has(head + ", Sort 1 Files"));
    EXPECT_TRUE(has(head + ", Sort 1 Files - Completed"));
    EXPECT_TRUE(has("LoadFromTree: Dir=" + sub + ", Ext=xml, nLev=0"));
    EXPECT_TRUE(has("LoadFromTree: Dir=" + sub + "/deep, Ext=xml, nLev=1"));
    EXPECT_TRUE(
        has("LoadFromTree: Dir=" + sub + "/deep, nLev=1, Found File=" + sub + "/deep/y.Xml"));
}
