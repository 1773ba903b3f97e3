// An event's summary line writes its duration column by hand: it must read as FormatDuration
// padded by printf, below a minute, an hour and a day, at a day and beyond, and negative.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Core/Text/Txt.h"
#include "Tracker/Duration.h"
#include "Tracker/TrackerModel.h"

namespace {

TEST(SummaryColumns, DurationColumnReadsAsFormatDuration) {
    CTaskEvent e;
    e.userId = "u";
    e.category = "Work";
    e.itemPath = "Work/Project1/";
    e.level = 1;
    e.start.SetDT(20080303u, 80000u);
    e.end.SetDT(20080303u, 90000u);
    CTxt line, duration;
    CTrackerModel::FormatSummaryLine(&e, line, 20, 0, 0, nullptr);
    const std::string head = std::string(static_cast<const char*>(line)).substr(0, 40);
    EXPECT_EQ(head, "03/03/2008 08:00:00 03/03/2008 09:00:00 ");

    auto check = [&](int seconds) {
        e.durationSeconds = seconds;
        CTrackerModel::FormatSummaryLine(&e, line, 20, 0, 0, nullptr);
        FormatDuration(duration, seconds);
        char column[64];
        snprintf(column, sizeof column, "%8.8s", static_cast<const char*>(duration));
        ASSERT_EQ(std::string(static_cast<const char*>(line)).substr(40, 8), column) << seconds;
    };
    for (int s = -130; s < 90000; ++s) check(s);
    for (int s : {172799, 172800, 864000, 8640000, 2000000000}) check(s);

    // A system event has no duration: blanks.
    e.level = -1;
    e.durationSeconds = 61;
    CTrackerModel::FormatSummaryLine(&e, line, 20, 0, 0, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(line)).substr(40, 8), "        ");
}

}  // namespace
