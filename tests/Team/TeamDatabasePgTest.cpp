// A team on one PostgreSQL database set up by scripts/team-setup.sql: two users' trackers
// write their sessions unchanged, each sees and changes only its own rows, and the reporting
// role's team report (KRNMgr --team-report, a real process) equals the totals of the two
// histories.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TaskDocument.h"
#include "Tracker/TeamReport.h"
#include "Tracker/TeamTotalsSchema.h"
#include "tests/Team/TeamSupport.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace {

class TeamDatabaseTest : public HomeTest {
  protected:
    TeamDatabaseTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();
        SetProgramName("KRNMgr");  // the settings file the program reads too
        const std::string tasks = ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn");
        WriteFileText(home.File("A.krn"), tasks);
        WriteFileText(home.File("B.krn"), tasks);
        IniWriteYesNo("KRNMgr", "EventsMDB", 0);
        IniWriteYesNo("KRNMgr", "EventsSS", 1);
        IniWriteTxt("KRNMgr", "OdbcCloseWait", "10");
        // Roles belong to the whole server that tests share: names of this test's own.
        const std::string tag = "_" + std::to_string(getpid());
        alice = "alice" + tag;
        bob = "bob" + tag;
        lead = "lead" + tag;
    }

    ~TeamDatabaseTest() override { doc.reset(); }

    void SetUpTeam() {
        ASSERT_TRUE(db.Ok()) << db.Error();
        db.DropRolesAtEnd({alice, bob, lead, "users" + alice, "report" + alice});
        ASSERT_TRUE(db.Psql({"-v", "users=" + alice + "," + bob, "-v", "reporters=" + lead, "-v",
                             "user_group=users" + alice, "-v", "report_role=report" + alice, "-f",
                             kTeamScript}))
            << db.Error();
        for (const std::string& role : {alice, bob, lead})
            ASSERT_TRUE(db.Psql({"-c", "ALTER ROLE \"" + role + "\" PASSWORD '" + kPassword + "'"}))
                << db.Error();
    }

    std::string Conn(const std::string& user) { return db.ConnectionStringAs(user, kPassword); }

    // One tracker of user on document: Login, four intervals (one of them Stop), Logout.
    void Session(const std::string& user, const char* document, int minutes) {
        IniWriteTxt("KRNMgr", "DBConn", Conn(user).c_str());
        doc = std::make_unique<CTaskDocument>();
        doc->model.userId = user.c_str();
        ASSERT_EQ(doc->OnOpenDocument(home.File(document).c_str()), 1);
        ASSERT_TRUE(doc->model.Outputs().OdbcTable()->Running())
            << (ui.boxes.empty() ? "" : ui.boxes[0].text);
        const char* items[] = {"Work/Project1/", "Consulting/ClientA/", "Work/Email/Inbox/",
                               "STOP/", "Consulting/ClientA/"};
        const int levels[] = {1, 1, 2, 0, 1};
        for (int i = 0; i < 5; ++i) {
            CTaskItem* item = doc->model.FindItemByPath(levels[i], items[i]);
            ASSERT_NE(item, nullptr) << items[i];
            doc->model.Select(item, 1);
            clock.Advance(60 * (minutes + 7 * i));
        }
        doc.reset();
    }

    // Rows of the table as user sees them.
    std::vector<EventRow> Rows(const std::string& user) {
        CDbMgr server;
        if (!OpenDb(server, Conn(user), true)) return {};
        return TableRows(server, kRowsQuery);
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
    CPgTestDatabase db;
    std::unique_ptr<CTaskDocument> doc;
    std::string alice, bob, lead;
    static constexpr const char* kPassword = "Team-Test-Pw-4711";
};

TEST_F(TeamDatabaseTest, EachTrackerSeesAndChangesOnlyItsOwnRows) {
    SetUpTeam();
    Session(alice, "A.krn", 10);
    Session(bob, "B.krn", 20);
    // A second run of alice's tracker catches up from her history and adds nothing twice.
    Session(alice, "A.krn", 5);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;

    const std::vector<EventRow> aliceHistory = HistoryRows(home.File("A.csv"));
    const std::vector<EventRow> bobHistory = HistoryRows(home.File("B.csv"));
    ASSERT_EQ(aliceHistory.size(), 14u);
    ASSERT_EQ(bobHistory.size(), 7u);
    EXPECT_EQ(Rows(alice), aliceHistory);
    EXPECT_EQ(Rows(bob), bobHistory);
    EXPECT_EQ(Rows(lead).size(), aliceHistory.size() + bobHistory.size());

    // Alice can neither change nor remove bob's rows, nor write a row in his name.
    CDbMgr asAlice;
    ASSERT_TRUE(OpenDb(asAlice, Conn(alice), true));
    CTxt err;
    const std::string quoted = "'" + bob + "'";
    EXPECT_EQ(asAlice.ExecuteSQL(
                  ("UPDATE Events SET EvtItemName = 'x' WHERE EvtUser = " + quoted).c_str(), err),
              0);
    EXPECT_EQ(asAlice.ExecuteSQL(("DELETE FROM Events WHERE EvtUser = " + quoted).c_str(), err), 0);
    EXPECT_LT(
        asAlice.ExecuteSQL(
            ("INSERT INTO Events (EvtUser, EvtItemName) VALUES (" + quoted + ", 'forged')").c_str(),
            err),
        0);
    EXPECT_NE(std::string(err).find("row-level security"), std::string::npos) << err;
    EXPECT_EQ(Rows(bob), bobHistory);
    // Her own rows she may change (an edited event).
    EXPECT_EQ(
        asAlice.ExecuteSQL(
            ("UPDATE Events SET EvtItemName = EvtItemName WHERE EvtUser = '" + alice + "'").c_str(),
            err),
        0)
        << err;

    // The day totals: each user reads only theirs and writes none but through the trigger,
    // whose function nobody calls directly.
    EXPECT_EQ(QueryValue(asAlice,
                         "SELECT count(*) FROM Events_Day_Totals WHERE EvtUser <> "
                         "current_user"),
              "0");
    EXPECT_NE(QueryValue(asAlice, "SELECT count(*) FROM Events_Day_Totals"), "0");
    for (const std::string& sql : std::vector<std::string>{
             "INSERT INTO Events_Day_Totals VALUES ('" + alice +
                 "', '2008-03-03', 'Work', 'Work/', "
                 "1, 60, 0)",
             "UPDATE Events_Day_Totals SET Seconds = 0", "DELETE FROM Events_Day_Totals",
             "SELECT events_day_totals_keep()"})
        EXPECT_LT(asAlice.ExecuteSQL(sql.c_str(), err), 0) << sql;
    // Nor can she fire the trigger's function from a table of her own (with her own rows).
    EXPECT_LT(asAlice.ExecuteSQL("DO $t$ BEGIN CREATE TEMP TABLE mine (LIKE Events); CREATE "
                                 "TRIGGER forge AFTER INSERT ON mine FOR EACH ROW EXECUTE "
                                 "FUNCTION events_day_totals_keep(); END $t$",
                                 err),
              0);
    EXPECT_NE(std::string(err).find("permission denied for function"), std::string::npos) << err;
    EXPECT_NE(ReadFileText(kTeamScript).find(DayTotalsStatement()), std::string::npos);

    // The reporting role's team report, by user and by category, in every format.
    IniWriteTxt("KRNMgr", "DBConn", Conn(lead).c_str());
    std::vector<std::vector<std::string>> histories = {HistoryLines(home.File("A.csv")),
                                                       HistoryLines(home.File("B.csv"))};
    for (const char* by : {"user", "category", "item", "day"}) {
        const std::map<std::string, CTeamReportRow> expected = TotalsFromHistories(histories, by);
        ASSERT_FALSE(expected.empty());
        std::string out;
        ASSERT_EQ(
            RunKRNMgr(home.Path(),
                      {"--team-report", "2008-03-01~2008-03-31", "--format", "csv", "--by", by},
                      out),
            0)
            << out;
        ExpectCsvEquals(out, expected, by);
    }
    std::string json;
    ASSERT_EQ(RunKRNMgr(home.Path(), {"--team-report", "all data", "--format", "json"}, json), 0);
    EXPECT_NE(json.find("{\"user\": \"" + alice + "\", \"events\": 8,"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"user\": \"" + bob + "\", \"events\": 4,"), std::string::npos) << json;

    // Alice's own connection reports only her.
    IniWriteTxt("KRNMgr", "DBConn", Conn(alice).c_str());
    std::string text;
    ASSERT_EQ(RunKRNMgr(home.Path(), {"--team-report", "All Data"}, text), 0) << text;
    EXPECT_NE(text.find(alice), std::string::npos) << text;
    EXPECT_EQ(text.find(bob), std::string::npos) << text;
}

// The catch-up of a tracker asks only for its user's newest rows, and the server answers that
// through the index on (user, start), also among many rows of other users.
TEST_F(TeamDatabaseTest, CatchUpReadsTheUsersNewestRowsThroughTheIndex) {
    SetUpTeam();
    ASSERT_TRUE(db.Psql({"-c",
                         "INSERT INTO Events (EvtUser, EvtStart, EvtItemPath, EvtLevel, "
                         "EvtDuration_Sec) SELECT 'u' || (i % 50), timestamp '2007-01-01' + "
                         "i * interval '10 minutes', 'Work/Project1/', 1, 600 FROM "
                         "generate_series(1, 50000) i",
                         "-c", "ANALYZE Events"}))
        << db.Error();
    Session(alice, "A.krn", 10);
    CDbMgr asAlice;
    ASSERT_TRUE(OpenDb(asAlice, Conn(alice), true));
    int n = 0;
    for (const std::string& sql : EventCatchUpStatements(&asAlice)) {
        const std::string plan = Explain(asAlice, sql, alice);
        EXPECT_NE(plan.find("events_user_start"), std::string::npos) << sql << "\n" << plan;
        EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << sql << "\n" << plan;
        RecordProperty("plan" + std::to_string(++n), plan);
    }
}

}  // namespace
