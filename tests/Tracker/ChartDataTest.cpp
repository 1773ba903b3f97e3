// The chart figures agree with the range totals of the items: per day, per category, per
// branch, and the twelve weeks.

#include <gtest/gtest.h>

#include <numeric>

#include "Tracker/ChartData.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

class ChartDataTest : public TrackerTest {};

TEST_F(ChartDataTest, FiguresMatchTheRangeTotals) {
    // One login line and six events. The 20 February event lies before the range but inside the
    // twelve weeks; the Consulting event runs over midnight; Gone/Old/'s 600 seconds appear in
    // none of the expected figures below.
    WriteFileText(
        home.File("tasks.csv"),
        "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
        "ItemPath\r\n"
        "user1,,Login,3/3/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
        "user1,Work,Project1,2/20/2008 09:00:00,2/20/2008 10:00:00,1:00:00,3600,2,BRANCH,,"
        "Work/Project1/\r\n"  // before the range, inside the twelve weeks
        "user1,Work,Inbox,3/1/2008 09:00:00,3/1/2008 09:30:00,30:00,1800,3,SUBBRANCH,,"
        "Work/Email/Inbox/\r\n"
        "user1,Consulting,ClientA,3/1/2008 23:00:00,3/2/2008 01:00:00,2:00:00,7200,2,BRANCH,,"
        "Consulting/ClientA/\r\n"  // over midnight: counts on the day it started
        "user1,Work,Work,3/3/2008 08:00:00,3/3/2008 08:20:00,20:00,1200,1,CATEGORY,,Work/\r\n"
        "user1,Gone,Old,3/3/2008 08:30:00,3/3/2008 08:40:00,10:00,600,2,BRANCH,,Gone/Old/\r\n"
        "user1,Work,Outbox,3/3/2008 09:00:00,3/3/2008 09:45:00,45:00,2700,3,SUBBRANCH,,"
        "Work/Email/Outbox/\r\n");
    CTxt error;
    ASSERT_GE(model->LoadEvents(error), 0);
    CHLXDateTime from, to, now;
    from.SetDT("3/1/2008 00:00:00");
    to.SetDT("3/3/2008 23:59:59");
    now.SetNow();
    // The range is computed before the chart is built, because the item totals compared below are
    // the totals of this range.
    ASSERT_EQ(model->SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &from, &to), 0);

    CChartData chart;
    ASSERT_EQ(BuildChartData(*model, from, to, now, chart), 3);
    EXPECT_EQ(chart.days, (std::vector<int>{20080301, 20080302, 20080303}));
    ASSERT_EQ(chart.categories.size(), 2u);
    EXPECT_EQ(chart.categories[0].name, "Work");
    EXPECT_EQ(chart.categories[1].name, "Consulting");
    // One row per day and one column per category, in the order checked above. On 1 March there
    // are Inbox's 1800 and the over-midnight 7200, which stays on its start day. 2 March has
    // nothing. On 3 March, Work's 1200 and Outbox's 2700 make 3900.
    EXPECT_EQ(chart.daySeconds,
              (std::vector<std::vector<long long>>{{1800, 7200}, {0, 0}, {3900, 0}}));
    long long sum = 0;
    for (const CChartCategory& c : chart.categories) {
        SCOPED_TRACE(c.name);
        // The item paths are built from the chart's names plus a slash, so the category and branch
        // names must match the item tree exactly.
        EXPECT_EQ(c.seconds, Item((c.name + "/").c_str())->totalSeconds);
        for (const CChartShare& b : c.branches)
            EXPECT_EQ(b.seconds, Item((c.name + "/" + b.name + "/").c_str())->totalSeconds);
        sum += c.seconds;
    }
    EXPECT_EQ(chart.total, sum);
    EXPECT_EQ(chart.total, 1800 + 7200 + 3900);
    // Weeks: Monday 17 December 2007 to the week of 3 March 2008.
    EXPECT_EQ(chart.weekStarts.front(), 20071217);
    // There are twelve Monday starts. 17 December 2007 plus 11 x 7 = 77 days, with February 2008
    // having 29 days, lands on 3 March.
    EXPECT_EQ(chart.weekStarts.back(), 20080303);
    EXPECT_EQ(chart.weekSeconds[9], 3600);          // 18 - 24 February
    EXPECT_EQ(chart.weekSeconds[10], 1800 + 7200);  // 25 February - 2 March
    EXPECT_EQ(chart.weekSeconds[11], 3900);
    // The weeks hold 3600 + 12900 = 16500 seconds: the range total plus the February hour that the
    // range leaves out.
    EXPECT_EQ(std::accumulate(chart.weekSeconds.begin(), chart.weekSeconds.end(), 0LL),
              3600 + chart.total);
}

}  // namespace
