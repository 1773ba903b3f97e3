// The range of the command line's verbs: range names however they are written, "all", and
// FROM..TO or FROM~TO in the ISO form or the tracker's own, an end without a time covering its
// whole day.

#include <gtest/gtest.h>

#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Tracker/TrackerModel.h"
#include "tests/support/TestSupport.h"

namespace {

// Renders a time in format 17, which the expected strings show as MM/DD/YYYY HH:MM:SS; an empty
// CTxt has no data, so it becomes "" rather than a null std::string.
std::string Text(const CHLXDateTime& t) {
    CTxt out;
    t.GetTxt(out, 17);
    return out.GetData() ? out.GetData() : "";
}

TEST(RangeText, NamesAliasesAndDateRanges) {
    CTempHome home;
    // Every range is worked out from this fixed clock, so ranges reaching today end at 23:59:59 of
    // 4 March, and "this_week" starts on this Monday.
    CFixedClock clock(LocalTime(2008, 3, 3, 9, 0, 0));  // a Monday
    const struct {
        const char* text;
        const char* from;
        const char* to;
    } cases[] = {
        {"Prev Month", "02/01/2008 00:00:00", "02/29/2008 23:59:59"},
        {"prev-month", "02/01/2008 00:00:00", "02/29/2008 23:59:59"},
        {"YESTERDAY+today", "03/02/2008 00:00:00", "03/04/2008 23:59:59"},
        {"this_week", "03/03/2008 00:00:00", "03/04/2008 23:59:59"},
        {"all-data", "01/01/1900 00:00:00", "03/04/2008 23:59:59"},
        {"All", "01/01/1900 00:00:00", "03/04/2008 23:59:59"},
        {"2008-01-01..2008-01-31", "01/01/2008 00:00:00", "01/31/2008 23:59:59"},
        {"2008-02-29..2008-02-29", "02/29/2008 00:00:00", "02/29/2008 23:59:59"},
        {"2008-01-01 08:30..2008-01-01T17:00:05", "01/01/2008 08:30:00", "01/01/2008 17:00:05"},
        {"2008-01-01~2008-01-31", "01/01/2008 00:00:00", "01/31/2008 23:59:59"},
        {"01/15/2008 10:00:00~02/01/2008 00:00:00", "01/15/2008 10:00:00", "02/01/2008 00:00:00"},
    };
    // Each accepted text must return 0 and give both bounds exactly; a date-only end such as
    // 2008-01-31 is stretched to 23:59:59 of that day.
    for (const auto& c : cases) {
        CHLXDateTime from, to;
        CTxt err;
        ASSERT_EQ(CTrackerModel::ParseRangeText(c.text, from, to, err), 0) << c.text << ": " << err;
        EXPECT_EQ(Text(from), c.from) << c.text;
        EXPECT_EQ(Text(to), c.to) << c.text;
    }
    // Rejected texts: names without fixed dates, impossible dates such as 30 February, a missing
    // bound, a lone date, and two ranges that end before they start.
    const struct {
        const char* text;
        bool reversed;
    } bad[] = {
        {"", false},
        {"Custom Date Range", false},
        {"Current Setting", false},
        {"Next Year", false},
        {"2008-02-30..2008-03-01", false},
        {"2008-02-30~2008-03-01", false},
        {"2008-01-01..", false},
        {"~2008-01-01", false},
        {"2008-01-01", false},
        {"2008-01-31..2008-01-01", true},
        {"2008-01-01 10:00~2008-01-01 09:59", true},
    };
    // Each rejected text returns -1 and its message quotes the text and names the FROM..TO form.
    for (const auto& c : bad) {
        CHLXDateTime from, to;
        CTxt err;
        EXPECT_EQ(CTrackerModel::ParseRangeText(c.text, from, to, err), -1) << c.text;
        const std::string message = err.GetData() ? err.GetData() : "";
        EXPECT_NE(message.find(std::string("unknown range '") + c.text + "'"), std::string::npos)
            << message;
        EXPECT_NE(message.find("FROM..TO"), std::string::npos) << message;
        // Compares presence with the flag, so the reversal note must also be absent from every
        // other failure.
        EXPECT_EQ(message.find("ends before it starts") != std::string::npos, c.reversed)
            << message;
    }
}

}  // namespace
