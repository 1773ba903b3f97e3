// The server's day totals: created with the event table by the tracker (and added to an
// existing table when its owner connects), kept by the trigger through inserts, replaced rows
// and updates, and read by the team report for whole days, with the very figures of the
// grouped query over the rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TaskDocument.h"
#include "Tracker/TeamReport.h"
#include "Tracker/TeamTotalsSchema.h"
#include "tests/Team/TeamSupport.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace {

class TeamDayTotalsTest : public HomeTest {
  protected:
    TeamDayTotalsTest() : clock(LocalTime(2008, 4, 1, 9, 0, 0)) {
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        IniWriteYesNo("KRNMgr", "EventsMDB", 0);
        IniWriteYesNo("KRNMgr", "EventsSS", 1);
        IniWriteTxt("KRNMgr", "DBConn", db.ConnectionString().c_str());
        IniWriteTxt("KRNMgr", "OdbcCloseWait", "10");
    }

    // Opens and closes the document: the tracker connects to the server as it does at start.
    void OpenTracker() {
        auto doc = std::make_unique<CTaskDocument>();
        ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
        ASSERT_TRUE(doc->model.Outputs().OdbcTable()->Running())
            << (ui.boxes.empty() ? "" : ui.boxes[0].text);
    }

    std::string Value(const char* sql) {
        CDbMgr server;
        if (!OpenDb(server, db.ConnectionString(), true)) return "";
        return QueryValue(server, sql);
    }

    void Exec(CDbMgr& server, const std::string& sql) {
        CTxt err;
        ASSERT_GE(server.ExecuteSQL(sql.c_str(), err), 0) << err;
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
    CPgTestDatabase db;
};

CHLXDateTime At(unsigned yyyymmdd, unsigned hhmmss) {
    CHLXDateTime t;
    t.SetDT(yyyymmdd, hhmmss);
    return t;
}

TEST_F(TeamDayTotalsTest, ReportFromDayTotalsEqualsTheGroupedQueryOverTheRows) {
    ASSERT_TRUE(db.Ok()) << db.Error();
    OpenTracker();  // creates the table, its indexes and the totals
    CDbMgr server;
    ASSERT_TRUE(OpenDb(server, db.ConnectionString(), true));
    ASSERT_NE(server.FindTable(kDayTotalsTable), nullptr);

    // Midnight starts, an interval across midnight, no rate, Stop, a Login, a start a fraction
    // of a second after 23:59:59, no seconds and no path, a row before the range.
    Exec(server,
         "INSERT INTO Events (EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, "
         "EvtDuration_Sec, EvtLevel, EvtRate, EvtItemPath) VALUES "
         "('ann', 'Work', 'P1', '2008-03-01 00:00:00', '2008-03-01 00:10:00', 600, 2, 12.5, "
         "'Work/P1/'), "
         "('ann', 'Work', 'P1', '2008-03-01 23:50:00', '2008-03-02 00:20:00', 1800, 2, 12.5, "
         "'Work/P1/'), "
         "('ann', 'Work', 'P1', '2008-03-01 08:00:00', '2008-03-01 08:15:00', 900, 2, 12.5, "
         "'Work/P1/'), "
         "('ann', 'Work', 'P2', '2008-03-02 00:00:00', '2008-03-02 00:01:00', 60, 2, NULL, "
         "'Work/P2/'), "
         "('ann', 'Work', 'P2', '2008-03-02 11:59:59', '2008-03-02 12:59:59', 3600, 2, 60, "
         "'Work/P2/'), "
         "('ann', 'STOP', '', '2008-03-02 12:30:00', '2008-03-02 12:45:00', 900, 1, NULL, "
         "'STOP/'), "
         "('ann', NULL, NULL, '2008-03-02 07:00:00', NULL, 0, 0, NULL, NULL), "
         "('bob', 'Consulting', 'ClientA', '2008-03-02 23:59:59', '2008-03-03 00:00:44', 45, 1, "
         "45.5, 'Consulting/'), "
         "('bob', 'Consulting', 'ClientA', '2008-03-02 23:59:59.5', '2008-03-03 00:00:30', 30, 1, "
         "45.5, 'Consulting/'), "
         "('bob', 'Work', 'P1', '2008-03-03 08:00:00', '2008-03-03 08:20:00', 1200, 2, 0.3333, "
         "'Work/P1/'), "
         "('bob', 'work', 'p1', '2008-03-03 09:00:00', NULL, NULL, 2, 20, NULL), "
         "('bob', 'Admin', 'Email', '2008-03-04 10:00:00', '2008-03-04 10:05:00', 300, 2, 30, "
         "'Admin/Email/'), "
         "('bob', 'Admin', 'Email', '2008-02-29 23:00:00', '2008-02-29 23:05:00', 300, 2, 30, "
         "'Admin/Email/')");
    // An import's replace (a row deleted, two in its place), an edit moving a row to another
    // day, a changed rate, a row turned into Stop, an edit of nothing counted, deletions of
    // one of two rows and of a group's last row.
    Exec(server, "DELETE FROM Events WHERE EvtUser = 'bob' AND EvtStart = '2008-03-04 10:00:00'");
    Exec(server,
         "INSERT INTO Events (EvtUser, EvtCategory, EvtItemName, EvtStart, EvtDuration_Sec, "
         "EvtLevel, EvtRate, EvtItemPath) VALUES ('bob', 'Admin', 'Email', '2008-03-04 10:00:00', "
         "120, 2, 30, 'Admin/Email/'), ('bob', 'Admin', 'Email', '2008-03-04 10:02:00', 180, 2, "
         "30, 'Admin/Email/')");
    Exec(server,
         "UPDATE Events SET EvtStart = '2008-03-03 13:00:00' WHERE EvtStart = '2008-03-02 "
         "11:59:59'");
    Exec(server, "UPDATE Events SET EvtRate = 50 WHERE EvtRate = 0.3333");
    Exec(server, "UPDATE Events SET EvtCategory = 'Stop' WHERE EvtStart = '2008-03-01 08:00:00'");
    Exec(server, "UPDATE Events SET EvtItemName = 'Project 1' WHERE EvtItemName = 'P1'");
    Exec(server, "DELETE FROM Events WHERE EvtStart = '2008-03-01 23:50:00'");
    Exec(server, "DELETE FROM Events WHERE EvtStart = '2008-02-29 23:00:00'");
    EXPECT_EQ(QueryValue(server, kDayTotalsMismatches), "0");

    const unsigned ranges[][4] = {
        {20080301, 0, 20080331, 235959},       // whole days only
        {20080301, 120000, 20080303, 110000},  // partial days at both edges
        {20080302, 80000, 20080302, 180000},   // inside one day
        {20080302, 0, 20080302, 235959},       // one day, not its last half second
        {20080301, 235000, 20080303, 0},       // to a midnight
        {20080201, 0, 20081231, 235959},
    };
    const ETeamGroup groups[] = {ETeamGroup::User, ETeamGroup::Category, ETeamGroup::Item,
                                 ETeamGroup::Day};
    std::vector<CTeamReport> fromTotals;
    for (const auto& range : ranges)
        for (ETeamGroup by : groups) {
            CTeamReport report;
            report.from = At(range[0], range[1]);
            report.to = At(range[2], range[3]);
            report.by = by;
            const bool inOneDay = range[1] == 80000;
            EXPECT_EQ(
                TeamReportStatement(server, report).sql.find(kDayTotalsTable) == std::string::npos,
                inOneDay)
                << range[0] << " " << range[1];
            CTxt err;
            ASSERT_EQ(RunTeamReport(server, report, err), 0) << err;
            fromTotals.push_back(report);
        }
    EXPECT_EQ(fromTotals[0].total.events, 9);  // the month by user: ann 3, bob 6 after the edits

    // The same reports without the totals: one grouped query over the rows.
    ASSERT_TRUE(db.Psql({"-c", "DROP TABLE Events_Day_Totals"})) << db.Error();
    CDbMgr plain;
    ASSERT_TRUE(OpenDb(plain, db.ConnectionString(), true));
    ASSERT_EQ(plain.FindTable(kDayTotalsTable), nullptr);
    for (const CTeamReport& want : fromTotals) {
        CTeamReport report;
        report.from = want.from;
        report.to = want.to;
        report.by = want.by;
        CTxt err;
        ASSERT_EQ(RunTeamReport(plain, report, err), 0) << err;
        const std::string what = std::string(TeamGroupName(want.by)) + " from day " +
                                 std::to_string(want.from.Day) + " " +
                                 std::to_string(want.from.Hour) + "h";
        ASSERT_EQ(report.rows.size(), want.rows.size()) << what;
        for (size_t i = 0; i < want.rows.size(); ++i) {
            EXPECT_EQ(want.rows[i].key, report.rows[i].key) << what;
            EXPECT_EQ(want.rows[i].events, report.rows[i].events)
                << what << " " << report.rows[i].key;
            EXPECT_EQ(want.rows[i].seconds, report.rows[i].seconds)
                << what << " " << report.rows[i].key;
            EXPECT_EQ(want.rows[i].charge, report.rows[i].charge)
                << what << " " << report.rows[i].key;
        }
    }
}

// A table made before the totals existed gets its indexes and totals (from the rows already
// there) when a tracker of the role that owns it connects; another role's table is left alone.
TEST_F(TeamDayTotalsTest, ExistingTableGetsIndexesAndTotalsWhenItsOwnerConnects) {
    ASSERT_TRUE(db.Ok()) << db.Error();
    const std::string role = Value("SELECT current_user");
    ASSERT_FALSE(role.empty());
    ASSERT_TRUE(db.Psql(
        {"-c",
         "CREATE TABLE Events (EvtUser varchar(40), EvtCategory varchar(255), EvtItemName "
         "varchar(255), EvtStart timestamp, EvtEnd timestamp, EvtDuration_Min varchar(10), "
         "EvtDuration_Sec integer, EvtLevel integer, EvtType varchar(24), EvtRate numeric(19,4), "
         "EvtItemPath varchar(255))",
         "-c",
         "INSERT INTO Events (EvtUser, EvtCategory, EvtStart, EvtDuration_Sec, EvtLevel, EvtRate, "
         "EvtItemPath) SELECT 'u' || (i % 3), 'Work', timestamp '2008-01-01' + i * interval "
         "'7 hours', 600 + i, 1 + i % 2, i % 4 * 10, 'Work/' FROM generate_series(1, 500) i",
         "-c", "GRANT ALL ON Events TO \"" + role + "\""}))
        << db.Error();
    const char kIndexes[] =
        "SELECT count(*) FROM pg_indexes WHERE tablename = 'events' AND indexname IN "
        "('events_user_start', 'events_path_start', 'events_start')";

    OpenTracker();
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(Value(kIndexes), "0");
    EXPECT_EQ(Value("SELECT CAST(to_regclass('events_day_totals') IS NULL AS int)"), "1");

    ASSERT_TRUE(db.Psql({"-c", "ALTER TABLE Events OWNER TO \"" + role + "\""})) << db.Error();
    OpenTracker();
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(Value(kIndexes), "3");
    EXPECT_EQ(Value("SELECT CAST(sum(Events) AS int) FROM Events_Day_Totals"), "500");
    EXPECT_EQ(Value(kDayTotalsMismatches), "0");
}

}  // namespace
