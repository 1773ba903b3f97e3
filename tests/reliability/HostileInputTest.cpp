// Hostile files: binary garbage, NUL bytes, a 10 MB line, 10,000 nested tags, invalid dates
// and wrong field counts as task documents, histories, settings, page files and report
// definitions. Each gives the system's codes and messages and finishes; the sanitizer build
// stops on any access outside a buffer.

#include <filesystem>
#include <random>
#include <string>

#include "Core/Graph/RecordingDrawContext.h"
#include "Core/Runtime/Ini.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"
#include "Database/DbMgr.h"
#include "Report/ReportEngine.h"
#include "Tracker/TrackerModel.h"
#include "Viewer/PageFile.h"
#include "tests/Report/ReportTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Header row of a history file; each history case except garbage and tags starts with it, and the
// expected line counts include it.
const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

// 65,536 bytes from a generator with a fixed seed, so every run feeds the same garbage and a
// failure can be reproduced.
std::string Garbage() {
    std::mt19937 rng(7);
    std::string s(65536, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// depth opening tags followed by as many closing ones. For example, Nested(2) is "<a><a></a></a>".
// At 10,000 it tests how deep a parser goes.
std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
}

// 10 << 20 = 10,485,760 bytes of 'x', shared by the long-line cases.
const std::string kLongLine(10 << 20, 'x');

class HostileInput : public HomeTest {
  protected:
    CScriptedUiHost ui;
};

TEST_F(HostileInput, TaskDocumentsAreRefusedWithTheirCodes) {
    // The NUL cases give an explicit length, so the string keeps the NUL and everything after it,
    // which a plain literal would cut short.
    const struct {
        const char* name;
        std::string text;
        int code;
        const char* message;  // %s: the file
    } cases[] = {
        {"garbage", Garbage(), -3, "No System Section found in '%s'"},
        {"nul", std::string("<KRN>\0<SystemSection/></KRN>", 29), -2, "Parse Erorr in '%s' (-103)"},
        {"long line", "<KRN a=\"" + kLongLine + "\"/>", -2, "Parse Erorr in '%s' (-103)"},
        {"nested", Nested(10000), -2, "Parse Erorr in '%s' (-103)"},
        {"no categories", "<KRN><SystemSection/></KRN>", -4, "No Categories found in '%s'"},
    };
    // Each case is written to the same bad.krn and loaded by a fresh model. The return code and
    // the error, formatted with the file's path, must both match.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.File("bad.krn");
        WriteFileText(path, c.text);
        CTrackerModel model;
        CTxt error;
        EXPECT_EQ(model.Load(path.c_str(), error), c.code);
        CTxt expected;
        expected.Format(c.message, path.c_str());
        EXPECT_STREQ(error, expected);
        // The model leaves scope at the end of the iteration with its filePath set to away.krn
        // instead of the case file.
        model.filePath = home.File("away.krn").c_str();
    }
}

// One valid event. A case that ends with it expects exactly one event, showing that readable lines
// still load after the broken ones.
TEST_F(HostileInput, HistoriesLoadOnlyTheirReadableLines) {
    const std::string good =
        "u,Work,P,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,Work/P/\r\n";
    // lines is the exact return of LoadEvents, counting the header. For example, "bad dates" has
    // the header, three bad lines and the good one, which gives 5. -2 asks only for at least one
    // line.
    const struct {
        const char* name;
        std::string text;
        int lines, events;
    } cases[] = {
        {"garbage", Garbage(), -2, 0},
        {"nul", std::string(kHeader) + std::string("u,W\0rk,P,3/3/2008", 17) + "\r\n" + good, 4, 1},
        {"long line", std::string(kHeader) + kLongLine + "\r\n" + good, 3, 1},
        {"bad dates",
         std::string(kHeader) + "u,W,P,13/45/2008 25:61:61,,0,0,2,B,,W/P/\r\n" +
             "u,W,P,2/30/2008 09:00:00,,0,0,2,B,,W/P/\r\nu,W,P,,,0,0,2,B,,W/P/\r\n" + good,
         5, 1},
        {"field counts", std::string(kHeader) + "u,W,P\r\n,,,,,,,,,\r\n" + good, 4, 1},
        {"tags without a line end", Nested(10000), 0, 0},  // set aside as a torn line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(home.File("h.csv"), c.text);
        // Removes the torn file left by an earlier case. The last case has no line end at all, so
        // it is set aside as torn and loads 0 lines.
        std::filesystem::remove(home.File("h.csv.torn"));
        CTrackerModel model;
        // LoadEvents takes no path; filePath is h.krn while the history was written as h.csv.
        model.filePath = home.File("h.krn").c_str();
        CTxt error;
        const int lines = model.LoadEvents(error);
        if (c.lines >= 0) {
            EXPECT_EQ(lines, c.lines);
        } else {
            EXPECT_GE(lines, 1);  // whatever the garbage's line ends make of it
        }
        EXPECT_EQ(model.events.GetSize(), c.events);
        model.filePath = home.File("away.krn").c_str();
    }
}

TEST_F(HostileInput, SettingsFilesReadWithinTheirLimits) {
    const std::string file = home.File("s.ini");
    const struct {
        const char* name;
        std::string text;
        const char* key;
        std::string value;
    } cases[] = {
        {"garbage", Garbage(), "Key", "def"},
        {"nul", std::string("[SYS]\r\nKey=a\0b\r\nNext=2\r\n", 24), "Next", "2"},
        {"long line", "[SYS]\r\nKey=" + kLongLine + "\r\nNext=3\r\n", "Key",
         std::string(INI_VALUE_MAX, 'x')},
        {"long line, next key", "[SYS]\r\nKey=" + kLongLine + "\r\nNext=3\r\n", "Next", "3"},
        {"brackets", "[SYS\r\n[[SYS]]\r\nKey=1\r\n", "Key", "def"},
    };
    // Each case reads one key of section SYS with default "def". The long value comes back cut to
    // INI_VALUE_MAX characters, and the key after it is still found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(file, c.text);
        CTxt out;
        IniReadTxt("SYS", c.key, "def", out, file.c_str());
        EXPECT_EQ(std::string(out), c.value);
        // A write keeps the file whole: the key reads back, the rest stays.
        ASSERT_NE(IniWriteTxt("SYS", "Written", "yes", file.c_str()), 0);
        IniReadTxt("SYS", "Written", "", out, file.c_str());
        EXPECT_STREQ(out, "yes");
        // At least half the original bytes must remain after the write, so a write that cut the
        // file off at its bad content fails the check.
        EXPECT_GE(std::filesystem::file_size(file), c.text.size() / 2);
    }
}

TEST_F(HostileInput, PageFilesIndexDrawAndSearch) {
    const struct {
        const char* name;
        std::string text;
        int pages;
    } cases[] = {
        {"garbage", Garbage(), -1},
        {"nul", std::string("a<br>\r\n\0@NEWPAGE@<br>\r\nb<br>\r\n", 30), -1},
        {"long line", kLongLine + "\r\n@NEWPAGE@<br>\r\nend<br>\r\n", 2},
        {"nested", Nested(10000), 1},
        {"bad tags",
         "<FontDefault size=-5 face=\"" + std::string(300, 'f') +
             "\">\r\n<b><i><u>x<br>\r\n<img src=\"/nonexistent\" w=1e308><br>\r\n",
         1},
    };
    // pages -1 only asks for at least one page, since garbage and a NUL leave the page count to
    // the content.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = home.File(std::string(c.name) == "nul" ? "n.fpg" : "p.fpg");
        WriteFileText(path, c.text);
        CPageFile doc;
        doc.Open(path.c_str());
        CDeviceCaps caps;
        caps.width = 816;
        caps.height = 1056;
        CRecordingDrawContext dc(caps);
        // Painting into a recording context of fixed size runs layout over each hostile file
        // without a display.
        doc.Paint(dc);
        if (c.pages > 0) {
            EXPECT_EQ(doc.GetPageCount(), c.pages);
        } else {
            EXPECT_GE(doc.GetPageCount(), 1);
        }
        CTxt err;
        // A search for text that is not there must return 0 on every case.
        EXPECT_EQ(doc.Find("no such text anywhere", 0, 0, err), 0);
    }
}

TEST_F(HostileInput, ReportDefinitionsAreReadOrRefused) {
    CDbMgr mgr;
    // Three text rows for the definitions that load, so Run has data for their @Name lines.
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}, {"c"}});
    const struct {
        const char* name;
        std::string xml;
        int loaded;  // 1 a definition is found (and run over three rows)
    } cases[] = {
        {"nested", "<Report Name=\"n\">" + Nested(10000) + "</Report>", 0},
        {"zero lines per page",
         "<Report Name=\"z\" MaxLines=\"0\"><Head>H</Head><Line>@Name</Line></Report>", 1},
        {"negative lines per page",
         "<Report Name=\"m\" MaxLines=\"-7\"><Head>H</Head><Line>@Name</Line></Report>", 1},
        {"huge font", "<Report Name=\"f\" Font=\"99999999999,\"><Line>@Name</Line></Report>", 1},
        {"garbage attributes",
         "<Report Name=\"g\" MaxLines=\"x\" Font=\",,,\" "
         "Orient=\"\x01\"><Line>@Name</Line></Report>",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RootPlainNode root;
        PlainNode* node = ParseReport(root, c.xml);
        // Only the nested case is refused by the parser; every definition with odd attribute
        // values must parse, load and run.
        EXPECT_EQ(node != nullptr, c.loaded == 1);
        if (!node) continue;
        CReportEngine engine;
        engine.Reset(0);
        engine.SetDbMgr(&mgr);
        CTxt err;
        ASSERT_EQ(engine.LoadDefinition(node, err), 0) << err;
        const std::string target = home.File("Reports/out.fpg");
        EXPECT_EQ(engine.Run(nullptr, target.c_str(), 1, err, 1), 0) << err;
        EXPECT_TRUE(std::filesystem::exists(target));
    }
}

}  // namespace
