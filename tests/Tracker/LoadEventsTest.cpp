/*
 * Tests that the model reads its CSV event history back. Events written through OutputEvent return
 * with their fields. Damaged, blank, overlong and torn lines are skipped and logged, while padded
 * and quoted fields still load. A missing file fails with an error text. Date traces from a
 * multi-threaded read are capped in file order. Tests that inspect the log clear g_log, set Echo
 * as the log echo before LoadEvents and unset it right after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Runtime/Log.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

// The column order every test line below follows; LoadEvents counts this header among the lines it
// returns.
const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

// Shared by all tests in this file, so each one that reads it clears it first.
std::vector<std::string> g_log;

// Keeps only the logged text; the other two arguments are ignored.
void Echo(const char*, const char* text, int) {
    g_log.emplace_back(text);
}

class LoadEvents : public TrackerTest {
  protected:
    // The index must be below events.GetSize().
    const CTaskEvent* Event(int i) { return static_cast<const CTaskEvent*>(model->events[i]); }
};

TEST_F(LoadEvents, ReadsBackWhatTheOutputsWrote) {
    CTxt error;
    ASSERT_EQ(model->OutputEvent(SystemEventItem(EVT_LOGIN), error, 'C'), 0);
    clock.Advance(60);
    model->Select(Item("Consulting/ClientA/"), 1);
    clock.Advance(1800);
    model->Select(Item("Work/Email/Inbox/"), 1);
    clock.Advance(30);
    ASSERT_EQ(model->OutputEvent(SystemEventItem(EVT_LOGOUT), error, 'C'), 0);

    // Events already in memory are replaced by the file's.
    EXPECT_EQ(model->events.GetSize(), 1);
    // Four lines but three events; the Inbox selection gets no line of its own before the logout.
    ASSERT_EQ(model->LoadEvents(error), 4);  // header, Login, ClientA, Logout
    ASSERT_EQ(model->events.GetSize(), 3);

    const CTaskEvent* login = Event(0);
    EXPECT_STREQ(login->userId, "user1");
    EXPECT_STREQ(login->itemPath, "Login");
    EXPECT_EQ(login->level, -1);
    EXPECT_TRUE(login->end.IsEmpty());
    EXPECT_EQ(login->durationSeconds, 0);
    EXPECT_EQ(login->model, model.get());

    const CTaskEvent* client = Event(1);
    EXPECT_STREQ(client->category, "Consulting");
    EXPECT_STREQ(client->itemPath, "Consulting/ClientA/");
    EXPECT_EQ(client->level, 1);
    EXPECT_EQ(client->rate, 60.0f);
    EXPECT_EQ(client->durationSeconds, 1800);
    // GetTime packs hours, minutes and seconds, so 90100 is 09:01:00.
    EXPECT_EQ(client->start.GetDate(), 20080303);
    EXPECT_EQ(client->start.GetTime(), 90100);
    EXPECT_EQ(model->FindItemForEvent(client), Item("Consulting/ClientA/"));

    const CTaskEvent* logout = Event(2);
    EXPECT_EQ(logout->level, -1);
    // 60 + 1800 + 30 seconds since the login.
    EXPECT_EQ(logout->durationSeconds, 1890);
    // 09:01:00 plus 1800 s is 09:31:00 for Inbox, plus 30 s gives 93130.
    EXPECT_EQ(logout->end.GetTime(), 93130);
}

TEST_F(LoadEvents, DamagedLinesAreSkippedAndLogged) {
    g_log.clear();
    SetLogEcho(Echo);
    const std::string good =
        "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
        "Work/Project1/";
    WriteFileText(home.File("tasks.csv"),
                  std::string(kHeader) + "user1,Work,Proj\r\n"  // cut short
                      +
                      "user1,Work,Projuser1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,"
                      "30:15,1815,2,BRANCH,,Work/Project1/\r\n"  // merged with the next one
                      + "\r\n" + std::string(9000, 'x') + "\r\n" +
                      "  pat  ,  Work ,Project1, 3/4/2008 10:00:00 ,3/4/2008 10:00:10,10,10,2,"
                      "BRANCH,7.5,Work/Project1/\r\n"
                      "\"Doe, Jane\",Work,Project1,3/5/2008 08:00:00,,0,0,2,BRANCH,,"
                      "Work/Project1/\r\n" +
                      good + "\r\n" + good);  // the last line has no line end: torn
    CTxt error;
    // Header, four skipped lines (cut short, merged, empty, 9000 x's) and three read make 8; the
    // torn last line is not counted.
    EXPECT_EQ(model->LoadEvents(error), 8);
    SetLogEcho(nullptr);
    ASSERT_EQ(model->events.GetSize(), 3);
    // The torn last line is set aside, not read, even though it would read as an event.
    EXPECT_EQ(ReadFileText(home.File("tasks.csv.torn")), good + "\r\n");
    // The history file now ends with the complete copy of the good line; the torn copy has been
    // cut off.
    EXPECT_EQ(History().substr(History().size() - good.size() - 2), good + "\r\n");

    EXPECT_STREQ(Event(0)->userId, "pat");  // trimmed
    EXPECT_STREQ(Event(0)->category, "Work");
    EXPECT_EQ(Event(0)->durationSeconds, 10);
    EXPECT_EQ(Event(0)->rate, 7.5f);
    // The quoted field keeps its inner comma.
    EXPECT_STREQ(Event(1)->userId, "Doe, Jane");
    EXPECT_EQ(Event(1)->durationSeconds, 0);
    EXPECT_EQ(Event(2)->durationSeconds, 1815);

    int skipped = 0, loaded = 0;
    for (const std::string& line : g_log) {
        if (line.find("Skipped unreadable line") != std::string::npos) ++skipped;
        if (line == "Loaded 3 Events") ++loaded;
    }
    EXPECT_EQ(skipped, 4);
    EXPECT_EQ(loaded, 1);
}

TEST_F(LoadEvents, AMissingHistoryCannotBeRead) {
    model->filePath.Empty();
    CTxt error;
    EXPECT_EQ(model->LoadEvents(error), -1);
    EXPECT_STREQ(error, "Cannot open Sample.csv (No such file or directory)");
    EXPECT_EQ(model->events.GetSize(), 0);

    // A history of only the header holds no events.
    WriteFileText(home.File("Sample.csv"), kHeader);
    // Returns 1 for the header line alone.
    EXPECT_EQ(model->LoadEvents(error), 1);
    EXPECT_EQ(model->events.GetSize(), 0);
}

// Lines dated before 1900 make the date parser log; threads read them out of order, but the
// traces come in file order, at most 100 of them, then their count, with few log syncs.
TEST_F(LoadEvents, DateTracesAreCappedInFileOrder) {
    // Returns the whole log of the load; traces keeps only lines starting with the "Invalid Date:
    // " prefix (rfind at position 0).
    auto countTraces = [&](const std::string& body, std::vector<std::string>& traces) {
        g_log.clear();
        WriteFileText(home.File("tasks.csv"), kHeader + body);
        SetLogEcho(Echo);
        CTxt error;
        model->LoadEvents(error);
        SetLogEcho(nullptr);
        traces.clear();
        for (const std::string& line : g_log)
            if (line.rfind("Invalid Date: ", 0) == 0) traces.push_back(line);
        return g_log;
    };
    const std::string good =
        "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
        "Work/Project1/\r\n";
    auto bad = [](int year) {
        return "user1,Work,Project1,3/3/" + std::to_string(year) + " 09:00:00,3/3/" +
               std::to_string(year) + " 09:30:15,30:15,1815,2,BRANCH,,Work/Project1/\r\n";
    };
    // What one bad line logs.
    std::vector<std::string> traces;
    // Measured rather than assumed, so the final count can be predicted as perLine times the bad
    // lines.
    countTraces(bad(1500), traces);
    const int perLine = static_cast<int>(traces.size());
    ASSERT_GE(perLine, 1);

    // 600 KB: read by several threads; a bad line every tenth, its year rising.
    std::string body;
    int badLines = 0;
    // About 100 bytes a line; i % 10 == 3 gives 600 bad lines with years 1000 to 1599, all before
    // 1900.
    for (int i = 0; i < 6000; ++i) {
        if (i % 10 == 3) {
            body += bad(1000 + badLines++);
        } else {
            body += good;
        }
    }
    const long flushesBefore = LogFlushCount();
    const std::vector<std::string> all = countTraces(body, traces);
    // The traces must be gathered and written in few flushes, not one per line.
    EXPECT_LT(LogFlushCount() - flushesBefore, 30);
    ASSERT_EQ(traces.size(), 100u);
    // The bad line dated 3/3/1000 comes first in yyyymmdd form; with years rising, file order is
    // sorted order.
    EXPECT_EQ(traces.front(), "Invalid Date: 10000303");
    for (size_t i = 1; i < traces.size(); ++i) EXPECT_LE(traces[i - 1], traces[i]) << i;
    // Bad lines are not loaded: 6000 - 600 = 5400 events.
    EXPECT_EQ(model->events.GetSize(), 6000 - badLines);
    const std::string count = std::to_string(perLine * badLines) + " date traces while reading " +
                              home.File("tasks.csv") + ", the first 100 logged";
    ASSERT_FALSE(all.empty());
    // The summary comes last and counts every trace, not just the 100 logged.
    EXPECT_EQ(all.back(), count);
}

}  // namespace
