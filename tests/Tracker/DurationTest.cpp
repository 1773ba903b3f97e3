#include "Tracker/Duration.h"

#include <gtest/gtest.h>

#include "Core/Text/Txt.h"

namespace {

struct DurationCase {
    int seconds;
    const char* text;
    int result;  // seconds within the last day
};

TEST(Duration, FormatDuration) {
    const DurationCase cases[] = {
        {0, "0", 0},
        {30, "30", 30},
        {60, "60", 60},  // a full minute is still plain seconds
        {61, "1:01", 61},
        {3599, "59:59", 3599},
        {3600, "1:00:00", 3600},
        {3661, "1:01:01", 3661},
        {86399, "23:59:59", 86399},
        {86400, "86400", 0},  // exactly one day is not "more than one day"
        {86401, "1.00Days", 1},
        {90000, "1.04Days", 3600},
        {129600, "1.50Days", 43200},
        {172800, "2.00Days", 0},
        {2147483647, "24855.13Days", 11647},
        // An end before its start (the clock was set back) stays a plain number.
        {-5, "-5", -5},
        {-3700, "-3700", -3700},
    };
    for (const DurationCase& tc : cases) {
        SCOPED_TRACE(tc.seconds);
        CTxt out("stale text");
        EXPECT_EQ(FormatDuration(out, tc.seconds), tc.result);
        EXPECT_STREQ(static_cast<const char*>(out), tc.text);
    }
}

// The window's hours form: whole hours without a limit and minutes; the days form otherwise.
TEST(Duration, FormatShownDuration) {
    const struct {
        int seconds;
        bool hours;
        const char* text;
    } cases[] = {
        {0, true, "0:00"},           {59, true, "0:00"},      {1815, true, "0:30"},
        {7509, true, "2:05"},        {127020, true, "35:17"},  // a week's work, where the days form
                                                               // says 1.47Days
        {127020, false, "1.47Days"}, {1815, false, "30:15"},
    };
    for (const auto& c : cases) {
        CTxt out, plain;
        EXPECT_EQ(FormatShownDuration(out, c.seconds, c.hours), FormatDuration(plain, c.seconds));
        EXPECT_STREQ(static_cast<const char*>(out), c.text) << c.seconds;
    }
}

}  // namespace
