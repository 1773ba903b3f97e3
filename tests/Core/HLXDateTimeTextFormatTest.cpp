// Numbered text forms, the 12-hour rule, names and durations in words.

#include <gtest/gtest.h>

#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

namespace {

// Builds a value from a packed date and time and fails the calling test if SetDT reports an error.
CHLXDateTime At(unsigned date, unsigned time) {
    CHLXDateTime dt;
    EXPECT_EQ(dt.SetDT(date, time), 0);
    return dt;
}

// Renders dt with GetTxt in the given form and copies the text into a std::string.
std::string Txt(const CHLXDateTime& dt, int format) {
    CTxt out;
    dt.GetTxt(out, format);
    return static_cast<const char*>(out);
}

}  // namespace

TEST(HLXDateTimeTextFormat, EveryNumberedForm) {
    struct Case {
        unsigned date, time;
        int format;
        const char* expected;
    };
    const Case cases[] = {
        {20050302, 140509, 0, "20050302 14:05:09"},
        {20050302, 140509, 1, "20050302"},
        {20050302, 140509, 2, "14:05:09"},
        {20050302, 140509, 3, "3/2/05 14:05:09"},
        {20050302, 140509, 4, "3/2/05"},
        {19990101, 0, 4, "1/1/99"},
        {20050302, 140509, 5, "14:05"},
        {20051112, 140509, 6, "11/12/2005"},
        {20050302, 140509, 7, "02:05:09PM"},
        {20050302, 140509, 8, "02:05PM"},
        {20050302, 140509, 9, "3/2/2005 14:05:09"},
        {20050302, 140509, 10, "20050302_140509"},
        {20050302, 140509, 11, "140509"},
        {20050302, 140509, 12, "03/02/2005"},
        {20050302, 140509, 13, "03/02/2005 14:05"},
        {20050302, 140509, 14, "03/02"},
        {20050302, 140509, 15, "03/02/2005 02:05PM"},
        {20050302, 140509, 16, "03/02/2005 02:05:09PM"},
        {20050302, 140509, 17, "03/02/2005 14:05:09"},
        {20050302, 140509, 18, "3/2/2005,14:05:09"},
        {21551231, 235959, 9, "12/31/2155 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const CHLXDateTime dt = At(c.date, c.time);
        EXPECT_EQ(Txt(dt, c.format), c.expected);
        CString s;
        // GetStr writes the same text as GetTxt and returns its length.
        EXPECT_EQ(dt.GetStr(s, c.format), static_cast<int>(std::string(c.expected).size()));
        EXPECT_STREQ(s, c.expected);
    }
}

TEST(HLXDateTimeTextFormat, TwelveHourRule) {
    struct Case {
        unsigned time;
        const char* f7;
        const char* f8;
    };
    const Case cases[] = {
        {0, "00:00:00AM", "00:00AM"},      {1500, "00:15:00AM", "00:15AM"},
        {115959, "11:59:59AM", "11:59AM"}, {120000, "12:00:00PM", "12:00PM"},
        {123000, "12:30:00PM", "12:30PM"}, {130000, "01:00:00PM", "01:00PM"},
        {130500, "01:05:00PM", "01:05PM"}, {235959, "11:59:59PM", "11:59PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const CHLXDateTime dt = At(20050312, c.time);
        EXPECT_EQ(Txt(dt, 7), c.f7);
        EXPECT_EQ(Txt(dt, 8), c.f8);
        // Forms 7 and 8 use a 12-hour clock: hour 0 prints as 00 with AM, 12 stays 12 with PM, and
        // 13 becomes 01 PM. Form 16 puts the seconds variant after a padded date.
        EXPECT_EQ(Txt(dt, 16), std::string("03/12/2005 ") + c.f7);
    }
}

TEST(HLXDateTimeTextFormat, UnknownNumber) {
    const CHLXDateTime dt = At(20050312, 0);
    CTxt t("old");
    // An unknown form returns -1: GetTxt clears its text, while GetStr leaves its string as it
    // was.
    EXPECT_EQ(dt.GetTxt(t, 19), -1);
    EXPECT_STREQ(t, "");
    CString s("old");
    EXPECT_EQ(dt.GetStr(s, -1), -1);
    EXPECT_STREQ(s, "old");
}

TEST(HLXDateTimeTextFormat, CurrentDateAndTime) {
    CScopedTimeZone tz("America/Chicago");
    CFixedClock clock(LocalTime(2005, 3, 2, 9, 7, 5));
    CTxt t;
    CString s;
    // The date comes from the fixed clock in Chicago local time, and the returned 10 is the length
    // of "03/02/2005". The date-time text has form 9's shape with a two-digit hour.
    EXPECT_EQ(CHLXDateTime::GetCurrDateCTxt(t), 10);
    EXPECT_STREQ(t, "03/02/2005");
    CHLXDateTime::GetCurrDate(s);
    EXPECT_STREQ(s, "03/02/2005");
    CHLXDateTime::GetCurrDateTimeCTxt(t);
    EXPECT_STREQ(t, "3/2/2005 09:07:05");
    CHLXDateTime::GetCurrDateTime(s);
    EXPECT_STREQ(s, "3/2/2005 09:07:05");
}

TEST(HLXDateTimeTextNames, MonthsAndWeekdays) {
    CTxt t;
    const struct {
        int month, shortForm;
        const char* expected;
    } months[] = {{1, 0, "January"}, {9, 0, "September"}, {12, 1, "Dec"},
                  {5, 1, "May"},     {13, 0, "?13"},      {0, 1, "?0"}};
    for (const auto& c : months) {
        // Months 1–12 give the full or three-letter name; any other number gives "?" followed by
        // the number.
        CHLXDateTime::GetMonthTxt(c.month, t, c.shortForm);
        EXPECT_STREQ(t, c.expected) << c.month;
    }
    const struct {
        int day, shortForm, mondayFirst;
        const char* expected;
    } days[] = {{3, 0, 0, "Wednsday"},  {0, 0, 0, "Sunday"}, {6, 1, 0, "Sat"},
                {5, 1, 1, "Sat"},       {6, 1, 1, "Sun"},    {0, 0, 1, "Monday"},
                {10, 0, 0, "Wednsday"}, {9, 1, 1, "Wed"},    {-1, 0, 0, "?-1"}};
    for (const auto& c : days) {
        // Non-negative day numbers are taken modulo 7, so 10 reads as 3. With mondayFirst, 0 is
        // Monday and 6 is Sunday. A negative number prints "?" and the number.
        CHLXDateTime::GetWeekDayTxt(c.day, t, c.shortForm, c.mondayFirst);
        EXPECT_STREQ(t, c.expected) << c.day << "/" << c.mondayFirst;
    }
    const struct {
        const char* text;
        int mondayFirst, expected;
    } vals[] = {{"thursday", 0, 4}, {"thursday", 1, 3}, {"Th", 0, -1}, {"SUNDAY", 0, 0},
                {"Sun", 1, 6},      {"mon", 1, 0},      {"", 0, -1},   {"Wednsday", 0, 3}};
    for (const auto& c : vals)
        EXPECT_EQ(CHLXDateTime::GetWeekDayVal(c.text, c.mondayFirst), c.expected) << c.text;
    EXPECT_EQ(CHLXDateTime::GetWeekDayVal(nullptr, 0), -1);
}

TEST(HLXDateTimeTextNames, DurationsInWords) {
    const CHLXDateTime start = At(20050312, 100000);
    struct Case {
        int seconds;
        const char* words;
        int wordsResult;
        const char* hms;
        int hmsResult;
    };
    const Case cases[] = {
        {0, "00 Secs", 0, "00:00:00", 1},          {5, "05 Secs", 0, "00:00:05", 1},
        {45, "45 Secs", 0, "00:00:45", 1},         {60, "1 Min", 1, "00:01:00", 1},
        {90, "1.50 Mins", 1, "00:01:30", 1},       {120, "2 Mins", 1, "00:02:00", 1},
        {3599, "59.98 Mins", 1, "00:59:59", 1},    {3600, "1.00 Hrs", 2, "01:00:00", 1},
        {7200, "2.00 Hrs", 2, "02:00:00", 1},      {86399, "24.00 Hrs", 2, "23:59:59", 1},
        {86400, "1.000 Days", 3, "1.000 Days", 2}, {2 * 86400, "2.000 Days", 3, "2.000 Days", 2},
        {-65, "-65 Secs", 0, "-00:01:05", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CHLXDateTime end = start;
        end.ShiftTime(c.seconds);
        CTxt t;
        // The unit follows the size. Under 60 s it writes two-digit seconds with code 0. Under an
        // hour it writes minutes with code 1, with two decimals unless whole (90 s is 1.50). Under
        // a day it writes hours with two decimals and code 2, and beyond that days with three
        // decimals and code 3. So 3599 s is 59.98 Mins and 86399 s rounds to 24.00 Hrs. A negative
        // difference stays in seconds.
        EXPECT_EQ(start.GetDurTxt(t, &end), c.wordsResult);
        EXPECT_STREQ(t, c.words);
        // The hh:mm:ss form returns 1 below a day, with a leading minus for negative spans, and
        // falls back to days with code 2.
        EXPECT_EQ(start.GetDurTxtHMS(t, &end), c.hmsResult);
        EXPECT_STREQ(t, c.hms);
    }
}

TEST(HLXDateTimeTextNames, DurationToNow) {
    CScopedTimeZone tz("UTC");
    CFixedClock clock(LocalTime(2005, 3, 12, 10, 2, 0));
    const CHLXDateTime start = At(20050312, 100000);
    CHLXDateTime empty;
    CTxt t;
    // A null or empty end is the fixed clock, two minutes after start.
    start.GetDurTxt(t, nullptr);
    EXPECT_STREQ(t, "2 Mins");
    start.GetDurTxtHMS(t, &empty);
    EXPECT_STREQ(t, "00:02:00");
}
