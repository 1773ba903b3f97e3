// The status bar shows the log lines meant for the user, in plain words.

#include <gtest/gtest.h>

#include <string>

#include "Tracker/StatusLine.h"

// Level 0 lines are shown and the level 1 and 3 lines are not. "++" and a CRLF each become one
// space, a leading ": " is dropped, and an empty line, or one holding only "++", is not shown.
TEST(StatusLine, ShowsUserLinesInPlainWordsAndKeepsTracesInTheLog) {
    const struct {
        const char* text;
        int level;
        const char* shown;  // null: not shown
    } cases[] = {
        {"Loaded 120 Events", 0, "Loaded 120 Events"},
        {"Delete Node: Branch (5)", 3, nullptr},
        {"File1: /home/u/work.krn", 1, nullptr},
        {"Cannot write the history++Disk full", 0, "Cannot write the history Disk full"},
        {"Line one\r\nLine two", 0, "Line one Line two"},
        {": could not open the database", 0, "could not open the database"},
        {"", 0, nullptr},
        {"++", 0, nullptr},
    };
    for (const auto& c : cases) {
        std::string out;
        // The return value says whether the line goes to the status bar; out is checked only when
        // it does.
        EXPECT_EQ(StatusLineFromLog(c.text, c.level, out), c.shown != nullptr) << c.text;
        if (c.shown) {
            EXPECT_EQ(out, c.shown) << c.text;
        }
    }
}
