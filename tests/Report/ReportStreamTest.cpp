// A report of many megabytes reaches its file in pieces while it runs: paragraphs still move
// whole to the next page across those pieces, and a run failing late leaves the old file and
// no temporary file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Database/ReportOwner.h"
#include "Report/ReportEngine.h"
#include "tests/Report/ReportTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

const char kFontLine[] = "<FontDefault size=12 face=\"Courier New\">";

// Answers "$RptProc" for every row, refusing the row failRow; "$Empty" groups have no rows.
class CRowOwner : public CReportOwner {
  public:
    int GetReportValue(CReportEngine*, const char* name, int row, CDbRecordSet*, CTxt& out,
                       int) override {
        if (CompareNoCase(name, "$RptProc", 1) == 0 && row == failRow) {
            out = "row refused";
            return -1;
        }
        return 0;
    }
    int GetGroupRows(CDbMgr*, const char*, CTxtArray&) override { return 0; }
    int failRow = -1;
};

class ReportStreamTest : public HomeTest {
  protected:
    void SetUp() override {
        engine.Reset(0);
        engine.SetDbMgr(&mgr);
        mgr.SetOwner(&owner);
        // A big value and a small one a row: the output passes each piece's size on a line
        // of a big value, the first line of a paragraph.
        for (int i = 0; i < kRows; ++i) {
            values.push_back("r" + std::to_string(i) + std::string(200000 + i, 'a' + i % 26));
            smalls.push_back("s" + std::to_string(i));
        }
        CDbTextRecordSet& trs = mgr.GetTextRecordSet();
        trs.ClearAll();
        trs.AddFieldName("Name");
        trs.AddFieldName("Small");
        for (int i = 0; i < kRows; ++i) trs.AddRow((values[i] + "\t" + smalls[i] + "\t").c_str());
        trs.CurRow = 0;
        std::filesystem::create_directories(home.File("Reports"));
    }
    int Run(const char* xml) {
        PlainNode* node = ParseReport(root, xml);
        EXPECT_NE(node, nullptr);
        if (!node || engine.LoadDefinition(node, err) < 0) return -100;
        return engine.Run(nullptr, "Reports/out.fpg", 0, err, 1);
    }
    // Files in Reports/ besides out.fpg.
    std::vector<std::string> Strays() {
        std::vector<std::string> out;
        for (const auto& f : std::filesystem::directory_iterator(home.File("Reports")))
            if (f.path().filename() != "out.fpg") out.push_back(f.path().filename());
        return out;
    }

    static constexpr int kRows = 60;  // 12 MB of output
    std::vector<std::string> values, smalls;
    CDbMgr mgr;
    CRowOwner owner;
    CReportEngine engine;
    RootPlainNode root;
    CTxt err;
};

TEST_F(ReportStreamTest, ParagraphsMoveWholeAcrossThePiecesOfALongReport) {
    // Six lines a page: the head and one paragraph of three lines fit, the next paragraph
    // starts on the page and moves whole once the limit is reached.
    ASSERT_EQ(Run("<Report Name='R' MaxLines='6'><Head>H</Head><Foot>F</Foot>"
                  "<Paragraph Name='P' Cmd='Start'/>"
                  "<Line>@Name</Line><Line>@Small-2</Line><Line>@Small-3</Line>"
                  "<Paragraph Name='P' Cmd='End'/><Group Table='$Empty'/></Report>"),
              0)
        << err;
    Lines expected{kFontLine};
    for (int i = 0; i < kRows; ++i) {
        if (i > 0) expected.push_back("@NEWPAGE@<br>");
        expected.push_back("H<br>");
        expected.push_back(values[i] + "<br>");
        expected.push_back(smalls[i] + "-2<br>");
        expected.push_back(smalls[i] + "-3<br>");
        expected.push_back("F<br>");
    }
    expected.push_back("</font>");
    const Lines written = FileLines(home.File("Reports/out.fpg"));
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_TRUE(written[i] == expected[i]) << "line " << i << ": " << written[i].substr(0, 20);
    EXPECT_EQ(engine.GetLineCount(), static_cast<long long>(expected.size()));
    EXPECT_TRUE(Strays().empty());
}

TEST_F(ReportStreamTest, ALateFailureKeepsTheOldFileAndLeavesNoPieces) {
    WriteFileText(home.File("Reports/out.fpg"), "old");
    owner.failRow = kRows - 5;  // megabytes have been written by then
    EXPECT_EQ(Run("<Report Name='R'><Line>@Name</Line><Line>@Name again</Line></Report>"), -1);
    EXPECT_STREQ(err, "row refused");
    EXPECT_EQ(ReadFileText(home.File("Reports/out.fpg")), "old");
    EXPECT_TRUE(Strays().empty());

    // The next run of the same engine writes the whole report.
    owner.failRow = -1;
    engine.Reset(0);
    engine.SetDbMgr(&mgr);
    root.ReleaseAllNodes();
    ASSERT_EQ(Run("<Report Name='R'><Line>@Name</Line></Report>"), 0) << err;
    const Lines written = FileLines(home.File("Reports/out.fpg"));
    ASSERT_GT(written.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(written[1], values[0] + "<br>");
    EXPECT_EQ(written.back(), "</font>");
    EXPECT_TRUE(Strays().empty());
}

}  // namespace
