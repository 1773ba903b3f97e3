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

}  // namespace
