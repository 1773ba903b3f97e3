/*
 * Drives the tracker model by clicks, hovers and timer ticks, and checks the item flags, the start
 * and end stamps, the live counters and the CSV history rows. Each click made through Select with
 * 1 ends the running interval, writes its row, and starts the clicked item along with its
 * ancestors. Select with 0 moves only the highlight. UpdateLive advances the counters of the
 * running item. The model's recursive lock must be free for either call to change anything.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/Tracker/TrackerFixture.h"
#include "tests/support/TrackerViewSupport.h"

namespace {

class Tracking : public TrackerTest {
  protected:
    // Advances the fixed clock first, so the interval being closed ends at that moment. The 1
    // marks a click, as opposed to the hover sent with 0.
    void Click(CTaskItem* item, int seconds = 0) {
        clock.Advance(seconds);
        model->Select(item, 1);
    }
    // Splits the history file into lines and drops each trailing '\r' so CRLF rows compare as
    // plain text. Index 0 is the header, so the first record is at index 1.
    std::vector<std::string> HistoryLines() {
        std::vector<std::string> lines;
        std::istringstream in(History());
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // Style 9 gives the unpadded "M/D/YYYY HH:MM:SS" form the history rows also use.
    static std::string Stamp(const CHLXDateTime& t) {
        CTxt out;
        t.GetTxt(out, 9);
        return static_cast<const char*>(out);
    }
};

TEST_F(Tracking, AClickFinishesThePreviousIntervalAndStartsANewOne) {
    CTaskItem* work = Item("Work/");
    CTaskItem* project = Item("Work/Project1/");
    CTaskItem* email = Item("Work/Email/");
    CTaskItem* inbox = Item("Work/Email/Inbox/");

    Click(project);
    EXPECT_EQ(model->activeItem, project);
    EXPECT_EQ(project->flags & (ITEM_ACTIVE | ITEM_HOT), ITEM_ACTIVE | ITEM_HOT);
    EXPECT_TRUE(work->flags & ITEM_ON_ACTIVE_PATH);
    EXPECT_EQ(Stamp(project->start), "3/3/2008 09:00:00");
    EXPECT_EQ(Stamp(work->start), "3/3/2008 09:00:00");
    // Nothing was running before the first click, so no row is written.
    EXPECT_EQ(History(), "");  // nothing was running before

    // The timer counts the running interval on the item and its ancestors.
    clock.Advance(75);
    // One tick puts the 75 running seconds on the item and on its ancestor Work.
    model->UpdateLive();
    EXPECT_EQ(project->currentSeconds, 75);
    EXPECT_EQ(work->currentSeconds, 75);

    // 75 + 1740 = 1815 seconds after 09:00, which is 09:30:15. The totals keep 75 from the last
    // tick, while the row and the event carry the exact 1815.
    Click(inbox, 1740);  // 09:30:15
    EXPECT_EQ(model->activeItem, inbox);
    EXPECT_EQ(project->flags & (ITEM_ACTIVE | ITEM_HOT), 0u);
    EXPECT_TRUE(work->flags & ITEM_ON_ACTIVE_PATH);
    EXPECT_TRUE(email->flags & ITEM_ON_ACTIVE_PATH);
    // The counters lag the clock by the last tick; the event is exact.
    EXPECT_EQ(project->totalSeconds, 75);
    EXPECT_EQ(project->currentSeconds, 0);
    EXPECT_EQ(Stamp(project->end), "3/3/2008 09:30:15");
    EXPECT_EQ(work->totalSeconds, 75);
    EXPECT_EQ(Stamp(work->start), "3/3/2008 09:30:15");
    EXPECT_EQ(Stamp(email->start), "3/3/2008 09:30:15");
    const std::vector<std::string> lines = HistoryLines();
    ASSERT_EQ(lines.size(), 2u);
    // The row holds user, category, name, start, end, duration as 30:15 and in seconds, level 2,
    // the type, an empty rate (Work has none) and the item path.
    EXPECT_EQ(lines[1],
              "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
              "Work/Project1/");
    ASSERT_EQ(model->events.GetSize(), 1);
    EXPECT_EQ(static_cast<CTaskEvent*>(model->events[0])->durationSeconds, 1815);
}

TEST_F(Tracking, ParentsAreTrackedOnlyWhenAllowed) {
    CTaskItem* email = Item("Work/Email/");
    // Email has children. With no window the click is refused without a message box.
    Click(email);
    EXPECT_EQ(model->activeItem, nullptr);
    EXPECT_TRUE(ui.boxes.empty());  // no view yet: no box

    CRecordingTrackerView window;
    model->view = &window;
    Click(email);
    EXPECT_EQ(model->activeItem, nullptr);
    EXPECT_EQ(email->flags, 0u);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // With a window, the refusal shows an error box naming the number of sub items.
    EXPECT_EQ(ui.boxes[0].text,
              "Item Email has 2 more specific sub item(s) attached\r\nclick on one of those");
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, MB_ICONERROR);

    // With this flag a parent can be tracked, and its own ancestor joins the active path.
    model->flags |= TRK_ALLOW_PARENT_SELECT;
    Click(email);
    EXPECT_EQ(model->activeItem, email);
    EXPECT_TRUE(Item("Work/")->flags & ITEM_ON_ACTIVE_PATH);
    // Detaches the window before the local object is destroyed.
    model->view = nullptr;
}

TEST_F(Tracking, ClickingTheActiveItemAgainWritesNothingAndStopIsTrackedLikeAnyItem) {
    CTaskItem* client = Item("Consulting/ClientA/");
    CTaskItem* stop = Item("STOP/");
    Click(client);
    // Clicking the running item again writes nothing and keeps its 09:00 start.
    Click(client, 600);
    EXPECT_EQ(History(), "");
    EXPECT_EQ(Stamp(client->start), "3/3/2008 09:00:00");

    // After 1200 seconds the Stop click writes the ClientA row, with Consulting's rate 60.00.
    Click(stop, 600);
    EXPECT_EQ(model->activeItem, stop);
    EXPECT_TRUE(stop->flags & ITEM_ACTIVE);
    // Stop lies outside Consulting, so Consulting leaves the active path.
    EXPECT_FALSE(Item("Consulting/")->flags & ITEM_ON_ACTIVE_PATH);
    const std::vector<std::string> lines = HistoryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "user1,Consulting,ClientA,3/3/2008 09:00:00,3/3/2008 09:20:00,20:00,1200,2,BRANCH,"
              "60.00,Consulting/ClientA/");
}

TEST_F(Tracking, AnOnlyChildTakesItsParentOnTheActivePath) {
    ASSERT_EQ(LoadTaskText(*model,
                           "<R><SystemSection/><CategorySection>"
                           "<Category Name='Solo'><Branch Name='Only'/></Category>"
                           "<Category Name='Stop'/></CategorySection></R>"),
              0);
    CTaskItem* solo = Item("Solo/");
    CTaskItem* only = Item("Solo/Only/");
    Click(Item("Stop/"));
    // 90 seconds after the Stop click, the parent of an only child is started with it at 09:01:30,
    // yet it is marked as on the active path rather than active.
    Click(only, 90);
    EXPECT_EQ(model->activeItem, only);
    EXPECT_TRUE(solo->flags & ITEM_ON_ACTIVE_PATH);
    EXPECT_FALSE(solo->flags & ITEM_ACTIVE);
    EXPECT_EQ(Stamp(solo->start), "3/3/2008 09:01:30");
    EXPECT_EQ(Stamp(only->start), "3/3/2008 09:01:30");
}

TEST_F(Tracking, HoveringMovesOnlyTheHighlight) {
    CTaskItem* project = Item("Work/Project1/");
    CTaskItem* client = Item("Consulting/ClientA/");
    Click(project);
    // A hover moves the hot flag to the client, while the project keeps tracking.
    model->Select(client, 0);
    EXPECT_EQ(model->hotItem, client);
    EXPECT_EQ(client->flags, ITEM_HOT);
    EXPECT_EQ(project->flags, ITEM_ACTIVE);  // still tracked, no longer highlighted
    EXPECT_EQ(model->activeItem, project);
    EXPECT_TRUE(Item("Work/")->flags & ITEM_ON_ACTIVE_PATH);
}

TEST_F(Tracking, FinishActiveRecordsAtTheGivenMomentAndKeepsTheItemActive) {
    // With nothing running, FinishActive writes nothing and returns 0.
    EXPECT_EQ(model->FinishActive(nullptr), 0);
    CTaskItem* project = Item("Work/Project1/");
    Click(project);
    CHLXDateTime at;
    // The date is given as yyyymmdd and the time as hhmmss, so 91500 is 09:15:00. The row carries
    // 900 seconds, but the item stays active.
    at.SetDT(20080303u, 91500u);
    EXPECT_EQ(model->FinishActive(&at), 1);
    EXPECT_EQ(model->activeItem, project);
    EXPECT_TRUE(project->flags & ITEM_ACTIVE);
    EXPECT_EQ(Stamp(Item("Work/")->end), "3/3/2008 09:15:00");
    ASSERT_EQ(HistoryLines().size(), 2u);
    EXPECT_NE(HistoryLines()[1].find(",15:00,900,"), std::string::npos);
}

TEST_F(Tracking, TheEndOfTheRunRecordsTheRunningIntervalAndLogout) {
    Click(Item("Work/Project1/"), 0);
    clock.Advance(3600);
    // Resetting the old model ends its run: it writes the running hour and a Logout row spanning
    // the session.
    NewModel();  // the first model ends its run here
    const std::vector<std::string> lines = HistoryLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1],
              "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 10:00:00,1:00:00,3600,2,BRANCH,,"
              "Work/Project1/");
    EXPECT_EQ(lines[2],
              "user1,,Logout,3/3/2008 09:00:00,3/3/2008 10:00:00,1:00:00,3600,0,SYSTEM,,Logout");
}

TEST_F(Tracking, NothingMovesWhileABackgroundRunHoldsTheLock) {
    CTaskItem* project = Item("Work/Project1/");
    CTaskItem* stop = Item("STOP/");
    Click(project);
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread worker([&] {
        // The worker takes the model's lock and holds it until the main thread sets release.
        std::lock_guard<std::recursive_mutex> hold(model->lock);
        std::unique_lock<std::mutex> lk(m);
        held = true;
        cv.notify_all();
        cv.wait(lk, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return held; });
    }
    clock.Advance(30);
    // These calls return while the lock is held elsewhere, otherwise the test could not reach its
    // checks; neither the selection nor the counters change.
    model->Select(stop, 1);
    model->UpdateLive();
    EXPECT_EQ(model->activeItem, project);
    EXPECT_EQ(project->currentSeconds, 0);
    {
        std::lock_guard<std::mutex> lk(m);
        release = true;
    }
    cv.notify_all();
    worker.join();
    // Once the lock is free, a tick counts the 30 seconds.
    model->UpdateLive();
    EXPECT_EQ(project->currentSeconds, 30);
}

}  // namespace
