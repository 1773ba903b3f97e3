// Crash harness of an interval edit: a process splitting an interval (history, backup, local
// SQLite table, journal) is killed with SIGKILL at every step that decides what reaches the
// disk. The history is always the old or the new one, byte for byte, and after the next open
// the local table holds exactly the history's events.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/IntervalEditRequest.h"
#include "Tracker/TrackerModel.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char kHistory[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n"
    "user1,,Login,3/2/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
    "user1,Work,Project1,3/2/2008 08:00:00,3/2/2008 09:00:00,1:00:00,3600,2,BRANCH,,"
    "Work/Project1/\r\n"
    "user1,Work,Email,3/2/2008 09:00:00,3/2/2008 10:00:00,1:00:00,3600,2,BRANCH,12.50,"
    "Work/Email/\r\n";

class CrashHarnessEdit : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        IniWriteYesNo("KRNMgr", "EventsMDB", 1);
        IniWriteYesNo("KRNMgr", "EventsSS", 0);
        WriteFileText(home.File("tasks.krn"),
                      ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
    }

    // Opens the document as a command-line run does, with its local table.
    static int Open(CTrackerModel& model, const std::string& doc) {
        model.recordsSession = false;
        model.userId = "user1";
        CTxt error;
        if (model.Load(doc.c_str(), error) < 0) return -1;
        return model.LoadEvents(error) < 0 ? -1 : 0;
    }

    // A fresh history and table holding it; then the split in a child that dies at fault step
    // nth (0: none). Its wait status, and the fault steps it passed in calls.
    int SplitInChild(int nth, int* calls = nullptr) {
        WriteFileText(home.File("tasks.csv"), kHistory);
        unlink(home.File("tasks.sqlite").c_str());
        unlink(home.File("tasks.csv.edits").c_str());
        unlink(home.File("tasks.csv.removed").c_str());
        {
            CTrackerModel model;
            if (Open(model, home.File("tasks.krn")) < 0 || !model.accessDb) return -1;
            CTxt error;
            if (CatchUpEventTable(model.accessDb, home.File("tasks.csv").c_str(), error) < 0)
                return -1;
        }
        int pipeFd[2];
        if (pipe(pipeFd) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFd[0]);
            CTrackerModel model;
            if (Open(model, home.File("tasks.krn")) < 0) _exit(5);
            CEditRequest request;
            std::string why, out;
            if (ParseEditRequest({"--split", "3", "2008-03-02 09:25"}, request, why) < 0) _exit(6);
            SetFaultPlan(nth, 0);
            const int rc = RunEditRequest(model, request, out, why);
            const int passed = GetFaultCalls();
            if (write(pipeFd[1], &passed, sizeof passed) != sizeof passed) _exit(7);
            _exit(rc);
        }
        close(pipeFd[1]);
        int passed = -1;
        if (read(pipeFd[0], &passed, sizeof passed) != sizeof passed) passed = -1;
        close(pipeFd[0]);
        if (calls) *calls = passed;
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    // After the next open the local table holds exactly the history's events.
    void ExpectTableMatchesAfterOpen(int nth) {
        {
            CTrackerModel model;
            ASSERT_EQ(Open(model, home.File("tasks.krn")), 0) << "step " << nth;
        }
        CDbMgr db;
        ASSERT_TRUE(OpenDb(db, home.File("tasks.sqlite"), false));
        std::vector<EventRow> table = TableRows(db), history = HistoryRows(home.File("tasks.csv"));
        std::sort(table.begin(), table.end());
        std::sort(history.begin(), history.end());
        EXPECT_EQ(table, history) << "step " << nth;
    }
};

TEST_F(CrashHarnessEdit, KilledEditLeavesTheOldOrTheNewHistory) {
    CFixedClock clock(LocalTime(2008, 3, 3, 9, 0, 0));
    int steps = 0;
    ASSERT_EQ(SplitInChild(0, &steps), 0);
    const std::string newText = ReadFileText(home.File("tasks.csv"));
    ASSERT_NE(newText, kHistory);
    ASSERT_NE(newText.find("3/2/2008 09:25:00,3/2/2008 10:00:00"), std::string::npos);
    ASSERT_GT(steps, 3);

    int killed = 0, sawOld = 0, sawNew = 0;
    for (int nth = 1; nth <= steps; ++nth) {
        const int status = SplitInChild(nth);
        ASSERT_NE(status, -1);
        killed += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const std::string now = ReadFileText(home.File("tasks.csv"));
        ASSERT_TRUE(now == kHistory || now == newText) << "step " << nth << "\n" << now;
        sawOld += now == kHistory;
        sawNew += now == newText;
        ExpectTableMatchesAfterOpen(nth);
    }
    printf("edit killed at %d of %d steps: %d old, %d new\n", killed, steps, sawOld, sawNew);
    EXPECT_EQ(killed, steps);
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace
