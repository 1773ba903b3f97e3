// Replacing recorded events in every output at once: the history, the local table and an ODBC
// table (the SQLite ODBC driver), as an edit of past intervals does it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/EventOutput.h"
#include "Tracker/IntervalExport.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/DateTimeSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char kServerRows[] =
    "SELECT EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, EvtDuration_Min, "
    "EvtDuration_Sec, EvtLevel, EvtType, CAST(EvtRate AS double precision), EvtItemPath FROM "
    "Events";

std::vector<EventRow> Sorted(std::vector<EventRow> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The line of an event of the history, with its start and end moved.
std::string Moved(const std::string& line, int startShift, int endShift) {
    std::string copy(line);
    CTaskEvent ev;
    EXPECT_TRUE(ReadEventLine(copy.data(), ev)) << line;
    ev.start.ShiftTime(startShift);
    ev.end.ShiftTime(endShift);
    ev.durationSeconds = ev.start.GetDiffSec(&ev.end);
    CTxt out;
    FormatEventRecord(ev, out);
    return static_cast<const char*>(out);
}

class EventOutputsTest : public HomeTest {
  protected:
    EventOutputsTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        IniWriteYesNo("KRNMgr", "EventsMDB", 1);
        IniWriteYesNo("KRNMgr", "EventsSS", 1);
        IniWriteTxt("KRNMgr", "DBConn", conn.c_str());
        doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "u1";
    }

    // Login and three intervals of 30 minutes, in every output.
    void Session() {
        ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
        ASSERT_TRUE(doc->model.Outputs().OdbcTable()->Running());
        for (const char* path : {"Work/Project1/", "Consulting/ClientA/", "Work/Project1/"}) {
            doc->model.Select(doc->model.FindItemByPath(1, path), 1);
            clock.Advance(1800);
        }
        doc->model.Select(doc->model.FindItemByPath(0, "STOP/"), 1);
        ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(30000));
    }

    std::vector<std::string> HistoryLines() {
        std::vector<std::string> lines;
        const std::string text = ReadFileText(home.File("A.csv"));
        for (size_t at = text.find('\n') + 1; at < text.size();) {
            const size_t eol = text.find("\r\n", at);
            lines.push_back(text.substr(at, eol - at));
            at = eol + 2;
        }
        return lines;
    }

    std::vector<EventRow> Table(const std::string& source, bool odbc) {
        CDbMgr db;
        if (!OpenDb(db, source, odbc)) return {};
        return Sorted(odbc ? TableRows(db, kServerRows) : TableRows(db));
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
    std::string conn = "Driver=SQLite3;Database=" + home.File("server.sqlite") + ";";
    std::unique_ptr<CTaskDocument> doc;
};

// The middle interval becomes two shorter ones: the history is rewritten with them in its
// place, and both tables end up holding what the history holds.
TEST_F(EventOutputsTest, AReplaceReachesEveryOutput) {
    Session();
    const std::vector<std::string> before = HistoryLines();
    ASSERT_EQ(before.size(), 4u);  // Login and three intervals
    ASSERT_NE(before[2].find("Consulting/ClientA/"), std::string::npos);

    CEventReplacement change;
    change.removed = {before[2]};
    change.added = {Moved(before[2], 0, -1200), Moved(before[2], 900, 0)};
    CTxt error;
    ASSERT_EQ(doc->model.ReplaceEvents(change, error), 0) << static_cast<const char*>(error);
    ASSERT_TRUE(doc->model.Outputs().OdbcTable()->WaitIdle(30000));

    const std::vector<std::string> after = HistoryLines();
    EXPECT_EQ(after, (std::vector<std::string>{before[0], before[1], change.added[0],
                                               change.added[1], before[3]}));
    const std::vector<EventRow> history = Sorted(HistoryRows(home.File("A.csv")));
    EXPECT_EQ(Table(home.File("A.sqlite"), false), history);
    EXPECT_EQ(Table(conn, true), history);
    EXPECT_EQ(FileLength(RemovedSideFileName(home.File("A.csv").c_str()).c_str()), -1);
}

// A history that cannot take the change stops it: the local table keeps what it held, and the
// server table catches up from the history as it stands.
TEST_F(EventOutputsTest, AHistoryThatRefusesTheChangeStopsIt) {
    Session();
    const std::vector<std::string> before = HistoryLines();
    const std::vector<EventRow> local = Table(home.File("A.sqlite"), false);
    std::filesystem::rename(home.File("A.csv"), home.File("kept.csv"));
    std::filesystem::create_directory(home.File("A.csv"));

    CEventReplacement change;
    change.removed = {before[1]};
    change.added = {Moved(before[1], 60, 0)};
    CTxt error;
    EXPECT_LT(doc->model.ReplaceEvents(change, error), 0);
    EXPECT_NE(std::string(error).find(home.File("A.csv")), std::string::npos) << error;
    EXPECT_EQ(Table(home.File("A.sqlite"), false), local);

    std::filesystem::remove(home.File("A.csv"));
    std::filesystem::rename(home.File("kept.csv"), home.File("A.csv"));
    doc.reset();
    EXPECT_EQ(HistoryLines().size(), 6u);  // and the time away, Logout
    // The removal recorded for the server is applied at the next open, and the catch-up puts
    // back what the history still has.
    doc = std::make_unique<CTaskDocument>();
    doc->model.userId = "u1";
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
    doc.reset();
    EXPECT_EQ(Table(conn, true), Sorted(HistoryRows(home.File("A.csv"))));
    EXPECT_EQ(FileLength(RemovedSideFileName(home.File("A.csv").c_str()).c_str()), -1);
}

}  // namespace
