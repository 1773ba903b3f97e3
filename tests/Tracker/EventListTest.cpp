// The event list of an item: the tooltip (limited) and the full text.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Text/Txt.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

// Fixture that puts events straight into the model, sets a custom range and reads an item's event
// list back; tests call Add for every event before Range, so the range computation sees them all.
class EventList : public TrackerTest {
  protected:
    void SetUp() override {
        // Cache reset and program name are set before TrackerTest::SetUp, so the base fixture's
        // setup runs under this program name with a fresh directory cache.
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        TrackerTest::SetUp();
    }

    // Duration is derived from the two times, e.g. 10:00:00 to 10:00:30 gives 30 seconds.
    void Add(const char* path, int level, const char* start, const char* end, float rate = 0) {
        CTaskEvent* e = new CTaskEvent;
        e->model = model.get();
        e->itemPath = path;
        e->level = level;
        e->rate = rate;
        e->start.SetDT(start);
        e->end.SetDT(end);
        e->durationSeconds = e->start.GetDiffSec(&e->end);
        model->events.Add(e);
    }

    void Range(const char* from, const char* to) {
        CHLXDateTime s, e;
        s.SetDT(from);
        e.SetDT(to);
        model->SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &s, &e);
    }

    // A nonzero limited asks for the tooltip form; the returned count must equal the text's
    // length, so a busy model's -1 cannot pass through here.
    std::string List(const char* path, int limited) {
        CTxt out;
        const int n = model->GetEventList(Item(path), out, limited);
        EXPECT_EQ(n, out.GetLength());
        return static_cast<const char*>(out);
    }

    // Splits on "\n" and drops a trailing "\r", so "a\r\nb" gives {"a", "b"}.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(EventList, ListsTheItemAndEverythingBelowItInListOrder) {
    Add("Work/Email/Outbox/", 2, "3/2/2008 10:00:00", "3/2/2008 10:00:30");
    Add("Work/Email/", 1, "3/1/2008 09:00:00", "3/1/2008 09:30:00");
    Add("Work/Emailing/", 1, "3/1/2008 11:00:00", "3/1/2008 11:30:00");  // a sibling: not
    Add("work/email/INBOX/", 2, "3/2/2008 08:00:00", "3/2/2008 10:05:09");
    Add("Work/Email/", 1, "2/29/2008 23:00:00", "2/29/2008 23:30:00");  // before the range
    Add("Login", -1, "3/1/2008 08:00:00", "");
    // Only the three events under Work/Email/ count: the sibling Work/Emailing/, the 2/29 event
    // outside the range and Login are left out, while the differently cased INBOX path is kept.
    // Total 30 + 1800 + 7509 = 9339 s = 2:35:39; charge 7539 s / 3600 × 12.50 = 26.18.
    Range("3/1/2008 00:00:00", "3/31/2008 23:59:59");

    EXPECT_EQ(List("Work/Email/", 0),
              "001. (       30) 03/02/2008 10:00:00 -> 03/02/2008 10:00:30 (Work/Email/Outbox/)\r\n"
              "002. (    30:00) 03/01/2008 09:00:00 -> 03/01/2008 09:30:00 (Work/Email/)\r\n"
              "003. (  2:05:09) 03/02/2008 08:00:00 -> 03/02/2008 10:05:09 (work/email/INBOX/)\r\n"
              "     (  2:35:39) Total    3 Events (Work/Email/) Rate=12.50 Charge=26.18$");
    // A parent is charged as its children, each for its own seconds (7509 + 30 at 12.50):
    // Email's own half hour is not priced.
    EXPECT_EQ(Item("Work/Email/Inbox/")->totalSeconds, 7509);

    // Nothing in the range: the rate still shows, the charge does not.
    EXPECT_EQ(List("Consulting/ClientB/", 1), "No Events found - (Consulting/ClientB/) Rate=60.00");
    EXPECT_EQ(List("Work/Project1/", 1), "No Events found - (Work/Project1/)");
}

TEST_F(EventList, TheTooltipStopsAtMaxTipEvents) {
    // 25 events against a limit of 20 leave 19 listed, a skip line and a total line.
    ASSERT_EQ(model->maxTipEvents, 20);
    for (int i = 0; i < 25; ++i) {
        CTxt start, end;
        start.Format("3/%d/2008 10:00:00", i + 1);
        end.Format("3/%d/2008 10:01:00", i + 1);
        Add("Work/Project1/", 1, start, end);
    }
    Range("3/1/2008 00:00:00", "3/31/2008 23:59:59");
    const std::vector<std::string> tip = Lines(List("Work/", 1));
    ASSERT_EQ(tip.size(), 21u);
    EXPECT_EQ(tip[0].substr(0, 41), "001. (       60) 03/01/2008 10:00:00 -> 0");
    EXPECT_EQ(tip[18].substr(0, 41), "019. (       60) 03/19/2008 10:00:00 -> 0");
    EXPECT_EQ(tip[19], "020. .........  (6 Events skipped)");
    // The count is of every event; the duration only of those listed, and the line says so.
    EXPECT_EQ(tip[20], "     (    19:00) Total   25 Events, time of the 19 listed only (Work/)");
    // With totalsInHours the 19 listed minutes show as 0:19; it is set back to 0 so the full list
    // below shows 25:00 in minutes again.
    model->totalsInHours = 1;
    EXPECT_EQ(Lines(List("Work/", 1))[20],
              "     (     0:19) Total   25 Events, time of the 19 listed only (Work/)");
    model->totalsInHours = 0;

    // The full list has them all.
    const std::vector<std::string> all = Lines(List("Work/", 0));
    // All 25 events plus the total line.
    ASSERT_EQ(all.size(), 26u);
    EXPECT_EQ(all[24].substr(0, 5), "025. ");
    EXPECT_EQ(all[25], "     (    25:00) Total   25 Events (Work/)");
}

TEST_F(EventList, TheRunningIntervalIsListedAndCounted) {
    Add("Consulting/ClientA/", 1, "3/2/2008 09:00:00", "3/2/2008 09:30:00", 60);
    Range("3/1/2008 00:00:00", "3/31/2008 23:59:59");
    CTaskItem* client = Item("Consulting/ClientA/");
    // Selecting at the fixed clock opens a live interval; after Advance(90), UpdateLive makes it
    // 90 s long.
    model->Select(client, 1);  // 3 March 09:00:00
    clock.Advance(90);
    model->UpdateLive();

    // The stored event, the running interval and the total. The charge is 1890 s / 3600 × 60 =
    // 31.50.
    const std::vector<std::string> lines = Lines(List("Consulting/", 1));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1],
              "     (     1:30) 03/03/2008 09:00:00 -> -----IN PROGRESS----"
              "(Consulting/ClientA/)");
    // 1800 s shown in the item's total plus 90 s running, at 60 an hour.
    EXPECT_EQ(lines[2],
              "     (    31:30) Total    1 Events (Consulting/) Rate=60.00 Charge=31.50$");
    // A sibling of the active item has nothing running.
    EXPECT_EQ(Lines(List("Consulting/ClientB/", 1)).size(), 1u);
}

TEST_F(EventList, ABackgroundRunIsNotWaitedFor) {
    Add("Work/Project1/", 1, "3/2/2008 09:00:00", "3/2/2008 09:30:00");
    CTaskItem* work = Item("Work/");
    std::mutex m;
    std::condition_variable cv;
    bool held = false, done = false;
    // The worker holds the model's recursive lock and signals held, so GetEventList is called only
    // while the lock is taken; it keeps the lock until done is set.
    std::thread worker([&] {
        std::lock_guard<std::recursive_mutex> busy(model->lock);
        std::unique_lock<std::mutex> lk(m);
        held = true;
        cv.notify_all();
        cv.wait(lk, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return held; });
    }
    // Out starts as "old" to show that the -1 path empties it instead of blocking or leaving old
    // text.
    CTxt out = "old";
    EXPECT_EQ(model->GetEventList(work, out, 1), -1);
    EXPECT_STREQ(out, "");
    {
        std::lock_guard<std::mutex> lk(m);
        done = true;
    }
    cv.notify_all();
    worker.join();
    // Once the worker has released the lock, the same call builds the list.
    EXPECT_GT(model->GetEventList(work, out, 1), 0);
}

}  // namespace
