// The summary report: the built-in definition, the rows of a fixed history in a date range,
// the page file against a golden copy, the viewer's start, and the failures that write nothing.

#include "Tracker/ChartData.h"
#include "Tracker/SummaryReport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Core/XML/PlainNode.h"
#include "Database/DbMgr.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

namespace fs = std::filesystem;

// Directory of the report test data; the trailing slash lets a file name be appended directly, as
// in kData + "summary_golden.fpg".
const std::string kData = CHRONOTALLY_TEST_DATA "/reports/";

// Each test starts from TrackerTest's model with a fixed 11-event history loaded, and with the
// viewer launch replaced by a recorder so no program is started.
class SummaryReportTest : public TrackerTest {
  protected:
    void SetUp() override {
        TrackerTest::SetUp();
        IniWriteTxt("Database", "DbErrBox", "NO");
        report = std::make_unique<CSummaryReport>(*model);
        // Each launch is recorded and reported as started (1). Tests read launched to check how
        // many viewers would have run and with which arguments; an empty vector shows nothing was
        // started.
        report->launch = [this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return 1;
        };
        // The history must be in place as tasks.csv in the test home before LoadEvents reads it.
        fs::copy_file(kData + "summary_history.csv", home.File("tasks.csv"));
        CTxt error;
        ASSERT_EQ(model->LoadEvents(error), 12) << error;  // header and 11 events
    }
    void TearDown() override {
        // The database belongs to the test, not to the model.
        model->accessDb = nullptr;
        model->odbcDb = nullptr;
    }

    // Opens the local event database and makes the report its owner.
    void Connect() {
        // The manager creates the database file when it is absent, so every test starts from the
        // same empty file. Any result of 0 or more counts as success.
        db = std::make_unique<CDbMgr>();
        CTxt error;
        ASSERT_GE(db->OpenConnection(CDbMgr::OptCreateMdb, error, home.File("tasks.sqlite").c_str(),
                                     nullptr),
                  0)
            << error;
        // The model gets the connection before AttachToDatabases runs, so the report attaches to a
        // model that already has one.
        model->accessDb = db.get();
        report->AttachToDatabases();
    }
    // "RptMain" is the built-in report name. On failure err receives the message that the failure
    // tests compare.
    int Run(const char* name = "RptMain") { return report->Run(name, err); }
    // Counts the elements tagged Report, in any case, under the first ReportSection. The result is
    // 0 when the document has no such section.
    int ReportCount() {
        PlainNode* section = model->tree.FindTag("ReportSection", 0, 0);
        int n = 0;
        for (int i = 0; section && i < section->GetNumChildren(); ++i)
            n += CompareNoCase(section->GetChild(i)->GetTag(), "Report", 1) == 0;
        return n;
    }
    // Returns an empty list when the Reports folder does not exist yet. directory_iterator gives
    // no fixed order, so callers sort before comparing.
    std::vector<std::string> PageFiles() {
        std::vector<std::string> files;
        if (fs::exists(home.File("Reports")))
            for (const auto& e : fs::directory_iterator(home.File("Reports")))
                files.push_back(e.path().filename().string());
        return files;
    }

    std::unique_ptr<CDbMgr> db;
    std::unique_ptr<CSummaryReport> report;
    std::vector<std::vector<std::string>> launched;
    CTxt err;
};

// A fixed history in a date range with every column and summary on, on 3 March 2008 at 09:00.
TEST_F(SummaryReportTest, PageFileEqualsTheGoldenCopy) {
    Connect();
    // Range 13 takes the stored dates. The page file name comes from the fixed clock, so 3 March
    // 2008 09:00:00 gives Summary_20080303_090000.fpg.
    model->reportParameter = "1|1|1|1|1|1|1|13|01/31/2008 00:00:00|02/04/2008 23:59:59|";
    ASSERT_EQ(Run(), 0) << err;
    EXPECT_STREQ(report->lastPageFile, "Reports/Summary_20080303_090000.fpg");
    const std::string written = ReadFileText(home.File("Reports/Summary_20080303_090000.fpg"));
    const std::string golden = kData + "summary_golden.fpg";
    // With CHRONOTALLY_UPDATE_GOLDEN set, the golden copy is first rewritten from this output, so
    // the next comparison only confirms the write.
    if (getenv("CHRONOTALLY_UPDATE_GOLDEN")) WriteFileText(golden, written);
    EXPECT_EQ(written, ReadFileText(golden));

    ASSERT_EQ(launched.size(), 1u);
    // The viewer gets exactly two arguments: its program path, then the full path of the new page
    // file.
    ASSERT_EQ(launched[0].size(), 2u);
    EXPECT_EQ(fs::path(launched[0][0]).filename(), "FolioViewer");
    EXPECT_EQ(launched[0][1], home.File("Reports/Summary_20080303_090000.fpg"));
}

TEST_F(SummaryReportTest, BuiltInDefinitionIsAddedOnceAndDumped) {
    Connect();
    // The default choices with range 3 and no date fields after it.
    model->reportParameter = "1|0|1|1|1|1|0|3|";
    ASSERT_EQ(ReportCount(), 0);
    ASSERT_EQ(Run(), 0) << err;
    EXPECT_EQ(ReportCount(), 1);
    EXPECT_NE(ReadFileText(home.File("Save.xml")).find("RptMain"), std::string::npos);

    // The second run, a second later, finds it and writes a file of its own.
    clock.Advance(1);
    // The file name carries the seconds, so a run one second later gives 090001 and does not
    // overwrite the first page.
    ASSERT_EQ(Run(), 0) << err;
    EXPECT_EQ(ReportCount(), 1);
    std::vector<std::string> files = PageFiles();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Summary_20080303_090000.fpg",
                                               "Summary_20080303_090001.fpg"}));

    // Without dates every event is kept and the dates print as empty text.
    const std::string page = ReadFileText(home.File("Reports/Summary_20080303_090001.fpg"));
    // The empty dates leave two spaces around "between" and nothing after "and".
    EXPECT_NE(page.find(" For Events between  and <br>\r\n"), std::string::npos);
    EXPECT_NE(page.find("01/30/2008 16:00:00"), std::string::npos);
    EXPECT_NE(page.find("03/01/2008 08:00:00"), std::string::npos);
    EXPECT_EQ(launched.size(), 2u);
}

TEST_F(SummaryReportTest, FailuresWriteNoFileAndStartNothing) {
    const std::string doc = home.File("tasks.krn");
    const struct {
        const char* what;
        bool connect;
        const char* parameter;
        const char* report;
        int code;
        std::string message;
    } cases[] = {
        {"no connection", false, "1|0|1|1|1|1|0|3|", "RptMain", -2,
         "Database Connection not found in " + doc},
        {"no events in range", true, "1|0|1|1|1|1|0|13|01/01/1999 00:00:00|12/31/1999 23:59:59|",
         "RptMain", -3,
         "No Data generated for Report RptMain (Try again with different Input)\r\n\r\n"
         "(Table=, SQL=)"},
        {"unknown report", true, "", "Weekly", -2, "Report 'Weekly' not found in " + doc},
    };
    // The cases run in order. The first needs no connection, and Connect then runs only once for
    // the cases after it, because db stays set.
    for (const auto& c : cases) {
        if (c.connect && !db) Connect();
        model->reportParameter = c.parameter;
        EXPECT_EQ(Run(c.report), c.code) << c.what;
        EXPECT_EQ(std::string(err), c.message) << c.what;
    }
    // No ReportSection at all.
    ASSERT_EQ(LoadTaskText(*model,
                           "<ROOT><SystemSection/><CategorySection><Category Name='A'/>"
                           "</CategorySection></ROOT>"),
              0);
    // After loading a document with no ReportSection at all, Run gives -1. The earlier failures
    // gave -2 or -3.
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(std::string(err), "ReportSection not found in " + doc);

    // This covers all four failures above: none of them left a page file or started the viewer.
    EXPECT_TRUE(PageFiles().empty());
    EXPECT_TRUE(launched.empty());
}

TEST_F(SummaryReportTest, MenuCommandShowsTheFailure) {
    // No Connect here, so the menu command fails with -2. The model still holds the default
    // parameter text, and the failure is also shown to the user.
    EXPECT_EQ(report->ViewSummaryReport(), -2);
    EXPECT_STREQ(model->reportParameter, "1|0|1|1|1|1|0|3|");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Database Connection not found in " + home.File("tasks.krn"));
    // Only the icon bits are compared, so the buttons in the box type do not matter.
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
}

TEST_F(SummaryReportTest, ViewerBesideTheProgramComesFirst) {
    const std::string dir = home.File("bin");
    fs::create_directories(dir);
    // Without an executable viewer file in the folder, the bare name is returned.
    EXPECT_EQ(CSummaryReport::FindViewer(dir.c_str()), "FolioViewer");
    WriteFileText(dir + "/FolioViewer", "#!/bin/sh\n");
    EXPECT_EQ(CSummaryReport::FindViewer(dir.c_str()), "FolioViewer");  // not executable
    chmod((dir + "/FolioViewer").c_str(), 0755);
    EXPECT_EQ(CSummaryReport::FindViewer(dir.c_str()), dir + "/FolioViewer");
    // A trailing slash on the folder gives the same path, with no doubled separator.
    EXPECT_EQ(CSummaryReport::FindViewer((dir + "/").c_str()), dir + "/FolioViewer");
}

}  // namespace

// Asked for in ReportParameter, the chart page comes first: the day bars and the shares in the
// page file's own mark-up, one rectangle per category and day with time.
TEST_F(SummaryReportTest, ChartPageComesFirstWhenAskedFor) {
    Connect();
    ASSERT_EQ(Run(), 0) << err;
    const std::string plain = ReadFileText(home.File("Reports/Summary_20080303_090000.fpg"));
    // The default parameter has no eleventh field, so the page has no chart.
    EXPECT_EQ(plain.find("Hours per day"), std::string::npos);

    // Range 12, empty dates and an eleventh field of 1. ViewSummaryReport reads this stored text,
    // and the unchanged clock makes it rewrite the same page file.
    IniWriteTxt("KRNMgr", "ReportParameter", "1|0|1|1|1|1|0|12|||1|");
    ASSERT_EQ(report->ViewSummaryReport(), 0);
    const std::string page = ReadFileText(home.File("Reports/Summary_20080303_090000.fpg"));
    const size_t chart = page.find("Hours per day"), firstBreak = page.find("@NEWPAGE@");
    ASSERT_NE(chart, std::string::npos) << page.substr(0, 2000);
    EXPECT_LT(chart, firstBreak);
    // rfind from position 0 only matches at the start, so this checks that the page begins with
    // <FontDefault.
    EXPECT_EQ(page.rfind("<FontDefault", 0), 0u);
    if (const char* dir = std::getenv("CHRONOTALLY_SHOT_DIR"))
        WriteFileText(std::string(dir) + "/chart-page.fpg", page);
    CHLXDateTime none, now;
    now.SetNow();
    CChartData data;
    // The same chart data the page is built from, with no start or end date. Each day-and-category
    // entry with seconds above 0 is one bar segment.
    BuildChartData(*model, none, none, now, data);
    size_t segments = 0;
    for (const auto& day : data.daySeconds)
        for (const long long s : day) segments += s > 0 ? 1 : 0;
    size_t rects = 0;
    // Counts only the <Rect, marks before the first page break, that is, on the chart page.
    for (size_t at = page.find("<Rect,"); at < firstBreak; at = page.find("<Rect,", at + 1))
        ++rects;
    EXPECT_EQ(rects, segments + data.categories.size());  // bars, then one share bar each
    for (const CChartCategory& c : data.categories)
        EXPECT_NE(page.find(c.name + "<br></B>"), std::string::npos) << c.name;
}
