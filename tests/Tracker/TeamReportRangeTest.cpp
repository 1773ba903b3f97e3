// The range of KRNMgr --team-report: range names however they are written, and FROM~TO in the
// ISO form or the tracker's own, an end without a time covering its whole day.

#include <gtest/gtest.h>

#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Tracker/TeamReport.h"
#include "tests/support/TestSupport.h"

namespace {

// Renders a time with GetTxt style 17, the "MM/DD/YYYY HH:MM:SS" form the cases compare against; a
// CTxt with no data gives "" so std::string is never built from a null pointer.
std::string Text(const CHLXDateTime& t) {
    CTxt out;
    t.GetTxt(out, 17);
    return out.GetData() ? out.GetData() : "";
}

TEST(TeamReportRange, NamesAndDateRanges) {
    CTempHome home;
    // The fixed moment makes relative names resolve to fixed dates: the previous month is February
    // 2008, which ends on the 29th because 2008 is a leap year, and yesterday is 2 March.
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
        {"2008-01-01~2008-01-31", "01/01/2008 00:00:00", "01/31/2008 23:59:59"},
        {"2008-01-01 08:30~2008-01-01T17:00:05", "01/01/2008 08:30:00", "01/01/2008 17:00:05"},
        {"01/15/2008 10:00:00~02/01/2008 00:00:00", "01/15/2008 10:00:00", "02/01/2008 00:00:00"},
    };
    for (const auto& c : cases) {
        CHLXDateTime from, to;
        CTxt err;
        // ASSERT stops this case on a parse failure, so from and to are never compared while
        // unset; the error text is printed with the input.
        ASSERT_EQ(ParseTeamRange(c.text, from, to, err), 0) << c.text << ": " << err;
        EXPECT_EQ(Text(from), c.from) << c.text;
        EXPECT_EQ(Text(to), c.to) << c.text;
    }
    // Each text must be refused with -1 and a non-empty error: an empty text, an unknown name, an
    // impossible day (30 February), a range with one side missing, and a single date with no "~".
    for (const char* bad : {"", "Custom Date Range", "Next Year", "2008-02-30~2008-03-01",
                            "2008-01-01~", "~2008-01-01", "2008-01-01"}) {
        CHLXDateTime from, to;
        CTxt err;
        EXPECT_EQ(ParseTeamRange(bad, from, to, err), -1) << bad;
        EXPECT_GT(err.GetLength(), 0) << bad;
    }
}

}  // namespace
