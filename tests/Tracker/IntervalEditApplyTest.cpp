// Interval edits reaching every output of a document: the history (with its backup), the local
// SQLite table, the events in memory and the range totals; undo and redo through the journal
// beside the history; a crash's side file finished at the next open; "I switched at".

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"
#include "Database/DbMgr.h"
#include "Tracker/ActiveSwitch.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/IntervalEditRequest.h"
#include "Tracker/IntervalEdits.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/Tracker/TrackerFixture.h"
#include "tests/support/DateTimeSupport.h"

namespace {

const char kHistory[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n"
    "user1,,Login,3/2/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
    "user1,Work,Project1,3/2/2008 08:00:00,3/2/2008 09:00:00,1:00:00,3600,2,BRANCH,,"
    "Work/Project1/\r\n"
    "user1,Work,Email,3/2/2008 09:00:00,3/2/2008 10:00:00,1:00:00,3600,2,BRANCH,12.50,"
    "Work/Email/\r\n"
    "user1,Consulting,ClientA,3/2/2008 10:30:00,3/2/2008 11:00:00,30:00,1800,2,BRANCH,60.00,"
    "Consulting/ClientA/\r\n"
    "user1,,Logout,3/2/2008 08:00:00,3/2/2008 11:00:00,3:00:00,10800,0,SYSTEM,,Logout\r\n";

class IntervalEditApplyTest : public TrackerTest {
  protected:
    void SetUp() override {
        TrackerTest::SetUp();
        Fresh();
    }

    // The history of kHistory, loaded, with its local table and the day's range.
    void Fresh() {
        for (const char* side : {"tasks.sqlite", "tasks.csv.edits", "tasks.csv.removed"})
            unlink(home.File(side).c_str());
        NewModel();
        WriteFileText(home.File("tasks.csv"), kHistory);
        model->recordsSession = false;
        model->flags |= TRK_EVENTS_MDB;
        model->flags &= ~TRK_EVENTS_ODBC;
        CTxt error;
        ASSERT_GE(model->LoadEvents(error), 0);
        ASSERT_EQ(model->OpenEventDatabases(error), 0) << static_cast<const char*>(error);
        ASSERT_GE(CatchUpEventTable(model->accessDb, home.File("tasks.csv").c_str(), error), 0);
        CHLXDateTime from, to;
        ASSERT_EQ(CTrackerModel::ParseRangeText("2008-03-02..2008-03-02", from, to, error), 0);
        model->SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &from, &to);
    }

    // Runs a command-line request on the model; its exit code, what it printed in out.
    int Run(std::vector<std::string> args, std::string* out = nullptr) {
        CEditRequest request;
        std::string text, errors;
        if (ParseEditRequest(args, request, errors) < 0) {
            last = errors;
            return 2;
        }
        const int rc = RunEditRequest(*model, request, text, errors);
        last = rc ? errors : text;
        if (out) *out = text;
        return rc;
    }

    // The local table holds exactly the history's events.
    void ExpectTableIsHistory() {
        CDbMgr db;
        ASSERT_TRUE(OpenDb(db, home.File("tasks.sqlite"), false));
        auto sorted = [](std::vector<EventRow> rows) {
            std::sort(rows.begin(), rows.end());
            return rows;
        };
        EXPECT_EQ(sorted(TableRows(db)), sorted(HistoryRows(home.File("tasks.csv"))));
    }

    int Seconds(const char* path) { return Item(path)->totalSeconds; }

    // The history's copies under Backup/.
    std::vector<std::string> Backups() {
        std::vector<std::string> names;
        if (DIR* d = opendir(home.File("Backup").c_str())) {
            while (const dirent* e = readdir(d))
                if (std::string(e->d_name).rfind("tasks_", 0) == 0) names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string last;
};

TEST_F(IntervalEditApplyTest, AnEditReachesEveryOutputAndUndoGivesBackTheBytes) {
    EXPECT_EQ(Seconds("Work/"), 7200);
    std::string listing;
    ASSERT_EQ(Run({"--intervals", "2008-03-02..2008-03-02"}, &listing), 0) << last;
    EXPECT_NE(listing.find("      3  2008-03-02 09:00:00  2008-03-02 10:00:00    1:00:00  "
                           "Work/Email/  12.50\n"),
              std::string::npos)
        << listing;

    // Email 09:00-10:00 becomes ClientB from 09:00 to 10:45: ClientA (10:30-11:00) is trimmed.
    ASSERT_EQ(Run({"--edit", "3", "--end", "2008-03-02 10:45", "--item", "Consulting/ClientB/"}), 0)
        << last;
    EXPECT_NE(last.find("trims Consulting/ClientA/ 2008-03-02 10:30:00"), std::string::npos)
        << last;
    const std::string edited = ReadFileText(home.File("tasks.csv"));
    EXPECT_NE(edited.find("user1,Consulting,ClientB,3/2/2008 09:00:00,3/2/2008 10:45:00,1:45:00,"
                          "6300,2,BRANCH,60.00,Consulting/ClientB/\r\n"
                          "user1,Consulting,ClientA,3/2/2008 10:45:00,3/2/2008 11:00:00,15:00,900,"
                          "2,BRANCH,60.00,Consulting/ClientA/\r\n"),
              std::string::npos)
        << edited;
    ExpectTableIsHistory();
    // Totals of the range follow without a reload.
    EXPECT_EQ(Seconds("Work/"), 3600);
    EXPECT_EQ(Seconds("Consulting/"), 6300 + 900);
    EXPECT_EQ(Seconds("Consulting/ClientB/"), 6300);
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_EQ(ReadFileText(home.File("Backup/" + Backups()[0])), kHistory);

    ASSERT_EQ(Run({"--undo"}), 0) << last;
    EXPECT_EQ(ReadFileText(home.File("tasks.csv")), kHistory);
    ExpectTableIsHistory();
    EXPECT_EQ(Seconds("Work/"), 7200);
    EXPECT_EQ(Run({"--undo"}), 2);
    EXPECT_EQ(last, "nothing to undo");

    ASSERT_EQ(Run({"--redo"}), 0) << last;
    EXPECT_EQ(ReadFileText(home.File("tasks.csv")), edited);
    ExpectTableIsHistory();
    EXPECT_EQ(Run({"--redo"}), 2);
    // A new edit drops what was undone.
    ASSERT_EQ(Run({"--undo"}), 0) << last;
    ASSERT_EQ(Run({"--delete", "4"}), 0) << last;
    EXPECT_EQ(Run({"--redo"}), 2);
    EXPECT_EQ(HistoryRows(home.File("tasks.csv")).size(), 4u);
    ExpectTableIsHistory();
    // The next open's catch-up of the table's tail finds nothing missing.
    NewModel();
    model->flags |= TRK_EVENTS_MDB;
    CTxt error;
    ASSERT_EQ(model->OpenEventDatabases(error), 0);
    ExpectTableIsHistory();
}

TEST_F(IntervalEditApplyTest, BadRequestsChangeNothing) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } kCases[] = {
        {{"--delete", "1"}, "No interval has the id 1"},
        {{"--delete", "x"}, "'x' is no interval id"},
        {{"--split", "3", "25:00"}, "is no TIME"},
        {{"--split", "3", "2008-03-02 11:30"}, "outside"},
        {{"--edit", "3", "--item", "Work/Nothing/"}, "no item has the path 'Work/Nothing/'"},
        {{"--edit", "3"}, "--edit needs"},
        {{"--add", "Work/Project1/", "2008-03-03 08:30", "2008-03-03 09:30"}, "running interval"},
        {{"--intervals", "someday"}, ""},
        {{"--undo"}, "nothing to undo"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_NE(last.find(c.says), std::string::npos) << last;
        EXPECT_EQ(ReadFileText(home.File("tasks.csv")), kHistory);
    }
    EXPECT_TRUE(Backups().empty());
}

// A crash after the history was replaced and before the local table had the change: the
// next open finishes it from the side file of removals.
TEST_F(IntervalEditApplyTest, TheNextOpenBringsTheTableInLineAfterACrash) {
    const std::string history = home.File("tasks.csv");
    CHistoryText text;
    CTxt error;
    ASSERT_EQ(text.Read(history.c_str(), error), 0);
    CEditPlan plan;
    ASSERT_EQ(PlanSplit(text, 2, MakeDT(2008, 3, 2, 8, 20), plan, error), 0);
    std::string after;
    ASSERT_EQ(ApplyPlanToText(text.Text(), plan, after, error), 0);
    // What ApplyEventReplacement has done when a crash cuts it off before the table.
    std::vector<std::string> lines;
    for (const auto* side : {&plan.removed, &plan.added})
        for (const CEditLine& l : *side) lines.push_back(l.text.substr(0, l.text.size() - 2));
    ASSERT_EQ(RecordRemovedEvents(history.c_str(), lines, error), 0);
    WriteFileText(history, after);

    NewModel();
    model->flags |= TRK_EVENTS_MDB;
    ASSERT_EQ(model->OpenEventDatabases(error), 0);
    ExpectTableIsHistory();
    EXPECT_EQ(FileLength(RemovedSideFileName(history.c_str()).c_str()), -1);
}

// Whichever step of an edit fails, the totals in memory are those of the history on disk:
// before it is replaced they are put back.
TEST_F(IntervalEditApplyTest, AFailedStepLeavesTheTotalsOfTheHistoryOnDisk) {
    const std::vector<std::string> edit = {"--edit",           "3",      "--end",
                                           "2008-03-02 10:45", "--item", "Consulting/ClientB/"};
    SetFaultPlan(0, 0);
    ASSERT_EQ(Run(edit), 0) << last;
    const int steps = GetFaultCalls();
    ASSERT_GT(steps, 3);
    int failedOld = 0;
    for (int nth = 1; nth <= steps; ++nth) {
        Fresh();
        SetFaultPlan(nth, EIO, 1);
        Run(edit);
        SetFaultPlan(0, 0);
        const bool old = ReadFileText(home.File("tasks.csv")) == kHistory;
        failedOld += old;
        EXPECT_EQ(Seconds("Work/"), old ? 7200 : 3600) << "step " << nth;
        EXPECT_EQ(Seconds("Consulting/"), old ? 1800 : 7200) << "step " << nth;
    }
    EXPECT_GT(failedOld, 0);
}

TEST_F(IntervalEditApplyTest, OnlyTheLastTenBackupsAreKept) {
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(Run(i % 2 ? std::vector<std::string>{"--undo"}
                            : std::vector<std::string>{"--delete", "3"}),
                  0)
            << last;
        clock.Advance(1);
    }
    EXPECT_EQ(Backups().size(), 10u);
}

TEST_F(IntervalEditApplyTest, SwitchedAtAPastMoment) {
    CTxt error;
    model->Select(Item("Work/Project1/"), 1);  // 3/3/2008 09:00
    clock.Advance(3600);
    CHLXDateTime at = MakeDT(2008, 3, 3, 9, 15);
    EXPECT_EQ(SwitchActiveAt(*model, MakeDT(2008, 3, 3, 8, 0), Item("Work/Email/Inbox/"), error),
              -2);
    EXPECT_EQ(SwitchActiveAt(*model, at, Item("Work/Email/"), error), -1);  // has sub items
    ASSERT_EQ(SwitchActiveAt(*model, at, Item("Work/Email/Inbox/"), error), 0)
        << static_cast<const char*>(error);
    EXPECT_NE(ReadFileText(home.File("tasks.csv"))
                  .find("user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:15:00,15:00,900,"),
              std::string::npos);
    EXPECT_EQ(model->activeItem, Item("Work/Email/Inbox/"));
    EXPECT_EQ(Item("Work/Email/Inbox/")->currentSeconds, 2700);
    // Work/ counts the hour once: 15 minutes recorded, 45 running.
    EXPECT_EQ(Item("Work/")->currentSeconds + Item("Work/")->totalSeconds - 7200, 3600);
}

}  // namespace
