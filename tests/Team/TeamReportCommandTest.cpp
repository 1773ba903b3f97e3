// KRNMgr --team-report as a process without a display: on the local SQLite table of a
// document it reports that one user's events; bad command lines and an unreachable server
// end with a message.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Tracker/TaskDocument.h"
#include "Tracker/TeamReport.h"
#include "tests/Team/TeamSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Fixture for the command runs: events go to the document's local table (EventsMDB on, EventsSS
// off), which the last test later switches to a server by turning EventsSS on.
class TeamReportCommandTest : public HomeTest {
  protected:
    // The clock starts at 22:00 on 28 February 2008, so the session below runs past midnight into
    // the leap day 29 February.
    TeamReportCommandTest() : clock(LocalTime(2008, 2, 28, 22, 0, 0)) {
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        IniWriteYesNo("KRNMgr", "EventsMDB", 1);
        IniWriteYesNo("KRNMgr", "EventsSS", 0);
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
};

TEST_F(TeamReportCommandTest, LocalTableReportsTheOneUsersEvents) {
    {
        CTaskDocument doc;
        // Every event written by this document carries this user, so the local table holds one
        // user's events only.
        doc.model.userId = "jane";
        ASSERT_EQ(doc.OnOpenDocument(home.File("A.krn").c_str()), 1);
        // Across midnight and a month's end, with rates, a zero rate and Stop.
        const char* items[] = {"Work/Email/",         "Consulting/ClientA/", "STOP/",
                               "Consulting/ClientB/", "Work/Email/Outbox/",  "Work/Project1/"};
        const int levels[] = {1, 1, 0, 1, 2, 1};
        for (int i = 0; i < 6; ++i) {
            CTaskItem* item = doc.model.FindItemByPath(levels[i], items[i]);
            ASSERT_NE(item, nullptr) << items[i];
            doc.model.Select(item, 1);
            // The steps 3000, 3700, 4400, 5100, 5800 and 6500 s put the selections at 22:00, 22:50
            // and 23:51:40 on the 28th, then 01:05, 02:30 and 04:06:40 on the 29th. The document
            // closes at 05:55.
            clock.Advance(3000 + 700 * i);
        }
    }
    // The tracker's CSV history is the reference: the totals computed from it must match each
    // report grouping.
    const std::vector<std::vector<std::string>> history = {HistoryLines(home.File("A.csv"))};
    for (const char* by : {"user", "category", "item", "day"}) {
        std::string out;
        ASSERT_EQ(RunKRNMgr(home.Path(),
                            {"--team-report", "All Data", "--format", "csv", "--by", by,
                             home.File("A.krn")},
                            out),
                  0)
            << out;
        const auto expected = TotalsFromHistories(history, by);
        ExpectCsvEquals(out, expected, by);
        if (std::string(by) == "day") {
            // Selections fall on both sides of midnight, so grouping by day gives exactly two
            // keys.
            EXPECT_EQ(expected.size(), 2u) << out;  // 28 and 29 February
        }
    }
    // A range takes the events that start in it: 29 February only.
    std::string text;
    ASSERT_EQ(
        RunKRNMgr(home.Path(),
                  {"--team-report", "2008-02-29~2008-02-29", "--by", "day", home.File("A.krn")},
                  text),
        0);
    // The header states the range as whole days, from 00:00:00 to 23:59:59. Only events starting
    // on the 29th count, even though the 28th's last interval ends after midnight.
    EXPECT_NE(text.find("for events between 02/29/2008 00:00:00 and 02/29/2008 23:59:59"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" 2008-02-29 "), std::string::npos) << text;
    EXPECT_EQ(text.find(" 2008-02-28 "), std::string::npos) << text;
}

TEST_F(TeamReportCommandTest, BadCommandLinesAndAnUnreachableServerEndWithAMessage) {
    // Exit code 2 marks a command line that cannot be parsed. Code 1 marks a failure while
    // running, such as a document whose local table file is missing.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"--team-report"}, 2, "--team-report needs a value"},
        {{"--team-report", "Next Decade"}, 2, "unknown range 'Next Decade'"},
        {{"--team-report", "2008-02-30~2008-03-01"}, 2, "unknown range '2008-02-30~2008-03-01'"},
        {{"--team-report", "Today", "--format", "xml"}, 2, "unknown format xml"},
        {{"--team-report", "Today", "--by", "week"}, 2, "unknown grouping week"},
        {{"--team-report", "Today", home.File("Missing.krn")}, 1, "Missing.sqlite"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(RunKRNMgr(home.Path(), c.args, out), c.code) << c.args.back();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    // A server nobody answers on: the error names the connection, never its password.
    IniWriteYesNo("KRNMgr", "EventsSS", 1);
    // Port 1 has no server listening, so the connection fails. The password in this string must
    // not leak into the error output.
    IniWriteTxt("KRNMgr", "DBConn",
                "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=KRN;Uid=lead;"
                "Pwd=Secret-4711;");
    std::string out;
    EXPECT_EQ(RunKRNMgr(home.Path(), {"--team-report", "Today"}, out), 1);
    EXPECT_NE(out.find("KRNMgr: team report:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Secret-4711"), std::string::npos) << out;
}

}  // namespace
