// The local event table caught up from the end of the history: rows a power loss undid come
// back when the document opens, and nothing else is added.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/EventTailCatchUp.h"
#include "Tracker/TaskDocument.h"
#include "tests/Tracker/EventTablesSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath";

// Event i: a branch interval of one minute, i minutes after 9:00 on 3 March 2008.
std::string Line(int i) {
    char buf[200];
    snprintf(buf, sizeof buf,
             "user1,Work,Project1,3/3/2008 %02d:%02d:00,3/3/2008 %02d:%02d:00,1:00,60,2,BRANCH,,"
             "Work/Project1/",
             9 + i / 60, i % 60, 9 + (i + 1) / 60, (i + 1) % 60);
    return buf;
}

class EventTailCatchUp : public HomeTest {
  protected:
    void SetUp() override {
        history = home.File("A.csv");
        ASSERT_GE(
            db.OpenConnection(CDbMgr::OptCreateMdb, err, home.File("A.sqlite").c_str(), nullptr), 0)
            << err;
        ASSERT_EQ(db.ExecuteSQL("CREATE TABLE Events (User CHAR(40), Category CHAR(255), "
                                "ItemName CHAR(255), Start DATE, End DATE, Duration_Min "
                                "CHAR(10), Duration_Sec INTEGER, Level SMALLINT, Type CHAR(24), "
                                "Rate SINGLE, ItemPath CHAR(255))",
                                err),
                  0)
            << err;
        db.Close();
        ASSERT_GE(db.OpenConnection(0, err, home.File("A.sqlite").c_str(), nullptr), 0) << err;
    }

    // The history of lines[0..n) (and tail as it stands after them); the table of the first
    // rows of them.
    void Make(const std::vector<std::string>& lines, size_t rows, const std::string& tail = "") {
        std::string text = std::string(kHeader) + "\r\n";
        for (const std::string& l : lines) text += l + "\r\n";
        WriteFileText(history, text + tail);
        for (size_t i = 0; i < rows; ++i) ASSERT_EQ(WriteEventRowFromLine(&db, lines[i], err), 0);
    }

    std::string history;
    CDbMgr db;
    CTxt err;
};

TEST_F(EventTailCatchUp, LinesAfterTheNewestRowAreAddedOnce) {
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i) lines.push_back(Line(i));
    lines[4] =
        "\"Doe, Jane\",Work,Project1,3/3/2008 09:04:00,3/3/2008 09:05:00,1:00,60,2,"
        "BRANCH,60.00,Work/Project1/";
    // A line torn by a crash (no line end) is no event yet.
    Make(lines, 3, "user1,Work,Proj");
    EXPECT_EQ(CatchUpEventTableTail(&db, history.c_str(), err), 3) << err;
    std::vector<EventRow> expected = HistoryRows(history);
    ASSERT_EQ(expected.size(), 7u);
    expected.pop_back();  // the torn line
    const std::vector<EventRow> rows = TableRows(db);
    EXPECT_EQ(rows, expected);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4][0], "Doe, Jane");
    EXPECT_EQ(CatchUpEventTableTail(&db, history.c_str(), err), 0) << err;
    EXPECT_EQ(TableRows(db).size(), 6u);
}

TEST_F(EventTailCatchUp, NewestRowFurtherBackThanTheFirstLookIsFound) {
    std::vector<std::string> lines = {Line(700)};
    while (lines.size() * Line(0).size() < (100u << 10)) lines.push_back(Line(lines.size() % 600));
    Make(lines, 1);
    EXPECT_EQ(CatchUpEventTableTail(&db, history.c_str(), err), static_cast<int>(lines.size()) - 1)
        << err;
    EXPECT_EQ(TableRows(db), HistoryRows(history));
}

TEST_F(EventTailCatchUp, WithoutTheNewestRowInTheTailNothingIsAdded) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) lines.push_back(Line(i));

    // An empty table tells nothing about which events it lacks.
    Make(lines, 0);
    EXPECT_EQ(CatchUpEventTableTail(&db, history.c_str(), err), EVT_TAIL_NO_ANCHOR);
    EXPECT_TRUE(TableRows(db).empty());

    // A row further back than the tail that is read.
    lines.clear();
    const long lineBytes = static_cast<long>(Line(0).size() + 2);
    for (int i = 0; i < kEventTailBytes / lineBytes + 10; ++i) lines.push_back(Line(i % 600));
    lines[0] = Line(700);
    Make(lines, 1);
    EXPECT_EQ(CatchUpEventTableTail(&db, history.c_str(), err), EVT_TAIL_NO_ANCHOR);
    EXPECT_EQ(TableRows(db).size(), 1u);

    // A row that is in no history at all.
    Make({Line(1)}, 0);
    EXPECT_EQ(CatchUpEventTableTail(&db, history.c_str(), err), EVT_TAIL_NO_ANCHOR);
    EXPECT_EQ(TableRows(db).size(), 1u);
}

TEST_F(EventTailCatchUp, MissingHistoryOrTableIsReported) {
    Make({Line(0)}, 1);
    EXPECT_EQ(CatchUpEventTableTail(&db, home.File("none.csv").c_str(), err), EVT_TAIL_NO_ANCHOR);
    ASSERT_EQ(db.ExecuteSQL("DROP TABLE Events", err), 0) << err;
    EXPECT_EQ(CatchUpEventTableTail(&db, history.c_str(), err), EVT_TAIL_UNREAD);
    EXPECT_NE(strstr(err, "Events"), nullptr) << static_cast<const char*>(err);
}

// The tracker heals its table when it opens the document.
class EventTailCatchUpDocument : public HomeTest {
  protected:
    EventTailCatchUpDocument() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetAppDirCache();
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        IniWriteYesNo("KRNMgr", "EventsMDB", 1);
    }

    void Run(const std::vector<const char*>& clicks) {
        auto doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "user1";
        ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
        for (const char* path : clicks) {
            doc->model.Select(doc->model.FindItemByPath(1, path), 1);
            clock.Advance(600);
        }
    }

    CScopedTimeZone tz{"America/New_York"};
    CFixedClock clock;
    CScriptedUiHost ui;
};

TEST_F(EventTailCatchUpDocument, RowsUndoneByAPowerLossComeBackAtTheNextOpen) {
    Run({"Work/Project1/", "Consulting/ClientA/", "Work/Project1/"});
    {
        CDbMgr db;
        ASSERT_TRUE(OpenDb(db, home.File("A.sqlite"), false));
        ASSERT_EQ(TableRows(db), HistoryRows(home.File("A.csv")));
        CTxt err;
        // The last two commits lost (Project1 and Logout).
        ASSERT_EQ(db.ExecuteSQL("DELETE FROM Events WHERE rowid > (SELECT max(rowid) - 2 FROM "
                                "Events)",
                                err),
                  0)
            << err;
        ASSERT_EQ(TableRows(db).size(), HistoryRows(home.File("A.csv")).size() - 2);
    }
    Run({"Work/Project1/"});
    EXPECT_TRUE(ui.boxes.empty());
    CDbMgr db;
    ASSERT_TRUE(OpenDb(db, home.File("A.sqlite"), false));
    const std::vector<EventRow> history = HistoryRows(home.File("A.csv"));
    ASSERT_EQ(history.size(), 8u);  // Login, 3 intervals, Logout; Login, 1 interval, Logout
    EXPECT_EQ(TableRows(db), history);
}

}  // namespace
