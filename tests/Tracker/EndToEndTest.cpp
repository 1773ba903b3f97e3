// A scripted run of the tracker as a user drives it: two working days, each opening a
// document, clicking three items at set times and opening another document; then the history
// is checked line by line and a reload must give the totals of every range.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Tracker/TaskDocument.h"
#include "tests/support/TestSupport.h"

namespace {

// Each history file begins with this header, ended by CRLF like every event line.
const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

class EndToEndTest : public HomeTest {
  protected:
    EndToEndTest() {
        // Both documents start as copies of the same sample tree, so every path clicked later
        // exists in A.
        const std::string sample = ReadFileText(CHRONOTALLY_TEST_DATA "/../../Tracker/Sample.krn");
        WriteFileText(home.File("A.krn"), sample);
        WriteFileText(home.File("B.krn"), sample);
    }

    // The program starts at the clock's time.
    std::unique_ptr<CTaskDocument> Start() {
        // Each call makes a fresh program instance, and the user id set here is the first field of
        // every history line below.
        auto doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "user1";
        doc->model.flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);  // no event databases here
        return doc;
    }

    // Selecting an item closes the interval that was running and starts one for the item at the
    // clock's current second. A missing path fails the test.
    void Click(CTaskDocument& doc, int level, const char* path) {
        CTaskItem* item = doc.model.FindItemByPath(level, path);
        ASSERT_NE(item, nullptr) << path;
        doc.model.Select(item, 1);
    }

    // One day: open A, click three items, open B; the program ends 'quit' seconds later.
    void Day(time_t at, const char* first, const char* second, int afterFirst, int afterSecond,
             int stopFor, int quit) {
        // The program reads all its times from this fixed clock. On day one the clicks fall at
        // 9:00:00, 9:30:15 (+1815) and 10:00:00 (+1785), and B opens at 10:15:00 (+900).
        CFixedClock clock(at);
        auto doc = Start();
        ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);
        Click(*doc, 1, first);
        clock.Advance(afterFirst);
        Click(*doc, 1, second);
        clock.Advance(afterSecond);
        Click(*doc, 0, "Stop/");
        clock.Advance(stopFor);
        // Opening B ends A's session, so A's Logout and the Stop interval both close here:
        // 10:15:00 on day one, 4500 seconds after login.
        ASSERT_EQ(doc->OnOpenDocument(home.File("B.krn").c_str()), 1);
        clock.Advance(quit);
        // Destroying the document ends the program while the clock is still advanced, so B's
        // Logout carries 10:20:00 on day one.
        doc.reset();
    }

    // Fixing the zone makes LocalTime and the times written to the history the same on any
    // machine.
    CScopedTimeZone tz{"America/New_York"};
    CScriptedUiHost ui;
};

TEST_F(EndToEndTest, HistoryHoldsEveryIntervalAndReloadGivesTheRangeTotals) {
    // Wednesday 27 February and Wednesday 5 March 2008.
    Day(LocalTime(2008, 2, 27, 9, 0, 0), "Work/Project1/", "Admin/Email/", 1815, 1785, 900, 300);
    // Day two quits with no delay, so B's Logout falls at the same 09:00:00 as A's.
    Day(LocalTime(2008, 3, 5, 8, 0, 0), "Work/Project2/", "Work/Project1/", 1200, 1800, 600, 0);
    EXPECT_TRUE(ui.boxes.empty());

    // Every Login and Logout line starts at the program's start time, even B's, which opened at
    // 10:15:00. Each Logout counts its seconds from there: 4500 for A and 4800 for B on day one.
    EXPECT_EQ(ReadFileText(home.File("A.csv")),
              std::string(kHeader) +
                  "user1,,Login,2/27/2008 09:00:00,,0,0,0,SYSTEM,,Login\r\n"
                  "user1,Work,Project1,2/27/2008 09:00:00,2/27/2008 09:30:15,30:15,1815,2,BRANCH,,"
                  "Work/Project1/\r\n"
                  "user1,Admin,Email,2/27/2008 09:30:15,2/27/2008 10:00:00,29:45,1785,2,BRANCH,,"
                  "Admin/Email/\r\n"
                  "user1,Stop,Stop,2/27/2008 10:00:00,2/27/2008 10:15:00,15:00,900,1,CATEGORY,,"
                  "Stop/\r\n"
                  "user1,,Logout,2/27/2008 09:00:00,2/27/2008 10:15:00,1:15:00,4500,0,SYSTEM,,"
                  "Logout\r\n"
                  "user1,,Login,3/5/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
                  "user1,Work,Project2,3/5/2008 08:00:00,3/5/2008 08:20:00,20:00,1200,2,BRANCH,,"
                  "Work/Project2/\r\n"
                  "user1,Work,Project1,3/5/2008 08:20:00,3/5/2008 08:50:00,30:00,1800,2,BRANCH,,"
                  "Work/Project1/\r\n"
                  "user1,Stop,Stop,3/5/2008 08:50:00,3/5/2008 09:00:00,10:00,600,1,CATEGORY,,"
                  "Stop/\r\n"
                  "user1,,Logout,3/5/2008 08:00:00,3/5/2008 09:00:00,1:00:00,3600,0,SYSTEM,,"
                  "Logout\r\n");
    // B was opened twice and left when the program ended.
    EXPECT_EQ(ReadFileText(home.File("B.csv")),
              std::string(kHeader) +
                  "user1,,Login,2/27/2008 09:00:00,,0,0,0,SYSTEM,,Login\r\n"
                  "user1,,Logout,2/27/2008 09:00:00,2/27/2008 10:20:00,1:20:00,4800,0,SYSTEM,,"
                  "Logout\r\n"
                  "user1,,Login,3/5/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
                  "user1,,Logout,3/5/2008 08:00:00,3/5/2008 09:00:00,1:00:00,3600,0,SYSTEM,,"
                  "Logout\r\n");

    // Reopened later on 5 March.
    CFixedClock clock(LocalTime(2008, 3, 5, 10, 0, 0));
    // The reload at 10:00 on 5 March reads A's history back, and each range below is computed
    // against this moment.
    auto doc = Start();
    ASSERT_EQ(doc->OnOpenDocument(home.File("A.krn").c_str()), 1);

    // The row is chosen by which days fall inside a range. For BOTH, Work is 1815 + 3000 = 4815,
    // while Meetings is never clicked and stays 0.
    enum { NONE, DAY1, DAY2, BOTH };
    // Work, Project1, Project2, Admin, Email, Meetings, Stop.
    const int totals[4][7] = {
        {0, 0, 0, 0, 0, 0, 0},
        {1815, 1815, 0, 1785, 1785, 0, 900},
        {3000, 1800, 1200, 0, 0, 0, 600},
        {4815, 3615, 1200, 1785, 1785, 0, 1500},
    };
    const int expected[] = {DAY2, DAY2, DAY2, DAY2, DAY1, BOTH, DAY2,
                            DAY1, BOTH, NONE, BOTH, NONE, BOTH};
    const struct {
        int level;
        const char* path;
    } items[7] = {{0, "Work/"},        {1, "Work/Project1/"},  {1, "Work/Project2/"}, {0, "Admin/"},
                  {1, "Admin/Email/"}, {1, "Admin/Meetings/"}, {0, "Stop/"}};
    for (int range = 0; range <= CTrackerModel::RANGE_ALL_DATA; ++range) {
        CTxt name;
        CTrackerModel::GetRangeName(range, name);
        SCOPED_TRACE(static_cast<const char*>(name));
        // Setting a range recomputes every item's total from the loaded history before the items
        // are read.
        doc->model.SetRangeAndCompute(range, nullptr, nullptr);
        for (int i = 0; i < 7; ++i) {
            CTaskItem* item = doc->model.FindItemByPath(items[i].level, items[i].path);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->totalSeconds, totals[expected[range]][i]) << items[i].path;
        }
    }
}

}  // namespace
