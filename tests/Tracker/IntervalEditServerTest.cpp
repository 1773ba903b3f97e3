// An interval edit made while the PostgreSQL server of the ODBC output is stopped reaches the
// server once it is back: its rows equal the history's, each once.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/IntervalEditRequest.h"
#include "Tracker/OdbcOutputWorker.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Two user1 intervals that touch at 09:00 and do not overlap. Only the Email row carries a rate.
// The edits below split Email and delete Project1.
const char kHistory[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n"
    "user1,Work,Project1,3/2/2008 08:00:00,3/2/2008 09:00:00,1:00:00,3600,2,BRANCH,,"
    "Work/Project1/\r\n"
    "user1,Work,Email,3/2/2008 09:00:00,3/2/2008 10:00:00,1:00:00,3600,2,BRANCH,12.50,"
    "Work/Email/\r\n";

// Selects the columns in the same order as the history's CSV header, so that TableRows and
// HistoryRows can be compared field by field.
const char kServerRows[] =
    "SELECT EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, EvtDuration_Min, "
    "EvtDuration_Sec, EvtLevel, EvtType, EvtRate, EvtItemPath FROM Events";

// Sorting both sides lets the comparison ignore row order in the table. A row written twice still
// shows up as an extra element, so a duplicate sent after the restart fails the equality.
std::vector<EventRow> Sorted(std::vector<EventRow> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

class IntervalEditServerTest : public HomeTest {
  protected:
    // The clock stands at 3/3/2008 09:00, the day after every interval in the history.
    // ResetAppDirCache runs before any test body touches the home directory.
    IntervalEditServerTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) { ResetAppDirCache(); }
    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
};

TEST_F(IntervalEditServerTest, AnEditWhileTheServerIsStoppedReachesItOnceWhenBack) {
    // The test needs a PostgreSQL server it can stop and restart; Error tells why one could not be
    // started.
    CPgServer pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    // These settings are written before the document is opened, because the ODBC output is
    // expected to be running as soon as OnOpenDocument returns.
    IniWriteYesNo("KRNMgr", "EventsMDB", 1);
    IniWriteYesNo("KRNMgr", "EventsSS", 1);
    IniWriteTxt("KRNMgr", "DBConn", pg.ConnectionString().c_str());
    IniWriteTxt("KRNMgr", "OdbcRetryMax", "1");
    // The history file is named after the document, A.krn beside A.csv.
    WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
    WriteFileText(home.File("A.csv"), kHistory);

    auto doc = std::make_unique<CTaskDocument>();
    doc->model.userId = "user1";
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->Running());
    // The output must first go idle, so the two original rows are already on the server before it
    // stops. Only the edits are then held back.
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(20000));

    ASSERT_TRUE(pg.Stop());
    CEditRequest request;
    std::string why, out;
    // Interval 2 is Email 09:00-10:00; split at 09:20 it becomes 09:00-09:20 and 09:20-10:00, both
    // Work/Email/.
    ASSERT_EQ(ParseEditRequest({"--split", "2", "2008-03-02 09:20"}, request, why), 0);
    ASSERT_EQ(RunEditRequest(doc->model, request, out, why), 0) << why;
    CEditRequest second;
    // Interval 1 is Project1, so once this runs no Work/Project1/ row is left in the history.
    ASSERT_EQ(ParseEditRequest({"--delete", "1"}, second, why), 0);
    ASSERT_EQ(RunEditRequest(doc->model, second, out, why), 0) << why;
    // A false result is the point here: the output stays busy while its writes cannot reach the
    // stopped server.
    EXPECT_FALSE(
        doc->model.Outputs().OdbcTable()->WaitIdle(1500));  // held while the server is away

    ASSERT_TRUE(pg.Restart());
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(60000));
    const std::vector<EventRow> history = HistoryRows(home.File("A.csv"));
    CDbMgr server;
    ASSERT_TRUE(OpenDb(server, pg.ConnectionString(), true));
    // The server must now hold exactly the history's rows: the two Email halves and nothing else.
    EXPECT_EQ(Sorted(TableRows(server, kServerRows)), Sorted(history));
    // Trace: one Email split into two rows gives 2. The deleted Project1 gives 0, so an old row
    // left on the server would also fail.
    EXPECT_EQ(QueryValue(server, "SELECT count(*) FROM Events WHERE EvtItemPath = 'Work/Email/'"),
              "2");
    EXPECT_EQ(
        QueryValue(server, "SELECT count(*) FROM Events WHERE EvtItemPath = 'Work/Project1/'"),
        "0");
    // The document, and with it its output, is closed while pg still runs.
    doc.reset();
}

}  // namespace
