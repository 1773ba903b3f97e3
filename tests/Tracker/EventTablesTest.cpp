// The event tables: the local SQLite database beside the document and the ODBC source of
// DBConn (a PostgreSQL server), written from a scripted session and compared with the history.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalImport.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char* const kLocalColumns[] = {"User", "Category",     "ItemName",     "Start",
                                     "End",  "Duration_Min", "Duration_Sec", "Level",
                                     "Type", "Rate",         "ItemPath"};

// The flags a column must have one of: dates, integers, the rate, texts.
unsigned short ColumnKind(int column) {
    switch (column) {
        case 3:
        case 4:
            return DBF_DATE;
        case 6:
        case 7:
            return DBF_INT;
        case 9:
            return DBF_FLOAT | DBF_INT;  // an exact numeric counts as an integer column
        default:
            return DBF_TEXT;
    }
}

void ExpectEventColumns(CDbMgr& db, const char* prefix) {
    CDbTable* table = db.FindTable("Events");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetFieldCount(), 11);
    for (int i = 0; i < 11; ++i) {
        CDbField* f = table->GetField(i);
        EXPECT_STRCASEEQ(f->Name, (std::string(prefix) + kLocalColumns[i]).c_str());
        EXPECT_TRUE(f->Flg & ColumnKind(i)) << f->Name << " flags " << f->Flg;
    }
}

// A loopback port nobody listens on.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

class EventTablesTest : public HomeTest {
  protected:
    EventTablesTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();  // the settings of this test's home, also when tests share a process
        const std::string tasks = ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn");
        WriteFileText(home.File("A.krn"), tasks);
        WriteFileText(home.File("B.krn"), tasks);
    }

    // The program starts with these event databases switched on.
    void Start(unsigned outputs) {
        IniWriteYesNo("KRNMgr", "EventsMDB", outputs & TRK_EVENTS_MDB);
        IniWriteYesNo("KRNMgr", "EventsSS", outputs & TRK_EVENTS_ODBC);
        doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "Doe, Jane";  // a user name is taken as it is, comma and all
    }

    int Open(const char* name) { return doc->OnOpenDocument(home.File(name).c_str()); }

    void Click(int level, const char* path) {
        CTaskItem* item = doc->model.FindItemByPath(level, path);
        ASSERT_NE(item, nullptr) << path;
        doc->model.Select(item, 1);
    }

    // Login, a branch, a branch with a rate, a sub-branch, Stop, and the end of the program.
    void Session() {
        ASSERT_EQ(Open("A.krn"), 1);
        Click(1, "Work/Project1/");
        clock.Advance(1815);
        Click(1, "Consulting/ClientA/");
        clock.Advance(1800);
        Click(2, "Work/Email/Inbox/");
        clock.Advance(600);
        Click(0, "STOP/");
        clock.Advance(300);
        doc.reset();
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CTaskDocument> doc;
};

TEST_F(EventTablesTest, LocalTableHoldsTheHistoryFieldByField) {
    Start(TRK_EVENTS_MDB);
    Session();
    EXPECT_TRUE(ui.boxes.empty());

    const std::vector<EventRow> history = HistoryRows(home.File("A.csv"));
    ASSERT_EQ(history.size(), 6u);
    EXPECT_EQ(history[0][0], "Doe, Jane");
    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("A.sqlite"), false));
    ExpectEventColumns(db, "");
    EXPECT_EQ(TableRows(db), history);

    // Empty fields are NULL, and the dates are date-time values the engine reads as such.
    EXPECT_EQ(QueryValue(db,
                         "SELECT count(*) FROM Events WHERE ItemName = 'Login' AND Category "
                         "IS NULL AND \"End\" IS NULL AND Rate IS NULL AND Duration_Sec = 0 "
                         "AND Level = 0"),
              "1");
    EXPECT_EQ(QueryValue(db, "SELECT count(*) FROM Events WHERE Rate IS NULL"), "4");
    EXPECT_EQ(QueryValue(db,
                         "SELECT count(*) FROM Events WHERE datetime(Start) IS NOT Start OR "
                         "(\"End\" IS NOT NULL AND datetime(\"End\") IS NOT \"End\")"),
              "0");
    EXPECT_EQ(QueryValue(db, "SELECT \"End\" FROM Events WHERE ItemName = 'Project1'"),
              "03/03/2008 09:30:15");
}

TEST_F(EventTablesTest, EachDocumentWritesToItsOwnLocalDatabase) {
    Start(TRK_EVENTS_MDB);
    ASSERT_EQ(Open("A.krn"), 1);
    Click(1, "Work/Project1/");
    clock.Advance(60);
    ASSERT_EQ(Open("B.krn"), 1);  // A's interval and Logout go to A's outputs
    Click(1, "Consulting/ClientB/");
    clock.Advance(60);
    CDbMgr* local = doc->model.accessDb;
    ASSERT_EQ(Open("B.krn"), 1);  // the same document again keeps its database
    EXPECT_EQ(doc->model.accessDb, local);
    doc.reset();
    ASSERT_TRUE(ui.boxes.empty());

    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        const std::vector<EventRow> history = HistoryRows(home.File(std::string(name) + ".csv"));
        CDbMgr db;
        ASSERT_TRUE(OpenDb(db, home.File(std::string(name) + ".sqlite"), false));
        EXPECT_EQ(TableRows(db), history);
    }
    const std::vector<EventRow> a = HistoryRows(home.File("A.csv"));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1][10], "Work/Project1/");
    EXPECT_EQ(a[2][10], "Logout");
    const std::vector<EventRow> b = HistoryRows(home.File("B.csv"));
    ASSERT_EQ(b.size(), 5u);  // Login, ClientB, Logout, Login, Logout
    EXPECT_EQ(b[1][10], "Consulting/ClientB/");
}

TEST_F(EventTablesTest, SavedUnderAnotherNameTheDocumentTakesItsLocalDatabaseAlong) {
    Start(TRK_EVENTS_MDB);
    ASSERT_EQ(Open("A.krn"), 1);
    ASSERT_EQ(doc->OnSaveDocument(home.File("C.krn").c_str()), 1);
    Click(1, "Work/Project1/");
    clock.Advance(60);
    doc.reset();

    // The history follows the document's name, its past along (A's Login), and so does its
    // table; A keeps its own.
    const std::vector<EventRow> history = HistoryRows(home.File("C.csv"));
    ASSERT_EQ(history.size(), 3u);  // Login, Project1 and Logout
    EXPECT_EQ(history[0][10], "Login");
    EXPECT_EQ(HistoryRows(home.File("A.csv")).size(), 1u);
    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("C.sqlite"), false));
    EXPECT_EQ(TableRows(db), history);
}

TEST_F(EventTablesTest, LocalDatabaseThatCannotBeOpenedStopsTheLoad) {
    ASSERT_EQ(mkdir(home.File("A.sqlite").c_str(), 0755), 0);
    Start(TRK_EVENTS_MDB);
    CTxt error;
    EXPECT_EQ(doc->model.Load(home.File("A.krn").c_str(), error), -2);
    EXPECT_NE(strstr(error, "A.sqlite"), nullptr) << static_cast<const char*>(error);
    EXPECT_EQ(doc->model.categorySection, nullptr);
    EXPECT_EQ(doc->model.accessDb, nullptr);
}

TEST_F(EventTablesTest, OdbcSourceMissingOrDown) {
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    IniWriteTxt("KRNMgr", "DBConn", "");
    CTxt error;
    EXPECT_EQ(doc->model.Load(home.File("A.krn").c_str(), error), -3);
    EXPECT_STREQ(error, "Missing SQL Database Connection string [KRNMgr] DBConn");
    EXPECT_EQ(doc->model.categorySection, nullptr);

    // A server that does not answer: the message, and the document opens without that output.
    std::string conn =
        "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(FreePort()) +
        ";Database=KRN;Uid=dbo;Pwd=secret;";
    IniWriteTxt("KRNMgr", "DBConn", conn.c_str());
    ASSERT_EQ(Open("A.krn"), 1);
    ASSERT_FALSE(ui.boxes.empty());
    const CScriptedUiHost::Box& box = ui.boxes.back();
    EXPECT_EQ(box.title, GetProgramTitle());
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_NE(box.text.find("OpenConnection"), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("secret"), std::string::npos) << box.text;
    EXPECT_EQ(doc->model.odbcDb, nullptr);
    CTxt out;
    EXPECT_EQ(doc->model.OutputEvent(SystemEventItem(EVT_LOGIN), out, 'S'), 1);

    Click(1, "Work/Project1/");
    clock.Advance(60);
    doc.reset();
    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("A.sqlite"), false));
    EXPECT_EQ(TableRows(db), HistoryRows(home.File("A.csv")));
    EXPECT_EQ(TableRows(db).size(), 3u);
}

TEST_F(EventTablesTest, PostgresTableHoldsTheSameEvents) {
    PgSource pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    IniWriteTxt("KRNMgr", "DBConn", pg.Conn().c_str());
    ASSERT_EQ(Open("A.krn"), 1);
    CDbMgr* odbc = doc->model.odbcDb;
    ASSERT_NE(odbc, nullptr);
    // Another document keeps the one ODBC source of the run.
    ASSERT_EQ(Open("B.krn"), 1);
    EXPECT_EQ(doc->model.odbcDb, odbc);
    doc.reset();
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    Session();
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;

    CDbMgr local, server;
    ASSERT_TRUE(OpenDb(local, home.File("A.sqlite"), false));
    ASSERT_TRUE(OpenDb(server, pg.Conn(), true));
    ExpectEventColumns(server, "Evt");
    const std::vector<EventRow> history = HistoryRows(home.File("A.csv"));
    const std::vector<EventRow> b = HistoryRows(home.File("B.csv"));
    // The server got A's first Login and Logout, B's Login and Logout, then the session.
    std::vector<EventRow> expected = {history[0], history[1]};
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), history.begin() + 2, history.end());
    ASSERT_EQ(history.size(), 8u);
    EXPECT_EQ(TableRows(local), history);
    // The rate as a double: the manager reads numeric texts with more than two decimals wrongly.
    EXPECT_EQ(TableRows(server,
                        "SELECT EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, "
                        "EvtDuration_Min, EvtDuration_Sec, EvtLevel, EvtType, "
                        "CAST(EvtRate AS double precision), EvtItemPath FROM Events"),
              expected);
    EXPECT_EQ(QueryValue(server,
                         "SELECT count(*) FROM Events WHERE EvtItemName = 'Login' AND "
                         "EvtCategory IS NULL AND EvtEnd IS NULL AND EvtRate IS NULL AND "
                         "EvtDuration_Sec = 0 AND EvtLevel = 0"),
              "3");
}

}  // namespace

namespace {

const char kServerRows[] =
    "SELECT EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, EvtDuration_Min, "
    "EvtDuration_Sec, EvtLevel, EvtType, CAST(EvtRate AS double precision), EvtItemPath FROM "
    "Events";

// The first file's intervals, then one that replaces both: the roses again, longer (the same
// user, start and item, so a deletion by key must not take the new row too), and another item
// over anna's.
const char kFirst[] =
    "[{\"item\": \"Garden/Roses\", \"start\": \"2008-03-02T10:00:00-05:00\", "
    "\"end\": \"2008-03-02T11:00:00-05:00\"},"
    " {\"item\": \"Work/Project1\", \"start\": \"2008-03-03T08:00:00-05:00\", "
    "\"end\": \"2008-03-03T08:30:00-05:00\", \"user\": \"anna\"}]";
const char kReplacing[] =
    "[{\"item\": \"Garden/Roses\", \"start\": \"2008-03-02T10:00:00-05:00\", "
    "\"end\": \"2008-03-02T11:30:00-05:00\"},"
    " {\"item\": \"Work/Email\", \"start\": \"2008-03-03T08:10:00-05:00\", "
    "\"end\": \"2008-03-03T08:40:00-05:00\"}]";

std::vector<EventRow> Sorted(std::vector<EventRow> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

class ImportTablesTest : public EventTablesTest {
  protected:
    ImportTablesTest() {
        // The catch-up compares no rows before a user's newest: the imported events lie there,
        // so it must find them by their keys.
        IniWriteTxt("KRNMgr", "OdbcCatchUpDays", "0");
    }

    void Import(const char* json, bool replace, int added, int replaced) {
        WriteFileText(home.File("in.json"), json);
        CImportSource source;
        std::string why;
        ASSERT_EQ(ReadImportSource(EImportFormat::Json, home.File("in.json"), "", source, why), 0);
        CImportReport report;
        CImportOptions options;
        options.replace = replace;
        CTxt error;
        ASSERT_EQ(ImportIntervals(doc->model, source.intervals, options, report, error), 0)
            << static_cast<const char*>(error);
        EXPECT_EQ(report.added, added);
        EXPECT_EQ(report.replaced, replaced);
    }

    // After the replace: both tables hold exactly the history's events, once each.
    void ExpectTablesHoldTheHistory(const std::string& conn) {
        const std::vector<EventRow> history = HistoryRows(home.File("A.csv"));
        ASSERT_FALSE(history.empty());
        EXPECT_EQ(history[0][10], "Garden/Roses/");
        EXPECT_EQ(history[0][6], "5400");
        CDbMgr local, server;
        ASSERT_TRUE(OpenDb(local, home.File("A.sqlite"), false));
        ASSERT_TRUE(OpenDb(server, conn, true));
        EXPECT_EQ(Sorted(TableRows(local)), Sorted(history));
        EXPECT_EQ(Sorted(TableRows(server, kServerRows)), Sorted(history));
        EXPECT_EQ(FileLength(RemovedSideFileName(home.File("A.csv").c_str()).c_str()), -1);
    }
};

// Imported intervals reach the local table and the server table with the history, the earlier
// one placed before the session's Login in the history and none of them twice on a second run;
// a replace takes the replaced rows out of both tables.
TEST_F(ImportTablesTest, ImportedIntervalsReachBothTables) {
    PgSource pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    IniWriteTxt("KRNMgr", "DBConn", pg.Conn().c_str());
    ASSERT_EQ(Open("A.krn"), 1);
    for (int run = 0; run < 2; ++run) Import(kFirst, false, run == 0 ? 2 : 0, 0);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(20000));

    std::vector<EventRow> history = HistoryRows(home.File("A.csv"));
    ASSERT_EQ(history.size(), 3u);  // the two intervals, then Login
    EXPECT_EQ(history[0][10], "Garden/Roses/");
    EXPECT_EQ(history[1][0], "anna");
    EXPECT_EQ(history[2][10], "Login");
    {
        CDbMgr local, server;
        ASSERT_TRUE(OpenDb(local, home.File("A.sqlite"), false));
        ASSERT_TRUE(OpenDb(server, pg.Conn(), true));
        EXPECT_EQ(QueryValue(local, "SELECT count(*) FROM Events WHERE ItemPath = 'Garden/Roses/'"),
                  "1");
        EXPECT_EQ(QueryValue(server,
                             "SELECT count(*) FROM Events WHERE EvtItemPath IN ('Garden/Roses/', "
                             "'Work/Project1/') AND EvtDuration_Sec IN (3600, 1800)"),
                  "2");
    }

    Import(kReplacing, true, 2, 2);
    doc.reset();
    ASSERT_EQ(HistoryRows(home.File("A.csv")).size(), 4u);  // and Logout
    ExpectTablesHoldTheHistory(pg.Conn());
}

// A history row the server refuses (a path longer than its column) is refused again by the
// replace's catch-up, inside its transaction: it is set aside and the replace still reaches
// the server.
TEST_F(ImportTablesTest, AReplaceGoesOnPastARowTheServerRefuses) {
    PgSource pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    IniWriteTxt("KRNMgr", "OdbcCatchUpDays", "31");  // the refused row is compared again
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    IniWriteTxt("KRNMgr", "DBConn", pg.Conn().c_str());
    ASSERT_EQ(Open("A.krn"), 1);
    const std::string longName(300, 'L');
    Import(("[{\"item\": \"Garden/" + longName +
            "\", \"start\": \"2008-03-01T10:00:00-05:00\", \"end\": "
            "\"2008-03-01T11:00:00-05:00\"}]")
               .c_str(),
           false, 1, 0);
    Import(kFirst, false, 2, 0);
    Import(kReplacing, true, 2, 2);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(20000));
    doc.reset();

    std::vector<EventRow> history = HistoryRows(home.File("A.csv"));
    ASSERT_EQ(history.size(), 5u);           // the long one, the two replacing, Login and Logout
    EXPECT_GT(history[0][10].size(), 255u);  // longer than the server's column
    CDbMgr server;
    ASSERT_TRUE(OpenDb(server, pg.Conn(), true));
    history.erase(history.begin());
    EXPECT_EQ(Sorted(TableRows(server, kServerRows)), Sorted(history));
    EXPECT_EQ(FileLength(RemovedSideFileName(home.File("A.csv").c_str()).c_str()), -1);
}

// A replace while the server is away is recorded beside the history and applied by the catch-up
// of the next run that reaches the server.
TEST_F(ImportTablesTest, ReplaceWhileTheServerIsAwayReachesItLater) {
    PgSource pg;
    ASSERT_TRUE(pg.Ok()) << pg.Error();
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    IniWriteTxt("KRNMgr", "DBConn", pg.Conn().c_str());
    ASSERT_EQ(Open("A.krn"), 1);
    Import(kFirst, false, 2, 0);
    doc.reset();

    clock.Advance(60);  // the catch-up knows an event by user, start and item
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    IniWriteTxt("KRNMgr", "DBConn",
                ("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(FreePort()) +
                 ";Database=x;Uid=x;Pwd=x;")
                    .c_str());
    ASSERT_EQ(Open("A.krn"), 1);
    Import(kReplacing, true, 2, 2);
    doc.reset();
    EXPECT_GT(FileLength(RemovedSideFileName(home.File("A.csv").c_str()).c_str()), 0);

    clock.Advance(60);
    Start(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    IniWriteTxt("KRNMgr", "DBConn", pg.Conn().c_str());
    ASSERT_EQ(Open("A.krn"), 1);
    doc.reset();
    ExpectTablesHoldTheHistory(pg.Conn());
}

}  // namespace
