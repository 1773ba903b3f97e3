// CHLXDateTime calendar arithmetic: leap years, month lengths, Julian days, weekdays and
// stepping, with a differential check against the standard library's calendar.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "tests/support/DateTimeSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace chr = std::chrono;

// Converts a chrono civil date to a midnight CHLXDateTime so results can be compared through
// DTStr.
CHLXDateTime FromYmd(const chr::year_month_day& ymd) {
    return MakeDT(static_cast<int>(ymd.year()),
                  static_cast<int>(static_cast<unsigned>(ymd.month())),
                  static_cast<int>(static_cast<unsigned>(ymd.day())));
}

// kFirst and kLast bound the representable range, 1900-01-01 through 2155-12-31, which is 256
// years.
const chr::sys_days kFirst = chr::sys_days{chr::year{1900} / 1 / 1};
const chr::sys_days kLast = chr::sys_days{chr::year{2155} / 12 / 31};

}  // namespace

// Centuries are leap years only when divisible by 400: 1900 and 2100 are not, 2000 and 2400 are.
// DayMonth returns 0 for any month outside 1..12.
TEST(HLXDateTimeCalendar, LeapYearsAndMonthLengths) {
    struct Year {
        int y, days;
    } years[] = {{1900, 365}, {2000, 366}, {2100, 365}, {2004, 366}, {2005, 365}, {2400, 366}};
    for (const Year& c : years) EXPECT_EQ(CHLXDateTime::DayYear(c.y), c.days) << c.y;

    struct Month {
        int y, m, days;
    } months[] = {{2004, 2, 29}, {2005, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2005, 13, 0},
                  {2005, 0, 0},  {2005, -1, 0}, {2005, 4, 30}, {2005, 12, 31}};
    for (const Month& c : months)
        EXPECT_EQ(CHLXDateTime::DayMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
}

// GetJulian is the Julian day number of the date, ignoring time. GetWeekDay(0) counts Sunday as 0,
// and GetWeekDay(1) counts Monday as 0, so Saturday 2005-03-12 gives 6 and 5. Jan1 uses the
// Sunday-first count.
TEST(HLXDateTimeCalendar, JulianDaysAndWeekdays) {
    struct Case {
        CHLXDateTime v;
        int jdn, sundayFirst, mondayFirst;
    } cases[] = {
        {MakeDT(2000, 1, 1, 23, 59, 59), 2451545, 6, 5},  // time is ignored
        {MakeDT(1900, 1, 1), 2415021, 1, 0},
        {MakeDT(2005, 3, 12), 2453442, 6, 5},
        {MakeDT(2005, 3, 13), 2453443, 0, 6},
        {MakeDT(2155, 12, 31), 2508522, 3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.GetJulian(), c.jdn) << DTStr(c.v);
        EXPECT_EQ(c.v.GetWeekDay(0), c.sundayFirst) << DTStr(c.v);
        EXPECT_EQ(c.v.GetWeekDay(1), c.mondayFirst) << DTStr(c.v);
    }
    EXPECT_EQ(CHLXDateTime::Jan1(2000), 6);
    EXPECT_EQ(CHLXDateTime::Jan1(2024), 1);
}

TEST(HLXDateTimeCalendar, WeeksAndWeekStart) {
    // 2005-03-07 (Monday) to 2005-03-13 (Sunday) are one Monday-first week.
    int week = MakeDT(2005, 3, 7).GetJulianWeek(1);
    for (int d = 8; d <= 13; d++) EXPECT_EQ(MakeDT(2005, 3, d).GetJulianWeek(1), week) << d;
    EXPECT_EQ(MakeDT(2005, 3, 14).GetJulianWeek(1), week + 1);
    // In a Sunday-first count, Sunday the 13th opens a new week after Saturday the 12th.
    EXPECT_EQ(MakeDT(2005, 3, 13).GetJulianWeek(0), MakeDT(2005, 3, 12).GetJulianWeek(0) + 1);

    // GetWeekStart returns the packed date of the week's first day and crosses month and year
    // ends. For example, Tuesday 2005-03-01 with Monday first gives 20050228.
    struct Case {
        CHLXDateTime v;
        int mondayFirst, start;
    } cases[] = {
        {MakeDT(2005, 3, 12), 0, 20050306},
        {MakeDT(2005, 3, 12), 1, 20050307},
        {MakeDT(2005, 3, 13), 1, 20050307},
        {MakeDT(2005, 3, 1), 1, 20050228},
        {MakeDT(2005, 1, 1), 0, 20041226},
        {MakeDT(1900, 1, 3), 0, 18991231},  // the packed number may lie before 1900
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.GetWeekStart(c.mondayFirst), c.start) << DTStr(c.v) << " " << c.mondayFirst;
}

// Shifts clamp at the range ends. An invalid 2005-02-31 goes forward via 1 March (+1 gives 03-01,
// +2 gives 03-02) but backward by plain day subtraction (-1 gives 02-30, -4 gives 02-27). A time
// of 24:00:00 survives ShiftDate.
TEST(HLXDateTimeCalendar, ShiftDateAndTime) {
    struct Case {
        CHLXDateTime v;
        int days;
        const char* expected;
    } dates[] = {
        {MakeDT(2005, 1, 1, 8, 0, 0), -1, "2004-12-31 08:00:00"},
        {MakeDT(2004, 2, 28), 1, "2004-02-29 00:00:00"},
        {MakeDT(2005, 2, 28), 1, "2005-03-01 00:00:00"},
        {MakeDT(2005, 3, 1), -1, "2005-02-28 00:00:00"},
        {MakeDT(2005, 3, 12), 0, "2005-03-12 00:00:00"},
        {MakeDT(2005, 3, 12), 365, "2006-03-12 00:00:00"},
        {MakeDT(2005, 3, 12), -3000, "1996-12-24 00:00:00"},
        {MakeDT(2005, 2, 31), 1, "2005-03-01 00:00:00"},  // an invalid day rolls forward
        {MakeDT(2005, 2, 31), 2, "2005-03-02 00:00:00"},
        {MakeDT(2005, 2, 31), -1, "2005-02-30 00:00:00"},
        {MakeDT(2005, 2, 31), -4, "2005-02-27 00:00:00"},
        {MakeDT(2005, 3, 12, 24, 0, 0), 1, "2005-03-13 24:00:00"},
        // The ends of the representable range hold instead of wrapping the year byte.
        {MakeDT(2155, 12, 31), 1, "2155-12-31 00:00:00"},
        {MakeDT(2155, 12, 1), 100, "2155-12-31 00:00:00"},
        {MakeDT(1900, 1, 1), -1, "1900-01-01 00:00:00"},
        {MakeDT(1900, 3, 1), -1000, "1900-01-01 00:00:00"},
    };
    for (const Case& c : dates) {
        CHLXDateTime v = c.v;
        v.ShiftDate(c.days);
        EXPECT_EQ(DTStr(v), c.expected) << DTStr(c.v) << " " << c.days;
    }

    // ShiftTime carries seconds across midnight and year ends. It turns 24:00:00 into the next
    // day's 00:00:00 even with a zero shift.
    struct Time {
        CHLXDateTime v;
        int seconds;
        const char* expected;
    } times[] = {
        {MakeDT(2005, 3, 12), -1, "2005-03-11 23:59:59"},
        {MakeDT(2005, 3, 12, 14, 30, 5), 86400, "2005-03-13 14:30:05"},
        {MakeDT(2005, 3, 12, 14, 30, 5), -86400 * 3, "2005-03-09 14:30:05"},
        {MakeDT(2005, 3, 12, 23, 59, 59), 1, "2005-03-13 00:00:00"},
        {MakeDT(2005, 3, 12, 0, 0, 0), -86401, "2005-03-10 23:59:59"},
        {MakeDT(2004, 12, 31, 12, 0, 0), 43200 + 3600, "2005-01-01 01:00:00"},
        {MakeDT(2005, 3, 12, 24, 0, 0), 0, "2005-03-13 00:00:00"},
    };
    for (const Time& c : times) {
        CHLXDateTime v = c.v;
        v.ShiftTime(c.seconds);
        EXPECT_EQ(DTStr(v), c.expected) << DTStr(c.v) << " " << c.seconds;
    }
}

// Going forward, a day too long for the target month rolls to the 1st of the month after, so 31
// January +1 gives 1 March. Going back, the day clamps to the month's length, so 31 March -1 gives
// 28 February. Results beyond the range hold at December 2155 or January 1900, and ShiftYear
// clamps to 1900..2155.
TEST(HLXDateTimeCalendar, ShiftMonthClampsAndRolls) {
    struct Case {
        CHLXDateTime v;
        int months;
        const char* expected;
    } cases[] = {
        {MakeDT(2005, 1, 31), 1, "2005-03-01 00:00:00"},
        {MakeDT(2005, 1, 31), 2, "2005-03-31 00:00:00"},
        {MakeDT(2004, 1, 31), 1, "2004-03-01 00:00:00"},
        {MakeDT(2005, 1, 29), 1, "2005-03-01 00:00:00"},
        {MakeDT(2005, 3, 31), 1, "2005-05-01 00:00:00"},
        {MakeDT(2005, 3, 31), -1, "2005-02-28 00:00:00"},
        {MakeDT(2004, 3, 31), -1, "2004-02-29 00:00:00"},
        {MakeDT(2005, 3, 31), -2, "2005-01-28 00:00:00"},
        {MakeDT(2005, 12, 15, 10, 0, 0), 1, "2006-01-15 10:00:00"},
        {MakeDT(2005, 1, 15), -1, "2004-12-15 00:00:00"},
        {MakeDT(2005, 5, 15), 24, "2007-05-15 00:00:00"},
        {MakeDT(2005, 5, 15), -17, "2003-12-15 00:00:00"},
        // 24:00:00 is an end of day, not a reason to move the date.
        {MakeDT(2005, 1, 15, 24, 0, 0), 1, "2005-02-15 24:00:00"},
        {MakeDT(2005, 3, 15, 24, 0, 0), -1, "2005-02-15 24:00:00"},
        {MakeDT(2155, 12, 15), 1, "2155-12-15 00:00:00"},
        {MakeDT(2155, 6, 15), 100, "2155-12-15 00:00:00"},
        {MakeDT(1900, 1, 15), -1, "1900-01-15 00:00:00"},
    };
    for (const Case& c : cases) {
        CHLXDateTime v = c.v;
        v.ShiftMonth(c.months);
        EXPECT_EQ(DTStr(v), c.expected) << DTStr(c.v) << " " << c.months;
    }

    struct Year {
        CHLXDateTime v;
        int years;
        const char* expected;
    } years[] = {
        {MakeDT(2005, 3, 12), 1, "2006-03-12 00:00:00"},
        {MakeDT(2005, 3, 12), -105, "1900-03-12 00:00:00"},
        {MakeDT(2150, 3, 12), 10, "2155-03-12 00:00:00"},
        {MakeDT(2000, 3, 12), -200, "1900-03-12 00:00:00"},
    };
    for (const Year& c : years) {
        CHLXDateTime v = c.v;
        v.ShiftYear(c.years);
        EXPECT_EQ(DTStr(v), c.expected) << DTStr(c.v) << " " << c.years;
    }
}

// SetDTJul returns the distance in days from the clock's today, 2453442 (2005-03-12). A day number
// outside the range returns 0 and leaves the value empty.
TEST(HLXDateTimeCalendar, JulianDayToValue) {
    CFixedClock clock(LocalTime(2005, 3, 12, 14, 30, 5));
    CHLXDateTime v;
    EXPECT_EQ(v.SetDTJul(2451545), 2451545 - 2453442);
    EXPECT_EQ(DTStr(v), "2000-01-01 00:00:00");
    EXPECT_EQ(v.SetDTJul(2453442), 0);
    EXPECT_EQ(DTStr(v), "2005-03-12 00:00:00");
    EXPECT_EQ(v.SetDTJul(2508522), 2508522 - 2453442);
    EXPECT_EQ(DTStr(v), "2155-12-31 00:00:00");
    // Outside the representable years the value is left empty.
    EXPECT_EQ(v.SetDTJul(2415020), 0);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.SetDTJul(2508523), 0);
    EXPECT_TRUE(v.IsEmpty());
}

// Every calendar answer against the standard library's civil calendar, on random dates of
// the whole representable range.
TEST(HLXDateTimeCalendar, AgreesWithStandardCalendar) {
    // A fixed seed makes the 50000 random dates the same on every run.
    std::mt19937 rng(20050312);
    std::uniform_int_distribution<int> dayOf(0, (kLast - kFirst).count());
    std::uniform_int_distribution<int> shiftOf(-400, 400);
    std::uniform_int_distribution<int> monthsOf(-30, 30);
    int monthChecks = 0;
    for (int i = 0; i < 50000; i++) {
        chr::sys_days sd = kFirst + chr::days{dayOf(rng)};
        chr::year_month_day ymd{sd};
        CHLXDateTime v = FromYmd(ymd);
        ASSERT_TRUE(v.IsValid()) << DTStr(v);

        // 2440588 is the Julian day number of 1970-01-01, the sys_days epoch.
        ASSERT_EQ(v.GetJulian(), sd.time_since_epoch().count() + 2440588) << DTStr(v);
        chr::weekday wd{sd};
        ASSERT_EQ(v.GetWeekDay(0), static_cast<int>(wd.c_encoding())) << DTStr(v);
        // iso_encoding numbers Monday 1 through Sunday 7, so subtracting 1 gives the Monday-first
        // count.
        ASSERT_EQ(v.GetWeekDay(1), static_cast<int>(wd.iso_encoding()) - 1) << DTStr(v);
        unsigned last = static_cast<unsigned>(
            chr::year_month_day_last{ymd.year(), chr::month_day_last{ymd.month()}}.day());
        ASSERT_EQ(CHLXDateTime::DayMonth(v.GetYear(), v.Month), static_cast<int>(last)) << DTStr(v);

        int k = shiftOf(rng);
        chr::sys_days target = sd + chr::days{k};
        // The expected shift is clamped to the range the same way ShiftDate clamps.
        if (target < kFirst) target = kFirst;
        if (target > kLast) target = kLast;
        CHLXDateTime shifted = v;
        shifted.ShiftDate(k);
        ASSERT_EQ(DTStr(shifted), DTStr(FromYmd(chr::year_month_day{target})))
            << DTStr(v) << " " << k;

        // Months: forward rolls an overlong day to the 1st of the month after; backward
        // clamps the day to the month's length at every single step.
        int n = monthsOf(rng);
        chr::year_month ym = ymd.year() / ymd.month();
        chr::year_month end = ym + chr::months{n};
        // Target months outside the range are skipped, because the table above covers clamping
        // there.
        if (end.year() < chr::year{1900} || end.year() > chr::year{2155}) continue;
        chr::year_month_day expected;
        if (n >= 0) {
            chr::year_month_day candidate = end / ymd.day();
            // A forward day that is invalid in the target month, such as 31 April, becomes the 1st
            // of the following month.
            expected = candidate.ok() ? candidate : (end + chr::months{1}) / chr::day{1};
        } else {
            chr::day d = ymd.day();
            // The walk goes back one month at a time and clamps the day to each month's length.
            // For example, 31 March -2 passes February (28) and ends on 28 January.
            for (chr::year_month cur = ym; cur != end;) {
                cur -= chr::months{1};
                chr::day len = (cur / chr::last).day();
                if (d > len) d = len;
            }
            expected = end / d;
        }
        // Rolling forward out of December 2155 leaves the range, so those cases are skipped.
        if (expected.year() > chr::year{2155}) continue;
        CHLXDateTime moved = v;
        moved.ShiftMonth(n);
        ASSERT_EQ(DTStr(moved), DTStr(FromYmd(expected))) << DTStr(v) << " " << n;
        monthChecks++;
    }
    // Most iterations must reach the month check, so the skips can never quietly empty this part
    // of the test.
    EXPECT_GT(monthChecks, 45000);

    // All 256 years are checked exhaustively for Jan1 and DayYear.
    for (int y = 1900; y <= 2155; y++) {
        chr::weekday jan1{chr::sys_days{chr::year{y} / 1 / 1}};
        ASSERT_EQ(CHLXDateTime::Jan1(y), static_cast<int>(jan1.c_encoding())) << y;
        ASSERT_EQ(CHLXDateTime::DayYear(y), chr::year{y}.is_leap() ? 366 : 365) << y;
    }
}
