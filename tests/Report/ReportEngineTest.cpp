// The report engine over text rows: pages and their limits, paragraphs, summaries at breaks,
// owner conditions, events and custom groups, and the written file.

#include "Report/ReportEngine.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Progress.h"
#include "Core/Text/TxtArray.h"
#include "Database/ReportOwner.h"
#include "tests/Report/ReportTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The opening line of a non-plain run that uses the engine's default font; tests that change the
// font settings expect their own line instead.
const char* const kFontLine = "<FontDefault size=12 face=\"Courier New\">";

// An owner that answers conditions by name, supplies custom group rows, refuses what it is
// told to, and records every event.
class CTestOwner : public CReportOwner {
  public:
    // Only "$Item" is filled, with the engine's current group value, so "@$Item" in a group line
    // prints the group row being walked ("i1", then "i2"); any other name leaves out untouched and
    // returns 0.
    int GetReportValue(CReportEngine* engine, const char* name, int, CDbRecordSet*, CTxt& out,
                       int) override {
        if (CompareNoCase(name, "$Item", 1) == 0) out = engine->GetGroupValue();
        return 0;
    }
    int GetGroupRows(CDbMgr*, const char* table, CTxtArray& out) override {
        // "$Empty" has no rows; "$Items" two; any other name is an error.
        if (CompareNoCase(table, "$Empty", 1) == 0) return 0;
        if (CompareNoCase(table, "$Items", 1) != 0) return -1;
        out.Add("i1");
        out.Add("i2");
        return 2;
    }
    int OnReportEvent(int event, CDbMgr*, const char* text, CDbRecordSet*, CReportEngine*,
                      CTxt& err) override {
        // Each event is recorded as "number:text" before it is answered, so a refused event still
        // appears in the list.
        events.push_back(std::to_string(event) + ":" + text);
        // Conditions answer 1 only for "Yes" and 0 for every other name, so "No" conditions and
        // any Cmd guarded by them stay false.
        if (event == RPT_EVT_COND) return CompareNoCase(text, "Yes", 1) == 0 ? 1 : 0;
        // On request a page end is refused with a message; the failure cases expect Run to return
        // -2 with that message as its error.
        if (event == RPT_EVT_PAGE_END && refusePageEnd) {
            err = "page refused";
            return -1;
        }
        return 0;
    }
    // Cleared between the failure cases so each case checks only its own events.
    std::vector<std::string> events;
    bool refusePageEnd = false;
};

class ReportEngineTest : public HomeTest {
  protected:
    // Reset comes before SetDbMgr; later runs of the same engine repeat this pair, after
    // ReleaseAllNodes, before loading a new definition.
    void SetUp() override {
        engine.Reset(0);
        engine.SetDbMgr(&mgr);
    }

    // Loads the definition and runs it over the text rows into "Reports/out.fpg".
    int RunReport(const std::string& xml, int plain = 0) {
        // A parse failure returns -100, a code none of the expected run results use, so the
        // caller's comparison fails visibly.
        PlainNode* node = ParseReport(root, xml);
        EXPECT_NE(node, nullptr) << xml;
        if (!node) return -100;
        EXPECT_EQ(engine.LoadDefinition(node, err), 0);
        // Run gets no record set here and reads the text rows the test placed in the manager.
        return engine.Run(nullptr, "Reports/out.fpg", plain, err, 1);
    }
    Lines Written() { return FileLines(home.File("Reports/out.fpg")); }

    CDbMgr mgr;
    CReportEngine engine;
    RootPlainNode root;
    CTxt err;
};

TEST_F(ReportEngineTest, PageHoldsOneLineLessThanMaxLinesThenFoots) {
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}, {"c"}});
    // With MaxLines 3 a page holds two lines, the head and one row, before the foot: rows a, b and
    // c give three pages of "H", row, "F", joined by "@NEWPAGE@" lines.
    ASSERT_EQ(RunReport("<Report Name='R' MaxLines='3'><Head>H</Head><Foot>F</Foot>"
                        "<Line>@Name</Line></Report>"),
              0)
        << err;
    EXPECT_EQ(Written(),
              (Lines{kFontLine, "H<br>", "a<br>", "F<br>", "@NEWPAGE@<br>", "H<br>", "b<br>",
                     "F<br>", "@NEWPAGE@<br>", "H<br>", "c<br>", "F<br>", "</font>"}));
    // The page counter is 1-based and ends at the last page: three rows, three pages.
    EXPECT_EQ(engine.page, 3);
}

TEST_F(ReportEngineTest, GroupedReportAsksTheOwner) {
    CTestOwner owner;
    mgr.SetOwner(&owner);
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}});
    // Per row, Cond 'Yes' prints its line, Cond 'No' and the Cmd guarded by it do nothing, and the
    // '$Items' group adds its two rows after the row's line.
    ASSERT_EQ(RunReport("<Report Name='R' Desc='Test'>"
                        "<Cond Name='Yes'><Line>yes @Name</Line></Cond>"
                        "<Cond Name='No'><Line>no @Name</Line></Cond>"
                        "<Group Table='$Items'><Line>- @$Item</Line></Group>"
                        "<Cmd Cond='No' NewPage='Y'/><GroupIgn/></Report>"),
              0)
        << err;
    EXPECT_EQ(Written(), (Lines{kFontLine, "yes a<br>", "- i1<br>", "- i2<br>", "yes b<br>",
                                "- i1<br>", "- i2<br>", "</font>"}));
    // The owner's progress text gives the 0-based row index, and the percentage is (index + 1) /
    // (rows + 1): with two rows 1/3 = 33.33 and 2/3 = 66.67. "1:No" appears twice per row, once
    // for the 'No' condition and once for the Cmd guarded by it.
    EXPECT_EQ(owner.events, (std::vector<std::string>{
                                "2:R", "4:R", "6:33.33\t0 of 2 - Processing R (Test)", "1:Yes",
                                "1:No", "1:No", "6:66.67\t1 of 2 - Processing R (Test)", "1:Yes",
                                "1:No", "1:No", "5:R", "3:R", "6:-3.0"}));
}

TEST_F(ReportEngineTest, FailuresStopTheRunAndWriteNothing) {
    CTestOwner owner;
    mgr.SetOwner(&owner);
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}});
    // Each case pairs a definition with the code Run must return and, where given, its exact error
    // text; refusePageEnd arms the owner for the page-limit case.
    const struct {
        const char* xml;
        int code;
        const char* message;
        bool refusePageEnd;
    } cases[] = {
        {"<Report Name='R'><Cond><Line>x</Line></Cond><Group Table='$Empty'/></Report>", -9,
         "Missing Condition Name", false},
        {"<Report Name='R'><Bogus/><Group Table='$Items'/></Report>", -8,
         "Unknown Report Tag 'Bogus'", false},
        {"<Report Name='R'><Group Table='Nope'/></Report>", -2,
         "Unknown Table 'Nope' in Report Group", false},
        {"<Report Name='R'><Group Table='$Other'/></Report>", -3, "Error in Report Group '$Other'",
         false},
        {"<Report Name='R' MaxLines='2'><Line>@Name</Line></Report>", -2, "page refused", true},
        {"<Report Name='R'><Line>@Nope</Line></Report>", -3, nullptr, false},
        {"<Report Name='R'><Summary Break='Nope'/><Line>x</Line></Report>", -4,
         "SummaryProc: Error getting field Nope (-1) Field 'Nope' not found", false},
    };
    // Reports/ must exist so the stale file can be written before each run and compared after it.
    std::filesystem::create_directories(home.File("Reports"));
    for (const auto& c : cases) {
        // The file a failed run must leave exactly as it found it.
        WriteFileText(home.File("Reports/out.fpg"), "old");
        root.ReleaseAllNodes();
        // Each case starts the same engine afresh, after the parsed nodes of the last case are
        // released.
        engine.Reset(0);
        engine.SetDbMgr(&mgr);
        owner.refusePageEnd = c.refusePageEnd;
        owner.events.clear();
        EXPECT_EQ(RunReport(c.xml), c.code) << c.xml;
        if (c.message) {
            EXPECT_STREQ(err, c.message) << c.xml;
        }
        EXPECT_EQ(ReadFileText(home.File("Reports/out.fpg")), "old") << c.xml;
        // No end events after a failure; the progress is closed all the same.
        for (const std::string& e : owner.events) EXPECT_NE(e.substr(0, 2), "3:") << c.xml;
        EXPECT_EQ(owner.events.back(), "6:-3.0") << c.xml;
    }
}

// A grouped report without database tables: "$Empty" only makes it grouped.
TEST_F(ReportEngineTest, CmdMaxLinesAppliesFromTheNextPage) {
    CTestOwner owner;
    mgr.SetOwner(&owner);
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    // MaxLines 4 lets the first page hold "H" and two rows; the Cmd's 3 applies from then on, so
    // each later page holds "H" and one row: five rows make 2 + 1 + 1 + 1 rows on four pages.
    ASSERT_EQ(RunReport("<Report Name='R' MaxLines='4'><Head>H</Head><Group Table='$Empty'/>"
                        "<Cmd MaxLines='3'/><Line>@Name</Line></Report>"),
              0)
        << err;
    EXPECT_EQ(Written(), (Lines{kFontLine, "H<br>", "a<br>", "b<br>", "@NEWPAGE@<br>", "H<br>",
                                "c<br>", "@NEWPAGE@<br>", "H<br>", "d<br>", "@NEWPAGE@<br>",
                                "H<br>", "e<br>", "</font>"}));
}

TEST_F(ReportEngineTest, ParagraphCrossingTheLimitMovesWhole) {
    CTestOwner owner;
    mgr.SetOwner(&owner);
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}});
    // Each row's paragraph is three lines. Page one holds "H" and a's three lines, four lines; b's
    // paragraph would run past the limit, so the foot closes the page and the whole paragraph
    // follows the next "H" instead of splitting.
    ASSERT_EQ(RunReport("<Report Name='R' MaxLines='6'><Head>H</Head><Foot>F</Foot>"
                        "<Paragraph Name='P' Cmd='Start'/>"
                        "<Line>@Name-1</Line><Line>@Name-2</Line><Line>@Name-3</Line>"
                        "<Paragraph Name='P' Cmd='End'/><Group Table='$Empty'/></Report>"),
              0)
        << err;
    EXPECT_EQ(Written(),
              (Lines{kFontLine, "H<br>", "a-1<br>", "a-2<br>", "a-3<br>", "F<br>", "@NEWPAGE@<br>",
                     "H<br>", "b-1<br>", "b-2<br>", "b-3<br>", "F<br>", "</font>"}));
}

// A summary prints the group that ended (the row before the break) and, at the end, the last
// group; one without a break prints only at the end, after those with one.
TEST_F(ReportEngineTest, SummariesPrintAtEachBreakAndAtTheEnd) {
    // Rows "A" and "a" make no break, so the break field is compared without case; "B" and "C"
    // each start a new group.
    SetTextRows(mgr, {"Cat", "Name"}, {{"A", "x"}, {"a", "y"}, {"B", "z"}, {"C", "w"}});
    ASSERT_EQ(RunReport("<Report Name='R'><Summary><Line>All to @Name</Line></Summary>"
                        "<Summary Break='Cat'><Line>Total @Cat (@Name)</Line></Summary>"
                        "<Line>  @Name</Line></Report>"),
              0)
        << err;
    // "Total a (y)" shows the values come from the last row of the ended group, printed before z;
    // at the end the break summary "Total C (w)" comes before the break-less "All to w", though
    // that one is declared first.
    EXPECT_EQ(Written(),
              (Lines{kFontLine, "  x<br>", "  y<br>", "Total a (y)<br>", "  z<br>",
                     "Total B (z)<br>", "  w<br>", "Total C (w)<br>", "All to w<br>", "</font>"}));
}

TEST_F(ReportEngineTest, RunWithoutRowsAndInPlainMode) {
    // No rows: the heads wait for the first row, so only the header lines and the foots.
    ASSERT_EQ(RunReport("<Report Name='R' Orient='Landscape' Font='10,Arial'><Head>H</Head>"
                        "<Foot>F</Foot><Line>@Name</Line></Report>"),
              0)
        << err;
    // Font='10,Arial' becomes the font line's size and face, and Orient adds its own header line
    // after it.
    EXPECT_EQ(Written(), (Lines{"<FontDefault size=10 face=\"Arial\">",
                                "<Orient Name=\"Landscape\">", "F<br>", "</font>"}));

    // Plain mode: no header lines, no tags, no "<br>"; the page break line stays.
    root.ReleaseAllNodes();
    // Reset and SetDbMgr again before the second run of the same engine, as SetUp does for the
    // first.
    engine.Reset(0);
    engine.SetDbMgr(&mgr);
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}});
    // RunReport's plain argument is 1 here; MaxLines 2 puts one row on a page, so two rows give
    // one page break.
    ASSERT_EQ(RunReport("<Report Name='R' MaxLines='2' Orient='Landscape'>"
                        "<Line>@/+Bold@@Name@/-Bold@</Line></Report>",
                        1),
              0)
        << err;
    EXPECT_EQ(Written(), (Lines{"a", "@NEWPAGE@<br>", "b"}));
}

TEST_F(ReportEngineTest, ResetReadsTheFontSettingsAndCutsALongFace) {
    // Written before Reset, which reads these settings; SetUp's earlier Reset saw the old values.
    IniWriteTxt("SYS", "ReportDefaultSize", "9");
    IniWriteTxt("SYS", "ReportDefaultFont", "A Very Long Font Face Name That Goes On");
    engine.Reset(0);
    EXPECT_EQ(engine.fontSize, 9);
    // The face keeps its first 31 characters; "A Very Long Font Face Name That" is exactly 31
    // long.
    EXPECT_STREQ(engine.fontFace, "A Very Long Font Face Name That");
    // Without a target the file is named after the report.
    engine.SetDbMgr(&mgr);
    ASSERT_NE(ParseReport(root, "<Report Name='Daily'/>"), nullptr);
    ASSERT_EQ(engine.LoadDefinition(root.FindTag("Report", 0, 0), err), 0);
    // With no text rows set in this test, the file holds only the font line and the closing tag.
    ASSERT_EQ(engine.Run(nullptr, nullptr, 0, err, 1), 0) << err;
    EXPECT_EQ(FileLines(home.File("Reports/Daily.fpg")),
              (Lines{"<FontDefault size=9 face=\"A Very Long Font Face Name That\">", "</font>"}));
}

// Records what the engine shows through the sink installed by SetProgressSink: each Show's text
// and how often Close is called.
class CRecordingSink : public CProgressSink {
  public:
    void Show(float, const char* text) override { shown.emplace_back(text); }
    void Close() override { ++closed; }
    std::vector<std::string> shown;
    int closed = 0;
};

// With ReportProgressExternal NO the progress goes to the progress sink, not to the owner.
TEST_F(ReportEngineTest, InternalProgressAndACallersStream) {
    // Set before Reset, which reads it, so this engine shows progress through the sink instead of
    // the owner.
    IniWriteTxt("SYS", "ReportProgressExternal", "0");
    engine.Reset(0);
    engine.SetDbMgr(&mgr);
    CRecordingSink sink;
    SetProgressSink(&sink);
    SetTextRows(mgr, {"Name"}, {{"a"}, {"b"}, {"c"}});
    PlainNode* node =
        ParseReport(root, "<Report Name='R' Desc='Daily'><Line>@Name</Line></Report>");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(engine.LoadDefinition(node, err), 0);
    FILE* stream = fopen(home.File("stream.fpg").c_str(), "w");
    ASSERT_NE(stream, nullptr);
    // A "FILE:" target with a descriptor number makes the engine write to that open stream instead
    // of a file under Reports.
    const std::string target = "FILE:" + std::to_string(fileno(stream));
    EXPECT_EQ(engine.Run(nullptr, target.c_str(), 1, err, 1), 0) << err;
    // The sink is removed before it goes out of scope, so no later show reaches a destroyed
    // object.
    SetProgressSink(nullptr);
    // Here rows count from 1, so the percentage is n / (rows + 1): 1/4 = 25.0, 2/4 = 50.0, 3/4 =
    // 75.0 for three rows, with one decimal.
    EXPECT_EQ(sink.shown, (std::vector<std::string>{"25.0\t1 of 3 - Processing R (Daily)",
                                                    "50.0\t2 of 3 - Processing R (Daily)",
                                                    "75.0\t3 of 3 - Processing R (Daily)"}));
    EXPECT_EQ(sink.closed, 1);
    // The caller's stream stays open for more.
    EXPECT_GE(fputs("end\r\n", stream), 0);
    fclose(stream);
    // Plain mode writes rows without tags; the engine's lines and the caller's own all end in CR
    // LF, which FileLines requires.
    EXPECT_EQ(FileLines(home.File("stream.fpg")), (Lines{"a", "b", "c", "end"}));
}

}  // namespace
