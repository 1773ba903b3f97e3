// "Team Summary" from the report dialog of the window: the choice and its grouping are kept,
// the local table's events are summed by the database into a page file, and the viewer is
// started on it; without events in the range nothing is written.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "Tracker/App/ReportParamDlg.h"
#include "Tracker/CommandIds.h"
#include "Tracker/SummaryReport.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrTeamSummary : public KRNMgrTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(Start(), 1);
        app->Report()->launch = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return 1;
        };
    }

    // Chooses the team summary grouped by `by` (list position) over range, and runs it.
    void RunTeamSummary(int by, int range) {
        WhenModalShown<CReportParamDlg>([by, range](CReportParamDlg* dlg) {
            dlg->reportKind->setCurrentIndex(1);
            EXPECT_FALSE(dlg->chargesColumn->isEnabled());
            EXPECT_TRUE(dlg->teamBy->isEnabled());
            dlg->teamBy->setCurrentIndex(by);
            dlg->range->setCurrentIndex(range);
            dlg->runButton->click();
        });
        Frame().OnCommand(ID_SUMMARY_REPORT);
        Frame().ReportRunner().Wait();
    }

    std::vector<std::vector<std::string>> started;
};

TEST_F(KRNMgrTeamSummary, DialogChoiceWritesThePageFileAndStartsTheViewer) {
    Model().Select(Item("Work/Project1/"), 1);
    clock.Advance(1800);
    Model().Select(Item("Admin/Email/"), 1);
    clock.Advance(600);
    Model().Select(Item("Stop/"), 1);
    clock.Advance(300);
    Model().Select(Item("Work/Project1/"), 1);
    clock.Advance(900);
    Model().Select(Item("Admin/Meetings/"), 1);

    RunTeamSummary(2, 12);  // by item, All Data
    ASSERT_EQ(started.size(), 1u) << (ui.boxes.empty() ? "" : ui.boxes.back().text);
    EXPECT_NE(started[0][0].find("FolioViewer"), std::string::npos);
    EXPECT_EQ(started[0][1], home.File("Reports/TeamSummary_20080303_100000.fpg"));
    const std::string page = ReadFileText(started[0][1]);
    EXPECT_NE(page.find("TEAM SUMMARY REPORT"), std::string::npos) << page;
    EXPECT_NE(page.find(" by item<br>"), std::string::npos) << page;
    // Project1 twice (30 + 15 minutes), Email once; Stop and the running interval are not in.
    EXPECT_NE(page.find(" Work/Project1/        2      0:45:00         0.00<br>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(" Admin/Email/          1      0:10:00         0.00<br>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("Stop/"), std::string::npos) << page;
    EXPECT_NE(page.find(" TOTAL                 3      0:55:00         0.00<br>"),
              std::string::npos)
        << page;
    EXPECT_EQ(Setting("KRNMgr", "TeamReport"), "YES");
    EXPECT_EQ(Setting("KRNMgr", "TeamReportBy"), "item");

    // The next dialog opens on the team summary; Yesterday holds no events: a message, no file.
    WhenModalShown<CReportParamDlg>([](CReportParamDlg* dlg) {
        EXPECT_EQ(dlg->reportKind->currentIndex(), 1);
        EXPECT_EQ(dlg->teamBy->currentIndex(), 2);
        dlg->reject();
    });
    Frame().OnCommand(ID_SUMMARY_REPORT);
    clock.Advance(2 * 86400);
    RunTeamSummary(0, 0);  // Today
    EXPECT_EQ(started.size(), 1u);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes.back().text.find("No Data generated for Report RptTeam"), std::string::npos)
        << ui.boxes.back().text;
}

}  // namespace
