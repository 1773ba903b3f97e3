// Event tables that refuse one row for its content (a CHECK constraint through the SQLite ODBC
// driver and in the local SQLite table, an item path longer than a PostgreSQL column): the row
// goes once to "<history>.rejected.csv", the user is told once, and every other row still
// reaches the table, at the catch-up of an open, from the queue and across a reopen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/RejectedEvents.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

// The eleven columns of an ODBC event table, and of the local one, refusing ClientA's rows.
const char kOdbcRefusing[] =
    "CREATE TABLE Events (EvtUser varchar(40), EvtCategory varchar(255), EvtItemName "
    "varchar(255), EvtStart timestamp, EvtEnd timestamp, EvtDuration_Min varchar(10), "
    "EvtDuration_Sec integer, EvtLevel integer, EvtType varchar(24), EvtRate numeric(19,4), "
    "EvtItemPath varchar(255) CHECK (EvtItemPath <> 'Consulting/ClientA/'))";
const char kLocalRefusing[] =
    "CREATE TABLE Events (User CHAR(40), Category CHAR(255), ItemName CHAR(255), Start DATE, "
    "End DATE, Duration_Min CHAR(10), Duration_Sec INTEGER, Level SMALLINT, Type CHAR(24), "
    "Rate SINGLE, ItemPath CHAR(255) CHECK (ItemPath <> 'Consulting/ClientA/'))";

const char kRows[] =
    "SELECT EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, EvtDuration_Min, "
    "EvtDuration_Sec, EvtLevel, EvtType, CAST(EvtRate AS double precision), EvtItemPath FROM "
    "Events";

class RefusedRowsTest : public HomeTest {
  protected:
    RefusedRowsTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        IniWriteTxt("KRNMgr", "OdbcRetryMax", "2");
    }

    void Start(unsigned outputs, const std::string& conn = "") {
        IniWriteYesNo("KRNMgr", "EventsMDB", outputs & TRK_EVENTS_MDB);
        IniWriteYesNo("KRNMgr", "EventsSS", outputs & TRK_EVENTS_ODBC);
        if (!conn.empty()) IniWriteTxt("KRNMgr", "DBConn", conn.c_str());
        doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "u1";
        ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    }
    // Clicks the item; the worker, when there is one, writes the row before the next click.
    void Click(int level, const char* path) {
        CTaskItem* item = doc->model.FindItemByPath(level, path);
        ASSERT_NE(item, nullptr) << path;
        doc->model.Select(item, 1);
        clock.Advance(600);
        if (doc->model.Outputs().OdbcTable()->Running()) {
            EXPECT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(10000));
        }
    }
    // A new SQLite file with the table of the statement.
    static void CreateTable(const std::string& file, const char* create) {
        CDbMgr db;
        CTxt err;
        ASSERT_GE(db.OpenConnection(CDbMgr::OptCreateMdb, err, file.c_str(), nullptr), 0) << err;
        ASSERT_GE(db.ExecuteSQL(create, err), 0) << err;
    }
    // A session that records a ClientA interval between two others, then ends the program.
    void Session() {
        Clicks();
        doc.reset();
    }
    void Clicks() {
        Click(1, "Work/Project1/");
        Click(1, "Consulting/ClientA/");
        Click(2, "Work/Email/Inbox/");
        Click(0, "STOP/");
    }
    // The history's events, those with this item path left out.
    std::vector<EventRow> HistoryWithout(const std::string& path) {
        std::vector<EventRow> rows;
        for (const EventRow& row : HistoryRows(home.File("A.csv")))
            if (row[10] != path) rows.push_back(row);
        return rows;
    }
    std::vector<std::string> BoxesWith(const std::string& part) {
        std::vector<std::string> found;
        for (const auto& b : ui.boxes)
            if (b.text.find(part) != std::string::npos) found.push_back(b.text);
        return found;
    }
    int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    CScopedTimeZone tz{"UTC0"};
    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CTaskDocument> doc;
};

TEST_F(RefusedRowsTest, AnOdbcTableThatRefusesOneRowGoesOnWithTheNext) {
    const std::string conn = "Driver=SQLite3;Database=" + home.File("server.sqlite") + ";";
    CreateTable(home.File("server.sqlite"), kOdbcRefusing);
    // Recorded while the source was away: the catch-up of the open meets the refused row first.
    WriteFileText(home.File("A.csv"),
                  std::string(kHeader) +
                      "u0,Consulting,ClientA,3/2/2008 09:00:00,3/2/2008 10:00:00,60:00,3600,2,"
                      "BRANCH,60.00,Consulting/ClientA/\r\n"
                      "u0,Work,Project1,3/2/2008 10:00:00,3/2/2008 11:00:00,60:00,3600,2,BRANCH,,"
                      "Work/Project1/\r\n");
    Start(TRK_EVENTS_ODBC, conn);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->Running());
    Session();

    const std::string rejects = home.File("A.rejected.csv");
    EXPECT_EQ(RejectsFileName(home.File("A.csv").c_str()), rejects);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        CDbMgr server;
        ASSERT_TRUE(OpenDb(server, conn, true));
        EXPECT_EQ(TableRows(server, kRows), HistoryWithout("Consulting/ClientA/"));
        EXPECT_EQ(TableRows(server, kRows).size(), run == 0 ? 6u : 8u);
        // Both refused rows once, in the history's line format, whatever was retried.
        const std::string text = ReadFileText(rejects);
        EXPECT_EQ(text.substr(0, sizeof kHeader - 1), kHeader);
        EXPECT_EQ(Count(text, "\n"), 3) << text;
        EXPECT_EQ(Count(text, ",Consulting/ClientA/\r\n"), 2) << text;
        EXPECT_EQ(BoxesWith(rejects).size(), 1u);
        EXPECT_TRUE(BoxesWith("events are kept").empty());
        // Opened again, the catch-up tries the refused rows again and adds nothing twice.
        if (run == 0) {
            Start(TRK_EVENTS_ODBC, conn);
            doc.reset();
        }
    }
}

TEST_F(RefusedRowsTest, TheLocalTableSetsARefusedRowAsideToo) {
    {
        CDbMgr db;
        CTxt err;
        ASSERT_GE(
            db.OpenConnection(CDbMgr::OptCreateMdb, err, home.File("A.sqlite").c_str(), nullptr), 0)
            << err;
        ASSERT_GE(db.ExecuteSQL(kLocalRefusing, err), 0) << err;
    }
    Start(TRK_EVENTS_MDB);
    Clicks();
    // The refused row holds up none after it.
    EXPECT_EQ(doc->model.Outputs().Get(EEventOutput::LocalTable)->Pending(), 0);
    doc.reset();

    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("A.sqlite"), false));
    EXPECT_EQ(TableRows(db), HistoryWithout("Consulting/ClientA/"));
    EXPECT_EQ(TableRows(db).size(), 5u);
    const std::string text = ReadFileText(home.File("A.rejected.csv"));
    EXPECT_EQ(Count(text, "\n"), 2) << text;
    EXPECT_EQ(Count(text, ",Consulting/ClientA/\r\n"), 1) << text;
    // Told once, and no box per refused row.
    EXPECT_EQ(BoxesWith(home.File("A.rejected.csv")).size(), 1u);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(RefusedRowsTest, APostgresServerRefusesAnOverLongPathAndTakesTheNextRows) {
    PgSource pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    // A branch whose path is longer than the table's column (255 characters).
    const std::string longName(300, 'L');
    std::string tasks = ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn");
    const std::string client = "<Branch Name=\"ClientA\"/>";
    tasks.replace(tasks.find(client), client.size(), "<Branch Name=\"" + longName + "\"/>");
    WriteFileText(home.File("A.krn"), tasks);
    const std::string longPath = "Consulting/" + longName + "/";

    Start(TRK_EVENTS_ODBC, pg.Conn());
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->Running());
    Click(1, "Work/Project1/");
    Click(1, longPath.c_str());
    Click(2, "Work/Email/Inbox/");
    std::string outage;
    EXPECT_FALSE(doc->model.Outputs().OdbcTable()->InOutage(outage)) << outage;
    Click(0, "STOP/");
    doc.reset();

    CDbMgr server;
    ASSERT_TRUE(OpenDb(server, pg.Conn(), true));
    EXPECT_EQ(TableRows(server, kRows), HistoryWithout(longPath));
    EXPECT_EQ(TableRows(server, kRows).size(), 5u);
    const std::string text = ReadFileText(home.File("A.rejected.csv"));
    EXPECT_EQ(Count(text, "\n"), 2) << text;
    EXPECT_EQ(Count(text, "," + longPath + "\r\n"), 1) << text;
    EXPECT_EQ(BoxesWith(home.File("A.rejected.csv")).size(), 1u);
    EXPECT_TRUE(BoxesWith("events are kept").empty());
}

}  // namespace
