// CHLXDateTime differences: calendar seconds and days, span differences through local
// time (daylight saving), and months.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "tests/support/DateTimeSupport.h"
#include "tests/support/TestSupport.h"

namespace {}  // namespace

// Each case is checked both as whole seconds and as days. The fourth case spans leap year 2004, so
// it is 366 days of 86400 seconds. The last case covers 1900-01-01 to 2155-12-31 23:59:59: 93501
// days times 86400 plus 86399 gives 8078572799, which needs more than 32 bits.
TEST(HLXDateTimeDiff, CalendarSeconds) {
    struct Case {
        CHLXDateTime from, to;
        long long seconds;
    } cases[] = {
        {MakeDT(2005, 3, 12, 23, 59, 50), MakeDT(2005, 3, 13, 0, 0, 10), 20},
        {MakeDT(2005, 3, 13, 0, 0, 10), MakeDT(2005, 3, 12, 23, 59, 50), -20},
        {MakeDT(2005, 3, 12, 8, 0, 0), MakeDT(2005, 3, 12, 8, 0, 0), 0},
        {MakeDT(2004, 1, 1), MakeDT(2005, 1, 1), 366LL * 86400},
        {MakeDT(2005, 3, 12, 24, 0, 0), MakeDT(2005, 3, 13), 0},  // 24:00:00 is the next midnight
        {MakeDT(1900, 1, 1), MakeDT(2155, 12, 31, 23, 59, 59), 8078572799LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.GetDiffSecBig(&c.to), c.seconds) << DTStr(c.from) << " " << DTStr(c.to);
        // GetDiffDays is the second difference divided by 86400, so the 20-second case gives
        // 20/86400 of a day.
        EXPECT_DOUBLE_EQ(c.from.GetDiffDays(&c.to), c.seconds / 86400.0) << DTStr(c.from);
    }
    // The 32-bit form saturates where the difference does not fit.
    CHLXDateTime first = MakeDT(1900, 1, 1), last = MakeDT(2155, 12, 31);
    // Over the full range the positive difference clamps to INT_MAX and the reversed one to
    // INT_MIN, while a small difference such as 20 passes through unchanged.
    EXPECT_EQ(first.GetDiffSec(&last), INT_MAX);
    EXPECT_EQ(last.GetDiffSec(&first), INT_MIN);
    CHLXDateTime a = MakeDT(2005, 3, 12, 23, 59, 50), b = MakeDT(2005, 3, 13, 0, 0, 10);
    EXPECT_EQ(a.GetDiffSec(&b), 20);
}

// The clock is fixed 20 seconds after v in local time, so each form that takes a null or empty
// other as "now" returns 20.
TEST(HLXDateTimeDiff, NullOrEmptyOtherMeansNow) {
    CScopedTimeZone zone("America/New_York");
    CFixedClock clock(LocalTime(2005, 3, 13, 0, 0, 10));
    CHLXDateTime v = MakeDT(2005, 3, 12, 23, 59, 50);
    CHLXDateTime empty;
    EXPECT_EQ(v.GetDiffSec(nullptr), 20);
    EXPECT_EQ(v.GetDiffSec(&empty), 20);
    EXPECT_EQ(v.GetDiffSecBig(&empty), 20);
    EXPECT_EQ(v.GetDiffSecSpan(&empty), 20);
    EXPECT_EQ(v.GetDiffSecSpan(nullptr), 20);
}

TEST(HLXDateTimeDiff, SpanSeesDaylightSavingChanges) {
    CScopedTimeZone zone("America/New_York");
    struct Case {
        CHLXDateTime from, to;
        // calendar is the plain field difference; span goes through local time, so the skipped
        // hour on 2005-04-03 makes 01:00 to 03:00 one hour and the repeated hour on 2005-10-30
        // makes that day 90000 seconds.
        int calendar, span;
    } cases[] = {
        // Clocks went from 02:00 to 03:00 on 2005-04-03 and back on 2005-10-30.
        {MakeDT(2005, 4, 3, 1, 0, 0), MakeDT(2005, 4, 3, 3, 0, 0), 7200, 3600},
        {MakeDT(2005, 4, 3), MakeDT(2005, 4, 4), 86400, 82800},
        {MakeDT(2005, 10, 30), MakeDT(2005, 10, 31), 86400, 90000},
        {MakeDT(2005, 10, 31), MakeDT(2005, 10, 30), -86400, -90000},
        {MakeDT(2005, 3, 12, 23, 59, 50), MakeDT(2005, 3, 13, 0, 0, 10), 20, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.GetDiffSec(&c.to), c.calendar) << DTStr(c.from) << " " << DTStr(c.to);
        EXPECT_EQ(c.from.GetDiffSecSpan(&c.to), c.span) << DTStr(c.from) << " " << DTStr(c.to);
    }
    CHLXDateTime springStart = MakeDT(2005, 4, 3), springEnd = MakeDT(2005, 4, 4);
    // The 23-hour spring day is 82800 of 86400 seconds, which is 23/24 of a day.
    EXPECT_DOUBLE_EQ(springStart.GetDiffDaysSpan(&springEnd), 23.0 / 24.0);
}

TEST(HLXDateTimeDiff, DaysSpanRepairsOnlyImpossibleDates) {
    // UTC takes daylight saving out of the result, so only the handling of impossible dates is
    // measured.
    CScopedTimeZone zone("UTC");
    CHLXDateTime empty;
    CHLXDateTime jan2 = MakeDT(1900, 1, 2);
    // The empty value is read as 1900-01-01 00:00:00, one day before jan2, and it is written back
    // into the value.
    EXPECT_DOUBLE_EQ(empty.GetDiffDaysSpan(&jan2), 1.0);
    EXPECT_EQ(DTStr(empty), "1900-01-01 00:00:00");  // this value keeps the repair

    CHLXDateTime feb30 = MakeDT(2005, 2, 30, 6, 0, 0);
    // 2005-02-30 is also replaced by 1900-01-01 while its 06:00 stays, so the distance to the next
    // midnight is 18 hours, which is 0.75 days.
    EXPECT_DOUBLE_EQ(feb30.GetDiffDaysSpan(&jan2), 0.75);
    EXPECT_EQ(DTStr(feb30), "1900-01-01 06:00:00");

    // An other with no date counts as 1900-01-01 but is not changed.
    CHLXDateTime noDate = MakeDT(1900, 1, 1);
    noDate.Month = noDate.Day = 0;
    noDate.SetTime(12, 0, 0);
    CHLXDateTime from = MakeDT(1900, 1, 1);
    // noDate reads as 1900-01-01 12:00, half a day after from, yet its Month field stays 0.
    EXPECT_DOUBLE_EQ(from.GetDiffDaysSpan(&noDate), 0.5);
    EXPECT_EQ(noDate.Month, 0);

    // The end of a day, 24:00:00, keeps its date.
    CHLXDateTime endOfDay = MakeDT(2005, 3, 12, 24, 0, 0);
    CHLXDateTime noon = MakeDT(2005, 3, 13, 12, 0, 0);
    // 24:00 on 2005-03-12 equals midnight of the 13th, so the distance to noon is half a day.
    EXPECT_DOUBLE_EQ(endOfDay.GetDiffDaysSpan(&noon), 0.5);
    EXPECT_EQ(DTStr(endOfDay), "2005-03-12 24:00:00");
}

TEST(HLXDateTimeDiff, Months) {
    struct Case {
        CHLXDateTime value, other;
        double months;
    } cases[] = {
        {MakeDT(2005, 3, 15), MakeDT(2005, 1, 1), 2 + 14.0 / 31},
        {MakeDT(2005, 1, 1), MakeDT(2005, 3, 15), -2 - 14.0 / 31},
        {MakeDT(2005, 3, 1), MakeDT(2005, 1, 1), 2},
        {MakeDT(2005, 1, 1), MakeDT(2005, 3, 1), -2},
        {MakeDT(2005, 3, 12, 23, 0, 0), MakeDT(2005, 3, 12, 1, 0, 0), 0},  // same date
        {MakeDT(2006, 1, 1), MakeDT(2005, 1, 1), 12},
        {MakeDT(2005, 2, 14), MakeDT(2005, 1, 31), 13.0 / 28},  // Jan 31 + 1 month is Mar 1
        {MakeDT(2005, 1, 10, 12, 0, 0), MakeDT(2005, 1, 1), 9.5 / 31},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value.GetDiffMonth(&c.other), c.months, 1e-12)
            << DTStr(c.value) << " " << DTStr(c.other);

    CScopedTimeZone zone("UTC");
    CFixedClock clock(LocalTime(2005, 1, 1, 9, 0, 0));
    // A null other is the fixed clock, 2005-01-01 09:00 in UTC, so the fractional part loses 9/24
    // of a day: (14 - 0.375) / 31.
    EXPECT_NEAR(MakeDT(2005, 3, 15).GetDiffMonth(nullptr), 2 + (14 - 9.0 / 24) / 31, 1e-12);
}
