// Reading dates and times from text: parsers, setters, keywords, 12-hour times, round trips
// through the numbered forms, and malformed input of any length and byte content.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "tests/support/DateTimeSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// How DTStr prints an empty value: year offset 0 shows as 1900, with month and day 0.
const char* const kEmpty = "1900-00-00 00:00:00";
const char* const kBefore = "2001-02-03 04:05:06";  // the value every setter case starts from

std::vector<std::string> g_logged;
void Capture(const char* category, const char* text, int) {
    g_logged.push_back(std::string(category) + "|" + text);
}

// Local time Chicago, clock fixed on 2007-06-15 (so "this year" is 2007) unless a test moves it.
class HLXDateTimeText : public HomeTest {
  protected:
    // Each test starts with an empty capture list and the log echo pointed at Capture.
    void SetUp() override {
        g_logged.clear();
        SetLogEcho(Capture);
    }
    void TearDown() override { SetLogEcho(nullptr); }

    // tz and clock are members, so they exist from construction until the test object is destroyed
    // and cover SetUp and the test body.
    CScopedTimeZone tz{"America/Chicago"};
    CFixedClock clock{LocalTime(2007, 6, 15, 9, 30, 0)};
};

}  // namespace

TEST_F(HLXDateTimeText, ParseDateTxt) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"3/12/2005", 20050312},
        {"3/12/05", 20050312},
        {"3/12", 20070312},
        {"3/12/", 20070312},
        {"20050312", 20050312},
        {"050312", 20050312},
        {" 3/12/2005", 20050312},
        {"3/12/69", 20690312},
        {"3/12/70", 19700312},
        {"2/29/2004", 20040229},
        {"12/31/2999", 29991231},
        {"20051399", 20051399},
        {"1231", 20001231},
        {"2/29/2005", -3},
        {"1/0/2005", -3},
        {"1/32/2005", -3},
        {"13/1/2005", -2},
        {"0/1/2005", -2},
        {"a/b", -2},
        {"", -2},
        {"1/1/3000", -1},
        {"1/1/1899", -1},
        {"3/12/-5", -1},
        {"abc", -1},
        {"30000000", -1},
        {"99999999999999", -1},
        {"-50312", -1},
    };
    // The result is yyyymmdd, or an error code: -1 for unreadable text or a year outside
    // 1900–2999, -2 for a bad month, -3 for a day past the real month length (2/29/2005). A
    // missing year takes 2007 from the clock, and two-digit years below 70 map to 20xx. An
    // eight-digit number is only range-tested, so 20051399 passes.
    for (const auto& c : cases) EXPECT_EQ(ParseDateTxt(c.text), c.expected) << c.text;
    EXPECT_EQ(ParseDateTxt(nullptr), -1);
}

TEST_F(HLXDateTimeText, ParseTimeTxtAndDecimalHours) {
    const struct {
        const char* text;
        int parse, alpha;
    } cases[] = {
        {"14:30", 143000, 143000},
        {"14:30:05", 143005, 143005},
        {"9", 90000, 90000},
        {"930", 93000, 93000},
        {"93000", 93000, 93000},
        {"0930", 93000, 93000},
        {"12:30 PM", 123000, 123000},
        {"x", 0, 0},
        {"", 0, 0},
        {"240000", 240000, 240000},
        {"24:00", -1, -1},
        {"-5", -1, -1},
        {"12:60", -2, -2},
        {"1260", -2, -2},
        {"12:30:60", -3, -3},
        {"999999", -1, -1},
        {"1.5", 10000, 13000},
        {"2.25", 20000, 21500},
        {"0.1", 0, 600},
        {".5", 0, 3000},
        {"1.99999", 10000, 15959},
        {"25.5", 2500, -1},  // a whole 25 reads as hhmm 00:25
    };
    for (const auto& c : cases) {
        // Both readers return hhmmss, -1, -2 or -3 for a bad hour, minute or second, and 0 for
        // text without digits. "24:00" is refused while "240000" is accepted. GetTimeAlpha also
        // reads a fraction as decimal hours, so 2.25 h is 02:15, 21500, and 1.99999 h truncates to
        // 01:59:59, while ParseTimeTxt drops the fraction.
        EXPECT_EQ(ParseTimeTxt(c.text), c.parse) << c.text;
        EXPECT_EQ(CHLXDateTime::GetTimeAlpha(c.text), c.alpha) << c.text;
    }
}

TEST_F(HLXDateTimeText, GetDateAlpha) {
    const struct {
        const char* text;
        int y, m, d;
        char delim;
        int expected;
    } cases[] = {
        {"12-Mar-2005", 1, 2, 3, '/', 20050312},
        {"12-Mar-2005", 3, 2, 1, '-', 20050312},  // the rebuilt text is read as y/m/d
        {"12-march-05", 1, 2, 3, '/', 20050312},
        {"12-3-2005", 1, 2, 3, '/', 20050312},
        {"MARCH 12, 2005", 3, 1, 2, ' ', 20050312},
        {"12 MAR  2005", 3, 2, 1, ' ', 20050312},
        {"2005/3/12", 1, 2, 3, '/', 20050312},
        {"3/12/05", 3, 1, 2, '/', 20050312},
        {"Mar 12", -1, 2, 3, '/', 20070312},
        {"Xyz 12", -1, 2, 3, '/', 2},
        {"20050312", 3, 1, 2, '/', 20050312},
        {"/3/12", 1, 2, 3, '/', 20070312},
        {"31-Feb-2005", 1, 2, 3, '/', 3},
        {"12-Foo-2005", 1, 2, 3, '/', 2},
        {"3/12/1800", 3, 1, 2, '/', 1},
        {"Mar/0/2005", 3, 1, 2, '/', 3},
        {"", 3, 1, 2, '/', 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHLXDateTime::GetDateAlpha(c.text, c.y, c.m, c.d, c.delim), c.expected) << c.text;
    EXPECT_EQ(CHLXDateTime::GetDateAlpha(nullptr, 1, 2, 3, '/'), 1);
}

TEST_F(HLXDateTimeText, SetDTFromText) {
    // 1500 blanks separate date and time, far enough that only the date is read.
    const std::string longTail = "3/12/2005" + std::string(1500, ' ') + "14:30";
    const struct {
        const char* text;
        int result;
        const char* value;
    } cases[] = {
        {"3/12/2005 14:30", 0, "2005-03-12 14:30:00"},
        {"20050312 143000", 0, "2005-03-12 14:30:00"},
        {"3/12/05", 0, "2005-03-12 00:00:00"},
        {" \t3/12/2005\t14:30:05 ", 0, "2005-03-12 14:30:05"},
        {"3/12/2005   9", 0, "2005-03-12 09:00:00"},
        {"03/12/2005 02:30PM", 0, "2005-03-12 14:30:00"},
        {"03/12/2005 12:30:00PM", 0, "2005-03-12 12:30:00"},
        {"3/12/2005 2:30 pm", 0, "2005-03-12 14:30:00"},
        {"03/12/2005 00:15AM", 0, "2005-03-12 00:15:00"},
        {"", 0, kEmpty},
        {" \t ", 0, kEmpty},
        {"x", 0, kBefore},
        {"Mar 12 2005", 0, kBefore},
        {"0", 0, kBefore},
        {"000000", 0, kBefore},
        {"00000000 12:00", 0, kBefore},
        {"0/12/2005", 0, kBefore},
        {"2/29/2005", -1, kBefore},
        {"13/1/2005", -1, kBefore},
        {"3/12/2005 25:00", -2, kBefore},
        {"1/1/2999", -1, "2001-02-03 00:00:00"},  // not representable; the time is kept
        {"14:30", -1, "2001-02-03 14:30:00"},
        {"0:30", -1, "2001-02-03 00:30:00"},
        {"2:30 PM", -1, "2001-02-03 14:30:00"},
        {longTail.c_str(), 0, "2005-03-12 00:00:00"},  // the time lies past the part read
    };
    for (const auto& c : cases) {
        CHLXDateTime v = MakeDT(2001, 2, 3, 4, 5, 6);
        // A date may be followed by a time after blanks or tabs, with AM/PM allowed. Blank text
        // empties the value. Text without a usable date (letters, zeros, month 0) leaves it
        // unchanged and still returns 0. An impossible date returns -1 and a bad time -2, both
        // unchanged. A time alone returns -1 but applies the time to the existing date. 1/1/2999
        // cannot be stored, so only its midnight time is applied.
        EXPECT_EQ(v.SetDT(c.text), c.result) << c.text;
        EXPECT_EQ(DTStr(v), c.value) << c.text;
    }
    // Unusable inputs such as "0" and "000000" are logged as an invalid date of 0.
    EXPECT_NE(std::find(g_logged.begin(), g_logged.end(), "DateTime|Invalid Date: 0"),
              g_logged.end());
}

TEST_F(HLXDateTimeText, Keywords) {
    // 23:30 in Chicago (CST) is 00:30 of the next day in the East.
    CFixedClock late(LocalTime(2005, 3, 12, 23, 30, 15));
    const struct {
        const char* text;
        const char* setDT;
        const char* setTime;
    } cases[] = {
        {"Now", "2005-03-12 23:30:15", "2001-02-03 23:30:15"},
        {"NOW", "2005-03-12 23:30:15", "2001-02-03 23:30:15"},
        {"today", "2005-03-12 00:00:00", "2001-02-03 23:30:15"},
        {"NowEST", "2005-03-13 00:30:15", "2001-02-03 00:30:15"},
        {"TodayEST", "2005-03-13 00:00:00", "2001-02-03 00:30:15"},
        {" live ", "2005-03-13 00:00:00", "2001-02-03 00:30:15"},
    };
    for (const auto& c : cases) {
        CHLXDateTime v = MakeDT(2001, 2, 3, 4, 5, 6);
        EXPECT_EQ(v.SetDT(c.text), 0) << c.text;
        EXPECT_EQ(DTStr(v), c.setDT) << c.text;
        v = MakeDT(2001, 2, 3, 4, 5, 6);
        // SetTime given a keyword takes only that moment's time of day and keeps the existing
        // date.
        EXPECT_EQ(v.SetTime(c.text), 0) << c.text;
        EXPECT_EQ(DTStr(v), c.setTime) << c.text;
    }
}

TEST_F(HLXDateTimeText, SetTimeAndThePMRule) {
    const struct {
        const char* text;
        int result;
        const char* value;
    } cases[] = {
        {"12:30 PM", 0, "2001-02-03 12:30:00"},
        {"1:05PM", 0, "2001-02-03 13:05:00"},
        {"11:59:59 pm", 0, "2001-02-03 23:59:59"},
        {"12:30 AM", 0, "2001-02-03 12:30:00"},
        {"9:15am", 0, "2001-02-03 09:15:00"},
        {"930", 0, "2001-02-03 09:30:00"},
        {"x", 0, "2001-02-03 00:00:00"},
        {"", 0, "2001-02-03 00:00:00"},
        {"240000", 0, "2001-02-03 24:00:00"},
        {"25:00", -2, kBefore},
        {"12:61 PM", -2, kBefore},
    };
    for (const auto& c : cases) {
        CHLXDateTime v = MakeDT(2001, 2, 3, 4, 5, 6);
        // PM adds 12 to hours 1–11 and leaves 12 alone, and "12:30 AM" also stays 12:30. Text
        // without a time sets midnight and returns 0. A bad hour or minute returns -2, changes
        // nothing, and logs the reader's -1 or -2.
        EXPECT_EQ(v.SetTime(c.text), c.result) << c.text;
        EXPECT_EQ(DTStr(v), c.value) << c.text;
    }
    CHLXDateTime v = MakeDT(2001, 2, 3, 4, 5, 6);
    // A null text also sets midnight and returns 0.
    EXPECT_EQ(v.SetTime(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(DTStr(v), "2001-02-03 00:00:00");
    EXPECT_EQ(g_logged,
              (std::vector<std::string>{"DateTime|Invalid Time: -1", "DateTime|Invalid Time: -2"}));
}

// Every form that carries a date and a time reads back to the same value.
TEST_F(HLXDateTimeText, NumberedFormsReadBack) {
    // 1999 and 2069 sit on either side of the two-digit year split used by form 3, and 00:15 and
    // 12:30 probe the AM/PM edges of form 16.
    const CHLXDateTime values[] = {MakeDT(2005, 3, 2, 0, 15, 7), MakeDT(2005, 3, 2, 12, 30, 0),
                                   MakeDT(1999, 12, 31, 23, 59, 59), MakeDT(2069, 1, 1, 13, 5, 9)};
    for (const CHLXDateTime& v : values) {
        for (int format : {0, 3, 9, 16, 17}) {
            CTxt text;
            v.GetTxt(text, format);
            CHLXDateTime back;
            EXPECT_EQ(back.SetDT(text), 0) << text.GetData();
            EXPECT_EQ(DTStr(back), DTStr(v)) << text.GetData();
        }
    }
}

TEST_F(HLXDateTimeText, CheckedDateAndDashForms) {
    CHLXDateTime v;
    // SetDTCheck returns -1 for an impossible or empty date and -2 for a bad time. A packed
    // impossible date is still stored, as the dump after it shows.
    EXPECT_EQ(v.SetDTCheck("3/12/2005 14:30"), 0);
    EXPECT_EQ(v.SetDTCheck("20050231"), -1);  // packed dates are stored unchecked
    EXPECT_EQ(DTStr(v), "2005-02-31 00:00:00");
    EXPECT_EQ(v.SetDTCheck("3/12/2005 25:00"), -2);
    EXPECT_EQ(v.SetDTCheck(""), -1);

    v = MakeDT(2001, 2, 3, 4, 5, 6);
    // SetDate keeps only the date part at midnight; on failure the previous value stays.
    EXPECT_EQ(v.SetDate("3/12/2005 14:30"), 0);
    EXPECT_EQ(DTStr(v), "2005-03-12 00:00:00");
    EXPECT_EQ(v.SetDate("abc"), -1);
    EXPECT_EQ(v.SetDate("2/30/2005"), -1);
    EXPECT_EQ(DTStr(v), "2005-03-12 00:00:00");

    const struct {
        const char* text;
        int order, result;
        const char* value;
    } dashes[] = {
        {"2005-03-12", 1, 1, "2005-03-12 04:05:06"},
        {"12-03-2005", 0, 1, "2005-03-12 04:05:06"},
        {"05-03-12", 1, 1, "1905-03-12 04:05:06"},
        {"1900-01-01", 1, 1, "1900-01-01 04:05:06"},
        {"2005-02-30", 1, 0, "2005-02-30 04:05:06"},
        {"2300-01-01", 1, 0, kBefore},
        {"2005-268-01", 1, 0, kBefore},
        {"", 1, 0, "1900-00-00 04:05:06"},
    };
    for (const auto& c : dashes) {
        v = MakeDT(2001, 2, 3, 4, 5, 6);
        // Order 1 reads year-month-day and 0 reads day-month-year; the time of day is kept.
        // Success returns 1 and anything else 0. A two-digit year 05 is read as 1905. 2005-02-30
        // is stored although 0 is returned, year 2300 or month 268 leaves the value alone, and
        // empty text clears only the date fields.
        EXPECT_EQ(v.SetDTDash(c.text, c.order), c.result) << c.text;
        EXPECT_EQ(DTStr(v), c.value) << c.text;
    }

    // The text is a Julian day number; the result is its distance in days from today's Julian day
    // under the fixed clock, and 2451545 lands on 2000-01-01.
    EXPECT_EQ(v.SetDTJul("2451545"), 2451545 - MakeDT(2007, 6, 15).GetJulian());
    EXPECT_EQ(DTStr(v), "2000-01-01 00:00:00");
}

TEST_F(HLXDateTimeText, FileTimeStamps) {
    const std::string path = home.File("stamp.txt");
    WriteFileText(path, "x");
    const time_t access = LocalTime(2004, 5, 6, 7, 8, 9), write = LocalTime(2005, 3, 12, 14, 30, 5);
    const struct timespec times[2] = {{access, 0}, {write, 0}};
    // Access and modification times are set from local times, so reading them back in the same
    // zone gives those clock readings.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    CHLXDateTime v;
    // 'M' and 's' read the modification time and 'a' the access time; upper and lower case both
    // work.
    EXPECT_EQ(v.SetDTFile(path.c_str(), 'M'), 0);
    EXPECT_EQ(DTStr(v), "2005-03-12 14:30:05");
    EXPECT_EQ(v.SetDTFile(path.c_str(), 's'), 0);
    EXPECT_EQ(DTStr(v), "2005-03-12 14:30:05");
    EXPECT_EQ(v.SetDTFile(path.c_str(), 'a'), 0);
    EXPECT_EQ(DTStr(v), "2004-05-06 07:08:09");
    // Creation time only where the file system records it; it then is the real moment.
    const int created = v.SetDTFile(path.c_str(), 'C');
    if (created == 0)
        EXPECT_EQ(v.IsValid(), 1);
    else
        EXPECT_EQ(created, -2);

    // For a missing file every letter returns -1 and empties the value.
    for (char which : {'A', 'C', 'M', 'S'}) {
        v = MakeDT(2001, 2, 3);
        EXPECT_EQ(v.SetDTFile(home.File("missing").c_str(), which), -1) << which;
        EXPECT_TRUE(v.IsEmpty());
    }
    // An unrecognised letter returns 0 but still empties the value.
    for (char which : {'B', 'R', 'Z', '1'}) {
        v = MakeDT(2001, 2, 3);
        EXPECT_EQ(v.SetDTFile(path.c_str(), which), 0) << which;
        EXPECT_TRUE(v.IsEmpty());
    }
}

namespace {

// Accepts an error code or an eight-digit result in the packed date range; the lower bound
// 19000000 also admits range-only dates.
bool IsDateCode(int r) {
    return r == -1 || r == -2 || r == -3 || (r >= 19000000 && r <= 29991231);
}

// Accepts an error code or hhmmss up to 240000 whose last two digits are below 60; the minute
// digits are not checked.
bool IsTimeCode(int r) {
    return r == -1 || r == -2 || r == -3 || (r >= 0 && r <= 240000 && r % 100 < 60);
}

// Texts built from the characters dates are made of, mixed with arbitrary bytes, of lengths
// from nothing to far beyond every limit of the readers.
std::string RandomText(std::mt19937& rng) {
    // Repeated characters raise the odds of separators being drawn, and tab is the last character
    // before the terminating NUL.
    static const char kAlphabet[] = "0123456789//::-- .APMapmJanMarDecTodayLIVE\t";
    // The first kind draw picks the length: 0 gives empty text, 1 gives 900–5000 characters, 2–9
    // give 1–40. byte starts at 1 because a NUL would end the C string early.
    std::uniform_int_distribution<int> kind(0, 9), byte(1, 255);
    int len = 0;
    switch (kind(rng)) {
        case 0:
            len = 0;
            break;
        case 1:
            len = std::uniform_int_distribution<int>(900, 5000)(rng);
            break;
        default:
            len = std::uniform_int_distribution<int>(1, 40)(rng);
            break;
    }
    // A second kind draw below 3, three times in ten, builds the text from arbitrary bytes instead
    // of the alphabet.
    const bool raw = kind(rng) < 3;
    std::string s;
    for (int i = 0; i < len; ++i)
        s += raw ? static_cast<char>(byte(rng))
                 : kAlphabet[std::uniform_int_distribution<size_t>(0, sizeof kAlphabet - 2)(rng)];
    return s;
}

}  // namespace

// Every reader must return one of its listed outcome codes for any text, and each setter must
// leave a value that passes the checks below.
TEST_F(HLXDateTimeText, MalformedInputGivesErrorCodes) {
    SetLogEcho(nullptr);  // thousands of "Invalid" lines are expected here
    std::vector<std::string> texts = {
        "",
        std::string(100000, '/'),
        std::string(100000, ':'),
        std::string(5000, '9'),
        std::string(5000, '9') + "/12/2005",
        "3/" + std::string(5000, '1') + "/2005 " + std::string(5000, '2') + ":30",
        std::string(300, '-') + "Mar" + std::string(300, '-'),
        "Mar " + std::string(3000, '7'),
        "\xff\xfe/\x80:\x01",
        "3/12/2005 ",
        "3//",
        "::",
        "1.",
        "." + std::string(2000, '9'),
    };
    // The fixed seed makes the 3000 random texts the same on every run, so a failure can be
    // repeated.
    std::mt19937 rng(20050312);
    for (int i = 0; i < 3000; ++i) texts.push_back(RandomText(rng));

    for (const std::string& t : texts) {
        const char* s = t.c_str();
        SCOPED_TRACE(t.substr(0, 60));
        ASSERT_TRUE(IsDateCode(ParseDateTxt(s))) << ParseDateTxt(s);
        ASSERT_TRUE(IsTimeCode(ParseTimeTxt(s))) << ParseTimeTxt(s);
        ASSERT_TRUE(IsTimeCode(CHLXDateTime::GetTimeAlpha(s)));
        // Three layouts: no year with '/', year-month-day with '/', and day-month-year with
        // blanks.
        for (int y : {-1, 1, 3}) {
            const int r = CHLXDateTime::GetDateAlpha(s, y, 2, y == 3 ? 1 : 3, y == 3 ? ' ' : '/');
            ASSERT_TRUE(r == 1 || r == 2 || r == 3 || (r >= 19000101 && r <= 29991231)) << r;
        }

        CHLXDateTime v = MakeDT(2001, 2, 3, 4, 5, 6);
        const int r = v.SetDT(s);
        ASSERT_TRUE(r == 0 || r == -1 || r == -2) << r;
        // A bad time must leave the value exactly as it was.
        if (r == -2) {
            ASSERT_EQ(DTStr(v), kBefore);
        }
        // Any value SetDT produces is empty or has an hour of at most 24.
        ASSERT_TRUE(v.IsEmpty() || v.Hour <= 24);
        const int c = v.SetDTCheck(s);
        ASSERT_TRUE(c == 0 || c == -1 || c == -2) << c;
        // SetDTCheck reports success only when the stored value is valid.
        if (c == 0) {
            ASSERT_TRUE(v.IsValid());
        }
        v = MakeDT(2001, 2, 3, 4, 5, 6);
        const int d = v.SetDate(s);
        ASSERT_TRUE(d == 0 || d == -1) << d;
        // A failed SetDate keeps the time of day.
        if (d == -1) {
            ASSERT_EQ(DTStr(v).substr(11), "04:05:06");
        }
        v = MakeDT(2001, 2, 3, 4, 5, 6);
        const int tm = v.SetTime(s);
        ASSERT_TRUE(tm == 0 || tm == -2) << tm;
        // SetTime either refuses and leaves the value as it was, or stores an hour up to 24 with
        // minutes and seconds up to 59.
        ASSERT_TRUE(tm == -2 ? DTStr(v) == kBefore
                             : v.Hour <= 24 && v.Minute <= 59 && v.Second <= 59);
        // A return of 1 from SetDTDash must come with a valid value.
        ASSERT_TRUE(v.SetDTDash(s, 1) == 0 || v.IsValid());
    }
}
