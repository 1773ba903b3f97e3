// CHLXDateTime: validity, comparison, packed numbers, time-of-day setters and readers.

#include "Core/DateTime/HLXDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Runtime/Log.h"
#include "tests/support/DateTimeSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Log lines echoed during the fixture's tests, each stored as "category|text" and cleared in
// SetUp.
std::vector<std::string> g_logged;
// Echo hook handed to SetLogEcho; its third argument is not used.
void Capture(const char* category, const char* text, int) {
    g_logged.push_back(std::string(category) + "|" + text);
}

}  // namespace

// An all-zero value is empty and not filled. Setting any single field, such as Second, makes it
// filled, and Reset returns it to empty.
TEST(HLXDateTime, LayoutAndEmptyState) {
    CHLXDateTime v;
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_FALSE(v.IsFilled());
    EXPECT_FALSE(v.IsValid());
    v.Second = 1;
    EXPECT_TRUE(v.IsFilled());
    v.Reset();
    EXPECT_TRUE(v.IsEmpty());

    // The plain record lives in a union and is handed out as a full value on the same bytes.
    union {
        CHLXDateTimePlain plain;
        double number;
    } cell;
    // Zeroing the double clears every byte of the union, so the plain record starts empty.
    cell.number = 0;
    CHLXDateTime* full = CHLXDateTime::FromPlain(&cell.plain);
    CHLXDateTime source = MakeDT(2005, 3, 12, 14, 30, 5);
    // FromPlain returns a full value over the same storage, so Copy writes through into
    // cell.plain. Year is kept as years since 1900, so 2005 is stored as 105.
    full->Copy(&source);
    EXPECT_EQ(cell.plain.Year, 105);
    EXPECT_EQ(full->GetDate(0), 20050312);

    // A default interval has both ends empty and Value 0.
    CHLXDateTimeInterval iv;
    EXPECT_TRUE(iv.Start.IsEmpty());
    EXPECT_TRUE(iv.End.IsEmpty());
    EXPECT_EQ(iv.Value, 0);
}

TEST(HLXDateTime, Validity) {
    struct Case {
        CHLXDateTime v;
        int valid;
    } cases[] = {
        {MakeDT(2004, 2, 29), 1},
        {MakeDT(2005, 2, 29), 0},
        {MakeDT(1900, 2, 29), 0},
        {MakeDT(2000, 2, 29), 1},
        {MakeDT(2005, 4, 31), 0},
        {MakeDT(2005, 13, 1), 0},
        {MakeDT(2005, 0, 1), 0},
        {MakeDT(2005, 1, 0), 0},
        {MakeDT(2005, 1, 1, 23, 59, 59), 1},
        {MakeDT(2005, 1, 1, 24, 0, 0), 0},
        {MakeDT(2005, 1, 1, 12, 60, 0), 0},
        {MakeDT(2005, 1, 1, 12, 0, 60), 0},
    };
    // IsValid applies the leap-year rules (1900 is not a leap year, 2000 is) and real month
    // lengths. It rejects 24:00:00, which other readers accept.
    for (const Case& c : cases) EXPECT_EQ(c.v.IsValid(), c.valid) << DTStr(c.v);

    // The packed checks compare the whole number with a range: 19000100 falls below it and
    // 29991232 above it, while 20051399 lies inside. An unsigned -1 is far above 240000.
    EXPECT_EQ(CHLXDateTime::IsDate(19000101), 1);
    EXPECT_EQ(CHLXDateTime::IsDate(19000100), 0);
    EXPECT_EQ(CHLXDateTime::IsDate(29991231), 1);
    EXPECT_EQ(CHLXDateTime::IsDate(29991232), 0);
    EXPECT_EQ(CHLXDateTime::IsDate(20051399), 1);  // range test only
    EXPECT_EQ(CHLXDateTime::IsTime(240000), 1);
    EXPECT_EQ(CHLXDateTime::IsTime(240001), 0);
    EXPECT_EQ(CHLXDateTime::IsTime(static_cast<unsigned>(-1)), 0);
}

TEST(HLXDateTime, CompareAndSameDate) {
    CHLXDateTime a = MakeDT(2005, 3, 12, 14, 30, 5);
    struct Case {
        CHLXDateTime other;
        // depth 6 compares down to seconds, 5 to minutes, 4 to hours, 3 to the day, 2 to the month
        // and 1 only the year. The result is -1 when a is earlier and 1 when it is later.
        int depth;
        int expected;
    } cases[] = {
        {MakeDT(2005, 3, 12, 14, 30, 5), 6, 0},
        {MakeDT(2005, 3, 12, 14, 30, 6), 6, -1},
        {MakeDT(2005, 3, 12, 14, 30, 6), 5, 0},
        {MakeDT(2005, 3, 12, 9, 0, 0), 3, 0},  // date only
        {MakeDT(2005, 3, 12, 9, 0, 0), 4, 1},
        {MakeDT(2005, 12, 31), 1, 0},  // year only
        {MakeDT(2005, 12, 31), 2, -1},
        {MakeDT(2006, 1, 1), 0, -1},  // other depths compare everything
        {MakeDT(2004, 12, 31, 23, 59, 59), 99, 1},
        {MakeDT(2005, 3, 11, 23, 59, 59), 6, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.Compare(&c.other, c.depth), c.expected) << DTStr(c.other) << " " << c.depth;

    // The plain record has no "now": a null other is 99.
    const CHLXDateTimePlain& plain = a;
    // Calling the base-class Compare on the plain record returns 99 for a null other.
    EXPECT_EQ(plain.CHLXDateTimePlain::Compare(nullptr, 6), 99);
    // The full value compares a null other with now.
    CFixedClock clock(LocalTime(2005, 3, 12, 14, 30, 5));
    // With the clock fixed at a's exact moment, a compares equal, and midnight of that day gives
    // -1.
    EXPECT_EQ(a.Compare(nullptr, 6), 0);
    EXPECT_EQ(MakeDT(2005, 3, 12).Compare(nullptr, 6), -1);

    struct Same {
        CHLXDateTime other;
        int expected;
    } same[] = {{MakeDT(2005, 3, 12, 1, 0, 0), 0},
                {MakeDT(2004, 3, 12), 1},
                {MakeDT(2005, 4, 12), 2},
                {MakeDT(2004, 4, 13), 3}};  // the day is looked at first
    // SameDate returns 0 for the same day at any time, 1 for a different year and 2 for a
    // different month. A value differing in all three gives 3. A null other gives 0.
    for (const Same& c : same) EXPECT_EQ(a.SameDate(&c.other), c.expected) << DTStr(c.other);
    EXPECT_EQ(a.SameDate(nullptr), 0);
}

TEST(HLXDateTime, PackedDateForms) {
    CHLXDateTime v = MakeDT(2005, 3, 12, 14, 30, 5);
    // Forms 0 and 7 give yyyymmdd. Forms 1 and -1 give years since 1900 times 10000 plus mmdd, so
    // 105 * 10000 + 312 = 1050312. GetTimeSec is 14*3600 + 30*60 + 5 = 52205.
    EXPECT_EQ(v.GetDate(0), 20050312);
    EXPECT_EQ(v.GetDate(7), 20050312);
    EXPECT_EQ(v.GetDate(1), 1050312);
    EXPECT_EQ(v.GetDate(-1), 1050312);
    EXPECT_EQ(v.GetDate(-2), 20050312);
    EXPECT_EQ(v.GetTime(), 143005);
    EXPECT_EQ(v.GetTimeSec(), 52205);
    EXPECT_EQ(v.GetYear(), 2005);

    CHLXDateTime bad = MakeDT(2005, 2, 31);
    // Only the non-negative forms check validity, so an impossible date packs to 0 there but is
    // returned as stored through -1 and -2.
    EXPECT_EQ(bad.GetDate(0), 0);
    EXPECT_EQ(bad.GetDate(1), 0);
    EXPECT_EQ(bad.GetDate(-1), 1050231);
    EXPECT_EQ(bad.GetDate(-2), 20050231);

    struct Mdy {
        int y, m, d, expected;
    } mdy[] = {
        {5, 3, 12, 20050312},   {69, 1, 1, 20690101},    {70, 1, 1, 19700101},
        {99, 12, 31, 19991231}, {2005, 3, 12, 20050312}, {1899, 1, 1, 1},
        {3000, 1, 1, 1},        {2005, 0, 1, 2},         {2005, 13, 1, 2},
        {2005, 1, 0, 3},        {2005, 2, 31, 20050231}, {2005, 1, 32, 3},
    };
    // Years below 70 map to 20xx and 70–99 to 19xx, while four-digit years pass as given. A bad
    // year, month or day returns 1, 2 or 3. The day is only checked against 31, so 2005-02-31
    // packs.
    for (const Mdy& c : mdy)
        EXPECT_EQ(CHLXDateTime::GetDateMDY(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m;

    struct Hms {
        int h, m, s, expected;
    } hms[] = {{14, 30, 5, 143005}, {0, 0, 0, 0},   {24, 0, 0, 4},
               {-1, 0, 0, 4},       {23, 60, 0, 5}, {23, 0, 60, 6}};
    // A bad hour, minute or second returns 4, 5 or 6; hour 24 is refused here.
    for (const Hms& c : hms)
        EXPECT_EQ(CHLXDateTime::GetTimeHMS(c.h, c.m, c.s), c.expected) << c.h << ":" << c.m;
}

TEST(HLXDateTime, SetTimeHMSKeepsFieldsAndReports) {
    struct Case {
        int in, result, h, m, s;
    } cases[] = {
        {143005, 0, 14, 30, 5},  {240000, 0, 24, 0, 0},   {240100, -4, 24, 1, 0},
        {240001, -4, 24, 0, 1},  {125975, 0, 12, 59, 75}, {250000, -1, 25, 0, 0},
        {126000, -2, 12, 60, 0},
    };
    for (const Case& c : cases) {
        CHLXDateTime v = MakeDT(2005, 3, 12);
        // Every field is stored even when an error is reported: -1 for an hour above 24, -2 for
        // minute 60, -4 for any minute or second at hour 24. Seconds are not range-checked, so
        // 125975 stores 12:59:75 and returns 0.
        EXPECT_EQ(v.SetTimeHMS(c.in), c.result) << c.in;
        EXPECT_EQ(DTStr(v), DTStr(MakeDT(2005, 3, 12, c.h, c.m, c.s))) << c.in;
    }

    CHLXDateTime v = MakeDT(2005, 3, 12);
    // SetTimeSec splits a second count into fields: 86400 becomes 24:00:00 and 3661 becomes
    // 01:01:01.
    v.SetTimeSec(86400);
    EXPECT_EQ(v.GetTime(), 240000);
    v.SetTimeSec(3661);
    EXPECT_EQ(DTStr(v), "2005-03-12 01:01:01");
}

TEST(HLXDateTime, TimeShiftStaysWithinOneDay) {
    struct Case {
        int time, delta, expected;
    } cases[] = {
        {5, -10, 235955},    {0, -1, 235959},     {0, -86400, 0},
        {0, -86401, 235959}, {235959, 1, 240000}, {235959, 2, 1},
        {0, 172800, 240000}, {120000, 0, 120000}, {120000, 3600, 130000},
    };
    for (const Case& c : cases) {
        CHLXDateTime v = MakeDT(2005, 3, 12);
        v.SetTimeHMS(c.time);
        // The shifted time wraps within one day and the date never moves: 00:00:05 minus 10 s is
        // 23:59:55. A positive shift landing on a day boundary reads 240000 (23:59:59 + 1, 0 +
        // 172800), while 0 - 86400 gives 0 and 23:59:59 + 2 wraps to 00:00:01.
        EXPECT_EQ(v.GetTimeShift(c.delta), c.expected) << c.time << " " << c.delta;
        EXPECT_EQ(v.GetTime(), c.time);  // the value itself is unchanged
    }
}

TEST(HLXDateTime, RoundToNearestSec) {
    struct Case {
        CHLXDateTime v;
        int step, up;
        const char* expected;
    } cases[] = {
        {MakeDT(2005, 3, 12, 10, 0, 0), 60, 1, "2005-03-12 10:01:00"},
        {MakeDT(2005, 3, 12, 10, 0, 59), 60, 0, "2005-03-12 10:00:00"},
        {MakeDT(2005, 3, 12, 10, 7, 30), 900, 0, "2005-03-12 10:00:00"},
        {MakeDT(2005, 3, 12, 10, 7, 30), 900, 1, "2005-03-12 10:15:00"},
        {MakeDT(2005, 3, 12, 10, 7, 30), 0, 1, "2005-03-12 10:07:31"},  // step below 1 is 1
        {MakeDT(2005, 3, 12, 23, 50, 0), 900, 1, "2005-03-12 24:00:00"},
        // Past the end of the day the date moves on instead of an hour 27.
        {MakeDT(2005, 3, 12, 23, 0, 0), 50000, 1, "2005-03-13 03:46:40"},
    };
    for (const Case& c : cases) {
        CHLXDateTime v = c.v;
        // With up 0 the time drops to a multiple of step seconds; with up 1 it moves to the next
        // multiple strictly above, so 10:00:00 with step 60 becomes 10:01:00. In the last case
        // 23:00:00 is 82800 s; the next multiple of 50000 is 100000, which is 13600 s past the
        // next midnight, 03:46:40.
        v.RoundToNearestSec(c.step, c.up);
        EXPECT_EQ(DTStr(v), c.expected) << DTStr(c.v) << " step " << c.step;
    }
}

TEST(HLXDateTime, FixDateRepairsEachField) {
    struct Case {
        CHLXDateTime v;
        const char* expected;
    } cases[] = {
        {CHLXDateTime(), "1900-01-01 00:00:00"},
        {MakeDT(2005, 0, 0), "2005-01-01 00:00:00"},
        {MakeDT(2005, 13, 40), "2005-12-31 00:00:00"},
        {MakeDT(2005, 2, 30), "2005-02-28 00:00:00"},
        {MakeDT(2004, 2, 30), "2004-02-29 00:00:00"},
        {MakeDT(2005, 3, 12, 25, 10, 10), "2005-03-12 23:59:59"},
        {MakeDT(2005, 3, 12, 24, 0, 0), "2005-03-12 24:00:00"},
        {MakeDT(2005, 3, 12, 10, 61, 75), "2005-03-12 10:59:59"},
    };
    for (const Case& c : cases) {
        CHLXDateTime v = c.v;
        // Each out-of-range field is clamped and 0 returned. Empty becomes 1900-01-01; month and
        // day 0 become 1; month 13 becomes 12; a day past the month end becomes its last day, leap
        // years included. An hour above 24 becomes 23:59:59, minutes and seconds above 59 become
        // 59, and 24:00:00 stays.
        EXPECT_EQ(v.FixDate(), 0);
        EXPECT_EQ(DTStr(v), c.expected) << DTStr(c.v);
    }
}

// Routes log echo into g_logged for each test and removes the hook afterwards, so later tests are
// not captured.
class HLXDateTimeSetDT : public HomeTest {
  protected:
    void SetUp() override {
        g_logged.clear();
        SetLogEcho(Capture);
    }
    void TearDown() override { SetLogEcho(nullptr); }
};

TEST_F(HLXDateTimeSetDT, FromPackedNumbers) {
    CHLXDateTime v;
    EXPECT_EQ(v.SetDT(20050312, 143005), 0);
    EXPECT_EQ(DTStr(v), "2005-03-12 14:30:05");

    // Month and day are not checked here: an impossible date is stored and reported invalid.
    EXPECT_EQ(v.SetDT(20050231, 0), 0);
    EXPECT_FALSE(v.IsValid());
    EXPECT_EQ(v.GetDate(0), 0);
    EXPECT_TRUE(g_logged.empty());

    // A bad time changes nothing.
    v = MakeDT(2005, 3, 12, 1, 2, 3);
    // The time is checked first: a bad time returns -2 before anything is stored, while a bad date
    // returns -1 after the new time is already set. Each refusal logs one "Invalid" line.
    EXPECT_EQ(v.SetDT(20060101, 240001), -2);
    EXPECT_EQ(DTStr(v), "2005-03-12 01:02:03");
    // A bad date keeps the new time.
    EXPECT_EQ(v.SetDT(18991231, 120000), -1);
    EXPECT_EQ(DTStr(v), "2005-03-12 12:00:00");
    // A year that passes the range test but does not fit the year byte is refused, not wrapped.
    EXPECT_EQ(v.SetDT(22000101, 130000), -1);
    EXPECT_EQ(DTStr(v), "2005-03-12 13:00:00");
    // 2155-12-31 is the last date that fits and is accepted with 0.
    EXPECT_EQ(v.SetDT(21551231, 0), 0);
    EXPECT_EQ(DTStr(v), "2155-12-31 00:00:00");

    EXPECT_EQ(g_logged, (std::vector<std::string>{"DateTime|Invalid Time: 240001",
                                                  "DateTime|Invalid Date: 18991231",
                                                  "DateTime|Invalid Date: 22000101"}));
}

TEST(HLXDateTime, FromSystemTimeAndBack) {
    // Fields in order are year, month, day of week, day, hour, minute, second and milliseconds;
    // the day of week and milliseconds are not used on input.
    SYSTEMTIME st = {2005, 3, 0, 12, 14, 30, 5, 999};
    CHLXDateTime v;
    EXPECT_EQ(v.SetDT(&st), 0);
    EXPECT_EQ(DTStr(v), "2005-03-12 14:30:05");

    SYSTEMTIME out = {};
    // The day of week is derived from the date, counting Sunday as 0, and milliseconds come back
    // as 0.
    v.GetSYSTEMTIME(&out);
    EXPECT_EQ(out.wYear, 2005);
    EXPECT_EQ(out.wMonth, 3);
    EXPECT_EQ(out.wDay, 12);
    EXPECT_EQ(out.wDayOfWeek, 6);  // Saturday
    EXPECT_EQ(out.wHour, 14);
    EXPECT_EQ(out.wMilliseconds, 0);

    SYSTEMTIME feb30 = {2005, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_EQ(v.SetDT(&feb30), -1);
    EXPECT_EQ(DTStr(v), "2005-02-30 00:00:00");  // the fields are set anyway

    SYSTEMTIME far = {2200, 1, 0, 1, 0, 0, 0, 0};
    // Year 2200 does not fit, so -1 is returned and the previous fields stay.
    EXPECT_EQ(v.SetDT(&far), -1);
    EXPECT_EQ(DTStr(v), "2005-02-30 00:00:00");
}

TEST(HLXDateTime, FromAutomationDate) {
    struct Case {
        double d;
        int result;
        const char* expected;
    } cases[] = {
        {38426.5, 0, "2005-03-15 12:00:00"},
        {38426.0, 0, "2005-03-15 00:00:00"},
        {36526.25, 0, "2000-01-01 06:00:00"},
        {2.0, 0, "1900-01-01 00:00:00"},
        // A fraction that rounds to a whole day is the next midnight, not 24:00:00.
        {38426.999999999, 0, "2005-03-16 00:00:00"},
    };
    for (const Case& c : cases) {
        CHLXDateTime v;
        // The whole part counts days so that 2.0 is 1900-01-01, and the fraction is the time of
        // day: .5 is 12:00 and .25 is 06:00.
        EXPECT_EQ(v.SetDTFloat(c.d), c.result) << c.d;
        EXPECT_EQ(DTStr(v), c.expected) << c.d;
    }
    // A value before the first day, a very large value or NaN returns -1 and leaves the value
    // invalid.
    for (double bad : {1.0, -5.0, 1e7, std::nan("")}) {
        CHLXDateTime v = MakeDT(2005, 3, 12);
        EXPECT_EQ(v.SetDTFloat(bad), -1) << bad;
        EXPECT_FALSE(v.IsValid()) << bad;
    }
}

TEST(HLXDateTime, SortKeyAndIntervalIndex) {
    CHLXDateTime v = MakeDT(2005, 3, 12, 12, 0, 0);
    // The key is years since 1900 times 1000, plus month times 31, plus day, plus the fraction of
    // the day: 105000 + 93 + 12 + 0.5. Since a day is at most 31, Mar 31 (124 plus a fraction)
    // stays below Apr 1 (125).
    EXPECT_DOUBLE_EQ(v.GetDateFloat(), 105000 + 3 * 31 + 12 + 0.5);
    EXPECT_LT(MakeDT(2005, 3, 31, 23, 59, 59).GetDateFloat(), MakeDT(2005, 4, 1).GetDateFloat());

    // The index is yymmdd followed by four digits of interval number. 14:30 is 52200 s, and 52200
    // / 3600 is 14, giving 503120014. With step 900 and offset 600, (52200 + 600) / 900 is 58.
    // Step 0 acts as 1, so the last case counts the 7th second.
    EXPECT_EQ(MakeDT(2005, 3, 12, 14, 30, 0).GetIntervalIdx(3600, 0), 503120014);
    EXPECT_EQ(MakeDT(2005, 3, 12, 14, 30, 0).GetIntervalIdx(900, 600), 503120058);
    // From 2022 on the index no longer fits 32 bits.
    EXPECT_EQ(MakeDT(2024, 12, 31, 23, 59, 0).GetIntervalIdx(60, 0), 2412311439LL);
    EXPECT_EQ(MakeDT(2005, 3, 12, 0, 0, 7).GetIntervalIdx(0, 0), 503120007);
}
