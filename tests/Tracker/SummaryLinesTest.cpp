// Summary report lines: detail lines, the daily, weekly and monthly blocks and their options.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Text/Txt.h"
#include "Core/Text/TxtArray.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

// Builds events by hand on TrackerTest's model; Summary runs the same path as the report, a sorted
// copy of the events fed to BuildSummaryLines, and returns the lines as strings.
class SummaryLines : public TrackerTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        TrackerTest::SetUp();
    }

    // Returns the event so that tests can compare pointers with the sorted copy.
    CTaskEvent* Add(const char* path, int level, const char* start, const char* end,
                    float rate = 0) {
        CTaskEvent* e = new CTaskEvent;
        e->model = model.get();
        e->userId = "user1";
        CTxt category = path;
        // The category is the path up to its first slash, so "Work/Email/Inbox/" gives "Work"; a
        // system event (level below 0) such as Login gets an empty category.
        if (level >= 0) category.MakeLength(category.FindChar('/'));
        e->category = level >= 0 ? static_cast<const char*>(category) : "";
        e->itemPath = path;
        e->level = level;
        e->rate = rate;
        e->start.SetDT(start);
        e->end.SetDT(end);
        // The duration follows from the two times, so a 09:00:00 to 09:30:00 event gets 1800
        // seconds.
        e->durationSeconds = e->start.GetDiffSec(&e->end);
        model->events.Add(e);
        return e;
    }

    std::vector<std::string> Summary() {
        SPtrArray sorted;
        model->SortedEventsCopy(sorted);
        CTxtArray out;
        // BuildSummaryLines returns the count of lines it added, which must match the array size.
        const int n = model->BuildSummaryLines(sorted, out);
        EXPECT_EQ(n, out.GetSize());
        std::vector<std::string> lines;
        for (int i = 0; i < out.GetSize(); ++i)
            lines.push_back(out.GetAtTxt(i) ? out.GetAtTxt(i) : "");
        return lines;
    }
};

// Three events on Thursday 31 January and Friday 1 February. After 31 January, its daily block
// closes, then the January month block, because the next day is in a new month. The week began
// Monday 01/28/2008 and keeps running: it closes after 1 February with all three events (2:00:00,
// 36.25$) before the February month block. Charges are rate times hours: 60 for 0.5 h gives 30.00,
// 12.5 for 0.5 h gives 6.25, and a rate of 0 leaves the charge blank.
TEST_F(SummaryLines, BlocksCloseAtTheDayWeekAndMonthBoundaries) {
    // Added out of order: the report sorts them first.
    Add("Work/Email/Inbox/", 2, "2/1/2008 09:00:00", "2/1/2008 09:30:00", 12.5);
    Add("Work/Project1/", 1, "1/31/2008 09:00:00", "1/31/2008 10:00:00");
    Add("Consulting/ClientA/", 1, "1/31/2008 11:00:00", "1/31/2008 11:30:00", 60);

    // Default options: charges, category column, Login/Logout lines, category and branch
    // totals. Thursday 31 January and Friday 1 February share a week.
    const std::vector<std::string> expected = {
        "CATEGORY        START DATE TIME  -> END DATE   TIME     DURATION    CHARGE DETAILS        "
        "                 ",
        "------------------------------------------------------------------------------------------"
        "--------",
        "Work            01/31/2008 09:00:00 01/31/2008 10:00:00  1:00:00           Work/Project1/ "
        "                 ",
        "Consulting      01/31/2008 11:00:00 01/31/2008 11:30:00    30:00    30.00$ "
        "Consulting/ClientA/             ",
        "------------------------------------------------------------------------------------------"
        "--------",
        "BRANCH TOTALS:",
        "Work                                1 Event              1:00:00           Work/Project1/",
        "Consulting                          1 Event                30:00    30.00$ "
        "Consulting/ClientA/",
        "CATEGORY TOTALS:",
        "Work                                1 Event              1:00:00           Work/",
        "Consulting                          1 Event                30:00    30.00$ Consulting/",
        "",
        "DAILY SUMMARY FROM                  01/31/2008          1:30:00     30.00$ (2 Events)",
        "",
        "",
        "",
        "------------------------------------------------------------------------------------------"
        "--------",
        "BRANCH TOTALS:",
        "Work                                1 Event              1:00:00           Work/Project1/",
        "Consulting                          1 Event                30:00    30.00$ "
        "Consulting/ClientA/",
        "CATEGORY TOTALS:",
        "Work                                1 Event              1:00:00           Work/",
        "Consulting                          1 Event                30:00    30.00$ Consulting/",
        "",
        "MONTH SUMMARY FROM                  01/01/2008          1:30:00     30.00$ (2 Events)",
        "",
        "",
        "",
        "CATEGORY        START DATE TIME  -> END DATE   TIME     DURATION    CHARGE DETAILS        "
        "                 ",
        "------------------------------------------------------------------------------------------"
        "--------",
        "Work            02/01/2008 09:00:00 02/01/2008 09:30:00    30:00     6.25$ "
        "Work/Email/Inbox/               ",
        "------------------------------------------------------------------------------------------"
        "--------",
        "BRANCH TOTALS:",
        "Work                                1 Event                30:00     6.25$ Work/Email/",
        "CATEGORY TOTALS:",
        "Work                                1 Event                30:00     6.25$ Work/",
        "",
        "DAILY SUMMARY FROM                  02/01/2008          30:00        6.25$ (1 Events)",
        "",
        "",
        "",
        "------------------------------------------------------------------------------------------"
        "--------",
        "BRANCH TOTALS:",
        "Work                                1 Event              1:00:00           Work/Project1/",
        "Consulting                          1 Event                30:00    30.00$ "
        "Consulting/ClientA/",
        "Work                                1 Event                30:00     6.25$ Work/Email/",
        "CATEGORY TOTALS:",
        "Work                                2 Events             1:30:00     6.25$ Work/",
        "Consulting                          1 Event                30:00    30.00$ Consulting/",
        "",
        "WEEKLY SUMMARY FROM                 01/28/2008          2:00:00     36.25$ (3 Events)",
        "",
        "",
        "",
        "------------------------------------------------------------------------------------------"
        "--------",
        "BRANCH TOTALS:",
        "Work                                1 Event                30:00     6.25$ Work/Email/",
        "CATEGORY TOTALS:",
        "Work                                1 Event                30:00     6.25$ Work/",
        "",
        "MONTH SUMMARY FROM                  02/01/2008          30:00        6.25$ (1 Events)",
        "",
        "",
        "",
    };
    EXPECT_EQ(Summary(), expected);
}

TEST_F(SummaryLines, OptionsChooseColumnsLinesAndTotals) {
    // Only three fields are checked here: charges off, the user column on, and subbranch totals
    // on.
    model->SetReportOptions("0|1|0|0|0|0|1|3|");
    EXPECT_EQ(model->reportOptions.charges, 0);
    EXPECT_EQ(model->reportOptions.user, 1);
    EXPECT_EQ(model->reportOptions.subBranchTotals, 1);
    // A Login with no end, so it has no duration.
    Add("Login", -1, "1/31/2008 08:00:00", "");
    Add("Work/Email/Inbox/", 2, "1/31/2008 09:00:00", "1/31/2008 09:00:45", 12.5);

    const std::vector<std::string> lines = Summary();
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0],
              "USER            START DATE TIME  -> END DATE   TIME     DURATION  DETAILS"
              "                         ");
    EXPECT_EQ(lines[1], std::string(98, '-'));
    // No Login line, no charge column.
    EXPECT_EQ(lines[2],
              "user1           01/31/2008 09:00:00 01/31/2008 09:00:45       45  "
              "Work/Email/Inbox/               ");
    EXPECT_EQ(lines[3], std::string(98, '-'));
    EXPECT_EQ(lines[4], "SUBBRANCH TOTALS:");
    // The total line is built from column widths: 16+20 spaces, "1 Event", 19 spaces, the duration
    // "45", then two spaces and the path.
    EXPECT_EQ(lines[5], std::string(16 + 20, ' ') + "1 Event" + std::string(12 + 1 + 6, ' ') +
                            "45" + "  Work/Email/Inbox/");
    EXPECT_EQ(lines[6], "");
    // The Login event is no event of the block.
    EXPECT_EQ(lines[7],
              "DAILY SUMMARY FROM                  01/31/2008          45        (1 Events)");

    // With the Login/Logout option it is listed, without end, duration or charge.
    model->SetReportOptions("1|1|0|1|0|0|1|3|");
    EXPECT_EQ(Summary()[2], "user1           01/31/2008 08:00:00" +
                                std::string(1 + 19 + 1 + 8 + 2, ' ') + "Login" +
                                std::string(27, ' '));
}

// With a 32-character column, a 30-character path is padded with two blanks; from 31 characters
// on, the line keeps the last 30 characters behind "..", so even a path that would fit in 32 is
// cut.
TEST_F(SummaryLines, LongPathsKeepTheirTail) {
    const struct {
        int length;
        const char* shown;  // with the default path column of 32
    } cases[] = {
        {30, "Work/abcdefghijklmnopqrstuvwx/  "},
        {31, "..ork/abcdefghijklmnopqrstuvwxy/"},
        {40, "..fghijklmnopqrstuvwxyz01234567/"},
    };
    for (const auto& tc : cases) {
        std::string path = "Work/";
        // Fills "Work/" with characters of the alphabet string up to one short of the length, then
        // ends the path with a slash.
        for (int i = 0; static_cast<int>(path.size()) < tc.length - 1; ++i)
            path += "abcdefghijklmnopqrstuvwxyz0123456789"[i];
        path += '/';
        ASSERT_EQ(static_cast<int>(path.size()), tc.length);
        CTaskEvent* e = Add(path.c_str(), 1, "1/31/2008 09:00:00", "1/31/2008 09:01:00");
        CTxt line;
        CTrackerModel::FormatSummaryLine(e, line, model->pathLength, 0, 0, nullptr);
        const std::string text = static_cast<const char*>(line);
        // The path column is the last 32 characters of the line.
        EXPECT_EQ(text.substr(text.size() - 32), tc.shown) << tc.length;
    }
}

// At the same start, level 1 events come before the level 0 one, and the level -1 Login comes
// after both; shorter comes before longer by end time. longer and twin have equal keys and stay in
// the order they were added; late starts last.
TEST_F(SummaryLines, SortedCopyOrdersByStartLevelAndEnd) {
    CTaskEvent* late = Add("Work/", 0, "1/31/2008 10:00:00", "1/31/2008 11:00:00");
    CTaskEvent* category = Add("Work/", 0, "1/31/2008 09:00:00", "1/31/2008 09:30:00");
    CTaskEvent* longer = Add("Work/Project1/", 1, "1/31/2008 09:00:00", "1/31/2008 09:40:00");
    CTaskEvent* shorter = Add("Work/Email/", 1, "1/31/2008 09:00:00", "1/31/2008 09:20:00");
    CTaskEvent* twin = Add("Work/Project1/", 1, "1/31/2008 09:00:00", "1/31/2008 09:40:00");
    CTaskEvent* login = Add("Login", -1, "1/31/2008 09:00:00", "");
    SPtrArray sorted;
    ASSERT_EQ(model->SortedEventsCopy(sorted), 6);
    const std::vector<void*> expected = {shorter, longer, twin, category, login, late};
    EXPECT_EQ(std::vector<void*>(sorted.GetData(), sorted.GetData() + 6), expected);
    // The sorted result is a separate array; the model's own list keeps its insertion order.
    EXPECT_EQ(model->events.GetAt(0), late);  // the model's own list stays as it was
}

// A history's order - in time but for events dated back and twins - and a reversed one give
// the order of a stable sort on start, level (more specific first) and end.
TEST_F(SummaryLines, SortedCopyIsAStableSortOfAnyList) {
    // Date and time are folded into one number so that start and end compare chronologically; the
    // level is negated so that a higher level sorts first.
    auto key = [](const void* p) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(p);
        return std::make_tuple(e->start.GetDate() * 1000000LL + e->start.GetTime(), -e->level,
                               e->end.GetDate() * 1000000LL + e->end.GetTime());
    };
    for (bool reversed : {false, true}) {
        model->RemoveAllEvents();
        char start[32], end[32];
        for (int i = 0; i < 3000; ++i) {
            // Every seventh event starts an hour back; every fifth is a twin of the one before.
            const int minute = (reversed ? 3000 - i : i) - (i % 7 == 3 ? 60 : 0) - (i % 5 == 4);
            snprintf(start, sizeof start, "1/%d/2008 %02d:%02d:00", 2 + minute / 1440,
                     minute / 60 % 24, minute % 60);
            snprintf(end, sizeof end, "1/%d/2008 %02d:%02d:30", 2 + minute / 1440, minute / 60 % 24,
                     minute % 60);
            // Every third event is a level 0 "Work/" event and the others are level 1 on
            // Work/Project1/, so equal starts also test the level key.
            Add(i % 3 ? "Work/Project1/" : "Work/", i % 3 ? 1 : 0, start, end);
        }
        std::vector<void*> expected(model->events.GetData(),
                                    model->events.GetData() + model->events.GetSize());
        // std::stable_sort of the insertion order gives the reference, so events with equal keys
        // must keep the order in which they were added.
        std::stable_sort(expected.begin(), expected.end(),
                         [&key](const void* a, const void* b) { return key(a) < key(b); });
        SPtrArray sorted;
        ASSERT_EQ(model->SortedEventsCopy(sorted), 3000);
        EXPECT_EQ(std::vector<void*>(sorted.GetData(), sorted.GetData() + 3000), expected)
            << reversed;
    }
}

// Empty input yields zero lines and leaves the output array empty.
TEST_F(SummaryLines, NoEventsNoLines) {
    SPtrArray none;
    CTxtArray out;
    EXPECT_EQ(model->BuildSummaryLines(none, out), 0);
    EXPECT_EQ(out.GetSize(), 0);
}

}  // namespace
