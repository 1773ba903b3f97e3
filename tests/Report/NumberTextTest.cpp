// The hand-made number and text columns give what snprintf gives, halves included.

#include "Report/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The width is passed before the value, matching the "%*" in each format used here.
std::string Printf(const char* fmt, double v, int width) {
    char buf[512];
    snprintf(buf, sizeof buf, fmt, width, v);
    return buf;
}

std::string Fixed2(double v, int width) {
    std::string s = "x";  // appends, keeps what is there
    AppendFixed2(s, v, width);
    return s.substr(1);
}

// The cases include decimal halves such as 2.675 that binary stores slightly off, exact halves
// such as 0.125, very large values, negatives, infinity, NaN and the smallest subnormal. Each is
// checked at width 0 and width 7.
TEST(NumberText, Fixed2MatchesPrintfAtHalvesEdgesAndOverASweep) {
    const double cases[] = {0,      0.004,  0.005,       0.015,    0.125, 0.375,  1.005,
                            2.675,  99.995, 100,         9999999,  1e7,   1e12,   123456.785,
                            -0.001, -1.5,   -1234567.89, INFINITY, NAN,   5e-324, 0.994999999};
    for (double v : cases)
        for (int width : {0, 7})
            EXPECT_EQ(Fixed2(v, width), Printf("%*.2f", v, width)) << v << " width " << width;
    // Charges as the summary makes them (single precision), and progress percentages.
    for (int seconds = 0; seconds < 40000; seconds += 7)
        for (float rate : {12.5f, 60.0f, 33.3f, 0.01f}) {
            // seconds * rate / 3600 is done entirely in float and widened only at the end, so v
            // carries float rounding.
            const double v = static_cast<float>(seconds) * rate / 3600;
            ASSERT_EQ(Fixed2(v, 7), Printf("%*.2f", v, 7)) << seconds << " at " << rate;
        }
    for (int count : {7, 999, 20000})
        for (int i = 0; i < count; ++i) {
            // These are percentages in count + 1 even steps. For example, count 7 and i 3 give 4 *
            // 100 / 8 = 50.00.
            const double v = (i + 1) * 100.0 / (count + 1);
            ASSERT_EQ(Fixed2(v, 0), Printf("%*.2f", v, 0)) << i << " of " << count;
        }
}

TEST(NumberText, IntAndPaddedTextMatchPrintf) {
    // LLONG_MIN is included because its magnitude does not fit in a positive long long.
    for (long long v : {0LL, 7LL, -1LL, 1234567890123LL, LLONG_MIN, LLONG_MAX}) {
        std::string s;
        AppendInt(s, v);
        EXPECT_EQ(s, std::to_string(v));
    }
    // Width pads and precision cuts. For example, "tail" with precision 2 gives "ta" with no
    // padding at width 0.
    const struct {
        const char* text;
        int width, precision;
    } cases[] = {{"", 8, 8},
                 {"1:05", 8, 8},
                 {"abcdefghij", 8, 8},
                 {"Work", 15, 15},
                 {"Work/Email/Inbox/", 4, 4},
                 {"tail", 0, 2}};
    for (const auto& c : cases)
        for (bool left : {true, false}) {
            char buf[64];
            snprintf(buf, sizeof buf, left ? "%-*.*s" : "%*.*s", c.width, c.precision, c.text);
            std::string s;
            AppendPadded(s, c.text, c.width, c.precision, left);
            EXPECT_EQ(s, buf) << c.text << " " << c.width << "." << c.precision;
        }
    std::string s;
    // A negative precision cuts nothing, so "whole" stays whole even though it is wider than 2.
    AppendPadded(s, "whole", 2, -1, true);
    EXPECT_EQ(s, "whole");
}

}  // namespace
