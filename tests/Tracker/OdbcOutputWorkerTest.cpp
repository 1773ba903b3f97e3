// The ODBC event output against a PostgreSQL server of the test's own that hangs (stopped
// processes) or dies while the user clicks, and against an SQLite file through its ODBC driver
// whose table goes away: clicks never wait for it, and once it is back the table holds every
// event of the history exactly once, also after the document is opened again.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace {

using Ms = std::chrono::milliseconds;
using Us = std::chrono::microseconds;

// The rate as a double: the manager reads numeric texts with more than two decimals wrongly.
const char kRows[] =
    "SELECT EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, EvtDuration_Min, "
    "EvtDuration_Sec, EvtLevel, EvtType, CAST(EvtRate AS double precision), EvtItemPath FROM "
    "Events";
const char* const kItems[] = {"Work/Project1/", "Consulting/ClientA/", "Consulting/ClientB/"};

class OdbcOutputFixture : public HomeTest {
  protected:
    OdbcOutputFixture() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        IniWriteYesNo("KRNMgr", "EventsMDB", 0);
        IniWriteYesNo("KRNMgr", "EventsSS", 1);
        IniWriteTxt("KRNMgr", "OdbcRetryMax", "2");
        IniWriteTxt("KRNMgr", "OdbcCloseWait", "1");
    }

    void Use(const std::string& connection) {
        conn = connection;
        IniWriteTxt("KRNMgr", "DBConn", conn.c_str());
    }

    void Open() {
        doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "u1";
        ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
        ASSERT_TRUE(doc->model.Outputs().OdbcTable()->Running());
    }

    // n clicks a minute apart; the slowest one.
    Us Clicks(int n) {
        Us slowest{0};
        for (int i = 0; i < n; ++i) {
            clock.Advance(60);
            CTaskItem* item = doc->model.FindItemByPath(1, kItems[clicks++ % 3]);
            EXPECT_NE(item, nullptr);
            if (!item) break;
            const auto start = std::chrono::steady_clock::now();
            doc->model.Select(item, 1);
            slowest = std::max(
                slowest, std::chrono::duration_cast<Us>(std::chrono::steady_clock::now() - start));
        }
        return slowest;
    }

    std::vector<EventRow> ServerRows() {
        CDbMgr server;
        if (!OpenDb(server, conn, true)) return {};
        return TableRows(server, kRows);
    }

    // Waits until the worker has found an outage, then clicks once so that it is told.
    void ClickAfterOutage() {
        std::string cause;
        for (int i = 0; i < 200 && !doc->model.Outputs().OdbcTable()->InOutage(cause); ++i)
            std::this_thread::sleep_for(Ms(50));
        ASSERT_TRUE(doc->model.Outputs().OdbcTable()->InOutage(cause));
        Clicks(1);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_NE(ui.boxes[0].text.find(cause), std::string::npos);
        EXPECT_NE(ui.boxes[0].text.find("events are kept and written when this is possible again"),
                  std::string::npos)
            << ui.boxes[0].text;
        EXPECT_EQ(ui.statusTexts.size(), 1u);
    }

    // Waits for the server to hold n rows.
    bool WaitForRows(size_t n) {
        for (int i = 0; i < 300; ++i) {
            if (ServerRows().size() == n) return true;
            std::this_thread::sleep_for(Ms(100));
        }
        return false;
    }

    std::vector<EventRow> History() { return HistoryRows(home.File("A.csv")); }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CTaskDocument> doc;
    std::string conn;
    int clicks = 0;
};

class OdbcOutputWorkerTest : public OdbcOutputFixture {
  protected:
    OdbcOutputWorkerTest() { Use(pg.ConnectionString()); }
    ~OdbcOutputWorkerTest() override {
        doc.reset();
        pg.Signal(SIGCONT);  // never leave a stopped server behind
    }

    CPgServer pg;
};

class OdbcSqliteOutputTest : public OdbcOutputFixture {
  protected:
    OdbcSqliteOutputTest() { Use("Driver=SQLite3;Database=" + home.File("server.sqlite") + ";"); }

    void Execute(const char* sql) {
        CDbMgr db;
        ASSERT_TRUE(OpenDb(db, conn, true));
        CTxt err;
        ASSERT_EQ(db.ExecuteSQL(sql, err), 0) << static_cast<const char*>(err);
    }
};

// Stopped server processes answer nothing and close nothing: the worker waits inside the
// driver, the clicks do not, and the first click after the query time-out tells the user;
// when they go on, every event arrives once and in order.
TEST_F(OdbcOutputWorkerTest, AHungServerHoldsUpNoClick) {
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    IniWriteTxt("KRNMgr", "OdbcTimeout", "1");
    Open();
    Clicks(3);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(30000));
    ASSERT_EQ(ServerRows(), History());

    ASSERT_TRUE(pg.Signal(SIGSTOP));
    const Us slowest = Clicks(50);
    RecordProperty("slowest_click_us_server_stopped", static_cast<int>(slowest.count()));
    EXPECT_LT(slowest, Ms(50));
    EXPECT_GE(doc->model.Outputs().OdbcTable()->Pending(), 49);
    std::this_thread::sleep_for(Ms(1500));
    Clicks(1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("The ODBC event database has not answered for"),
              std::string::npos)
        << ui.boxes[0].text;
    ASSERT_TRUE(pg.Signal(SIGCONT));
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(60000));
    Clicks(2);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(60000));
    EXPECT_EQ(History().size(), 56u);  // Login and 55 intervals
    EXPECT_EQ(ServerRows(), History());
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// Closing the document while the server hangs waits OdbcCloseWait seconds, not for the
// server; the rows left behind come from the history at the next open.
TEST_F(OdbcOutputWorkerTest, ClosingWhileTheServerHangsLeavesTheRowsToTheNextOpen) {
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    Open();
    Clicks(2);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(30000));
    const size_t before = ServerRows().size();

    ASSERT_TRUE(pg.Signal(SIGSTOP));
    Clicks(5);
    const auto start = std::chrono::steady_clock::now();
    doc.reset();  // Logout
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_TRUE(pg.Signal(SIGCONT));
    // The row the worker was writing when it was left goes in; nothing after it.
    ASSERT_TRUE(WaitForRows(before + 1));
    std::this_thread::sleep_for(Ms(500));
    EXPECT_EQ(ServerRows().size(), before + 1);

    Open();
    Clicks(1);
    doc.reset();
    EXPECT_EQ(History().size(), 12u);  // Login, 7 intervals, Logout, Login, 1, Logout
    EXPECT_EQ(ServerRows(), History());
}

// A server that is gone costs the clicks nothing and is told once; back again, it gets the
// events it missed, none twice, and opening the document again adds nothing.
TEST_F(OdbcOutputWorkerTest, AServerThatDiesGetsItsRowsOnceWhenItIsBack) {
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    Open();
    Clicks(3);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(30000));

    ASSERT_TRUE(pg.Signal(SIGKILL));
    const Us slowest = Clicks(50);
    RecordProperty("slowest_click_us_server_gone", static_cast<int>(slowest.count()));
    EXPECT_LT(slowest, Ms(50));
    // The worker finds the outage on its own time; the next event tells the user.
    ClickAfterOutage();
    EXPECT_EQ(ui.boxes[0].text.find(pg.Password()), std::string::npos);

    ASSERT_TRUE(pg.Restart()) << ReadFileText(pg.Folder() + "/tools.log")
                              << ReadFileText(pg.Folder() + "/server.log");
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(60000));
    Clicks(2);
    doc.reset();
    EXPECT_EQ(History().size(), 58u);  // Login, 56 intervals, Logout
    EXPECT_EQ(ServerRows(), History());

    Open();
    doc.reset();
    EXPECT_EQ(ServerRows(), History());
    EXPECT_EQ(History().size(), 60u);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// A table that cannot be written (renamed away while the source still answers) is the same
// outage: the rows are kept, and the table gets them once when it is back.
TEST_F(OdbcSqliteOutputTest, ATableThatWentAwayGetsItsRowsOnceWhenItIsBack) {
    Open();
    Clicks(3);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(30000));
    ASSERT_EQ(ServerRows(), History());

    Execute("ALTER TABLE Events RENAME TO Away");
    Clicks(10);
    ClickAfterOutage();
    Execute("ALTER TABLE Away RENAME TO Events");
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(60000));
    Clicks(2);
    doc.reset();
    EXPECT_EQ(History().size(), 18u);  // Login, 16 intervals, Logout
    EXPECT_EQ(ServerRows(), History());
    EXPECT_EQ(ui.boxes.size(), 1u);
}

}  // namespace
