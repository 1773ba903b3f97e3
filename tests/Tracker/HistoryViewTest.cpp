// "View History" and "View Database": a copy in the working folder opened with its associated
// program (a stand-in xdg-open on PATH records what it was asked to open).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A view method of the model, the file name of the copy it makes in the working folder, the
// history file that copy is read against, and the words that open the message when the copy cannot
// be made.
struct ViewCase {
    int (CTrackerModel::*view)();
    const char* copy;
    const char* original;
    const char* what;
};
const ViewCase kCases[] = {
    {&CTrackerModel::ViewHistory, "History.csv", "A.csv", "History file"},
    {&CTrackerModel::ViewDatabase, "History.sqlite", "A.sqlite", "History Database"},
};

class HistoryViewTest : public HomeTest {
  protected:
    // The fixed clock starts at 9:00 on 3 March 2008. Each test finds the document already open,
    // with two selections made 600 seconds apart.
    HistoryViewTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        mkdir(home.File("bin").c_str(), 0755);
        WriteFileText(home.File("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                     home.File("launched.tmp") + "'\nmv '" +
                                                     home.File("launched.tmp") + "' '" +
                                                     home.File("launched") + "'\n");
        chmod(home.File("bin/xdg-open").c_str(), 0755);
        // The desktop's answer of which program opens a type: stands in for xdg-mime.
        WriteFileText(home.File("bin/xdg-mime"),
                      "#!/bin/sh\ncat '" + home.File("opener") + "' 2>/dev/null\n");
        chmod(home.File("bin/xdg-mime").c_str(), 0755);
        WriteFileText(home.File("opener"), "viewer.desktop\n");
        path = std::make_unique<CScopedEnv>(
            "PATH", (home.File("bin") + ":" + std::string(getenv("PATH"))).c_str());
        // The switches are written before OnOpenDocument below, so the document opens with them
        // already set.
        IniWriteYesNo("KRNMgr", "EventsMDB", 1);
        IniWriteYesNo("KRNMgr", "EventsSS", 0);
        doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "user1";
        EXPECT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
        // Project1 and then ClientA, ten minutes apart, give the history its first rows.
        // CopyIsOpenedWithItsProgram expects two of them in the database copy.
        doc->model.Select(doc->model.FindItemByPath(1, "Work/Project1/"), 1);
        clock.Advance(600);
        doc->model.Select(doc->model.FindItemByPath(1, "Consulting/ClientA/"), 1);
    }

    // What the stand-in was asked to open, once it ran.
    std::string Launched() {
        for (int i = 0; i < 200 && ReadFileText(home.File("launched")).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return ReadFileText(home.File("launched"));
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CScopedEnv> path;
    std::unique_ptr<CTaskDocument> doc;
};

TEST_F(HistoryViewTest, CopyIsOpenedWithItsProgram) {
    // A log left beside an earlier copy must not reach the new one.
    WriteFileText(home.File("History.sqlite-wal"), "left over");
    for (const ViewCase& c : kCases) {
        SCOPED_TRACE(c.copy);
        remove(home.File("launched").c_str());
        // The count before the call: each view must raise it, so the window is redrawn after the
        // copy is made.
        const int invalidations = ui.invalidations;
        EXPECT_EQ((doc->model.*c.view)(), 1);
        EXPECT_EQ(Launched(), std::string(c.copy) + "\n");
        EXPECT_GT(ui.invalidations, invalidations);
    }
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ReadFileText(home.File("History.csv")), ReadFileText(home.File("A.csv")));
    struct stat st;
    // The stale log beside History.sqlite must be gone after the copy is made.
    EXPECT_NE(stat(home.File("History.sqlite-wal").c_str(), &st), 0);
    // The copy holds every row written so far, also those the database still had in its log.
    CDbMgr copy;
    ASSERT_TRUE(OpenDb(copy, home.File("History.sqlite"), false));
    const std::vector<EventRow> rows = TableRows(copy);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows, HistoryRows(home.File("A.csv")));
}

// No program for the type: the user is told so and where the copy is; nothing is started.
TEST_F(HistoryViewTest, WithoutAProgramForTheTypeTheUserIsToldSo) {
    WriteFileText(home.File("opener"), "");
    const struct {
        int (CTrackerModel::*view)();
        const char* start;
    } cases[] = {
        {&CTrackerModel::ViewHistory,
         "No program is set to open CSV files, so the History file cannot be shown."},
        {&CTrackerModel::ViewDatabase,
         "No program is set to open SQLite files, so the History Database cannot be shown."},
    };
    for (const auto& c : cases) {
        ui.boxes.clear();
        EXPECT_EQ((doc->model.*c.view)(), -1);
        ASSERT_EQ(ui.boxes.size(), 1u);
        // rfind with position 0 only matches at the start, so this checks that the message begins
        // with c.start.
        EXPECT_EQ(ui.boxes[0].text.rfind(c.start, 0), 0u) << ui.boxes[0].text;
        EXPECT_NE(ui.boxes[0].text.find(home.Path()), std::string::npos) << ui.boxes[0].text;
    }
    // Waiting 200 ms gives a launch that was started anyway time to write "launched" before the
    // file is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ReadFileText(home.File("launched")), "");
}

TEST_F(HistoryViewTest, CopyThatCannotBeMadeIsReportedAsOccupied) {
    for (const ViewCase& c : kCases) {
        SCOPED_TRACE(c.copy);
        // A directory with the copy's name cannot be overwritten by a file, so the copy step
        // fails.
        ASSERT_EQ(mkdir(home.File(c.copy).c_str(), 0755), 0);  // cannot be replaced
        ui.boxes.clear();
        EXPECT_LT((doc->model.*c.view)(), 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        // The message is fixed up to "(Error -". The rest, a number closed by ')', is checked by
        // its last character only.
        const std::string expected = std::string(c.what) + " '" + c.copy +
                                     "' is occupied\r\n\r\nClose the previoius History View\r\n\r\n"
                                     "(Error -";
        EXPECT_EQ(ui.boxes[0].text.substr(0, expected.size()), expected);
        EXPECT_EQ(ui.boxes[0].text.back(), ')');
        EXPECT_EQ(ui.boxes[0].title, GetProgramTitle());
        EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ReadFileText(home.File("launched")).empty());
}

}  // namespace
