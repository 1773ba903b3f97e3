// Item totals of a statistics range: bounds, roll-up to ancestors, the running interval, and
// agreement with a plain walk of the event list while events come and go.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Text/Txt.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

std::string Text17(const CHLXDateTime& t) {
    CTxt out;
    t.GetTxt(out, 17);
    return static_cast<const char*>(out);
}

class RangeTotals : public TrackerTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        TrackerTest::SetUp();
    }

    // Appends an event as the history would hold it; the level follows the path's slashes
    // unless given.
    CTaskEvent* Add(const char* path, const char* start, const char* end, int level = -2) {
        CTaskEvent* e = new CTaskEvent;
        Fill(e, path, start, end, level);
        model->events.Add(e);
        return e;
    }
    void Fill(CTaskEvent* e, const char* path, const char* start, const char* end, int level) {
        *e = CTaskEvent();
        e->model = model.get();
        e->itemPath = path;
        if (level == -2) {
            level = -1;
            for (const char* p = path; *p; ++p)
                if (*p == '/') ++level;
        }
        e->level = level;
        e->start.SetDT(start);
        e->end.SetDT(end);
        e->durationSeconds = e->start.GetDiffSec(&e->end);
    }

    void Custom(const char* from, const char* to) {
        CHLXDateTime s, e;
        s.SetDT(from);
        e.SetDT(to);
        model->SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &s, &e);
    }

    // What a walk of the list in its own order gives for every item.
    void ExpectSameAsListWalk() {
        struct Sum {
            long long seconds = 0;
            const CTaskEvent* last = nullptr;
        };
        std::map<const CTaskItem*, Sum> expected;
        for (int i = 0; i < model->events.GetSize(); ++i) {
            const CTaskEvent* e = static_cast<const CTaskEvent*>(model->events[i]);
            if (model->rangeStart.IsFilled() && e->start.Compare(&model->rangeStart) < 0) continue;
            if (model->rangeEnd.IsFilled() && e->start.Compare(&model->rangeEnd) > 0) continue;
            for (CTaskItem* item = model->FindItemForEvent(e); item; item = item->parent) {
                expected[item].seconds += e->durationSeconds;
                expected[item].last = e;
            }
        }
        for (int id = 1; id <= model->tree.GetNumNode(); ++id) {
            const CTaskItem* item = model->ItemOfNode(static_cast<unsigned long>(id));
            if (!item) continue;
            CTxt path;
            item->GetItemPath(path);
            SCOPED_TRACE(static_cast<const char*>(path));
            const Sum& sum = expected[item];
            EXPECT_EQ(item->totalSeconds, static_cast<int>(sum.seconds));
            if (sum.last) {
                EXPECT_EQ(item->start.Compare(&sum.last->start), 0);
                EXPECT_EQ(item->end.Compare(&sum.last->end), 0);
            }
        }
    }
};

TEST_F(RangeTotals, RangeTotalsRollUpAndTheLastEventInListOrderSetsTheTimes) {
    Add("Login", "3/1/2008 08:00:00", "");
    Add("Work/Project1/", "3/1/2008 00:00:00", "3/1/2008 01:00:00");     // on the start: in
    Add("Work/Email/Inbox/", "3/5/2008 10:00:00", "3/5/2008 10:30:00");  // 1800
    Add("work/EMAIL/inbox/", "3/2/2008 09:00:00", "3/2/2008 09:00:45");  // any case: 45
    Add("Work/Project1/", "3/10/2008 23:59:59", "3/11/2008 00:10:00");   // on the end: in
    Add("Work/Project1/", "2/29/2008 23:59:59", "3/1/2008 00:10:00");    // a second early
    Add("Work/Project1/", "3/11/2008 00:00:00", "3/11/2008 01:00:00");   // a second late
    Add("Work/Gone/", "3/3/2008 09:00:00", "3/3/2008 10:00:00");         // no such item
    Add("Work/Email/", "3/4/2008 09:00:00", "3/4/2008 09:01:00", 2);     // wrong level
    Add("Consulting/ClientA/", "3/4/2008 12:00:00", "3/4/2008 13:00:00");
    Custom("3/1/2008 00:00:00", "3/10/2008 23:59:59");

    EXPECT_EQ(Item("Work/Project1/")->totalSeconds, 3600 + 601);
    EXPECT_EQ(Item("Work/Email/Inbox/")->totalSeconds, 1845);
    EXPECT_EQ(Item("Work/Email/")->totalSeconds, 1845);
    EXPECT_EQ(Item("Work/")->totalSeconds, 3600 + 601 + 1845);
    EXPECT_EQ(Item("Consulting/")->totalSeconds, 3600);
    EXPECT_EQ(Item("Work/Email/Outbox/")->totalSeconds, 0);
    // Times come from the last event in list order, not the latest one.
    EXPECT_EQ(Text17(Item("Work/Email/Inbox/")->start), "03/02/2008 09:00:00");
    EXPECT_EQ(Text17(Item("Work/")->start), "03/10/2008 23:59:59");
    EXPECT_EQ(Text17(Item("Work/")->end), "03/11/2008 00:10:00");
    ExpectSameAsListWalk();

    // Another range starts from zero.
    Custom("3/5/2008 00:00:00", "3/5/2008 23:59:59");
    EXPECT_EQ(Item("Work/")->totalSeconds, 1800);
    EXPECT_EQ(Item("Consulting/")->totalSeconds, 0);
    EXPECT_EQ(Item("Work/Project1/")->totalSeconds, 0);
    // An item without events in the range keeps the times it had.
    EXPECT_EQ(Text17(Item("Work/Project1/")->start), "03/10/2008 23:59:59");
}

TEST_F(RangeTotals, TheRunningIntervalSurvivesARecomputation) {
    Add("Work/Email/Inbox/", "3/2/2008 09:00:00", "3/2/2008 09:10:00");
    Add("Work/Project1/", "3/2/2008 10:00:00", "3/2/2008 10:20:00");
    CTaskItem* inbox = Item("Work/Email/Inbox/");
    model->Select(inbox, 1);  // 3 March 09:00:00
    clock.Advance(90);
    model->UpdateLive();

    model->SetRangeAndCompute(CTrackerModel::RANGE_THIS_MONTH, nullptr, nullptr);
    for (const char* path : {"Work/Email/Inbox/", "Work/Email/", "Work/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Item(path)->currentSeconds, 90);
        EXPECT_EQ(Text17(Item(path)->start), "03/03/2008 09:00:00");
    }
    EXPECT_EQ(Text17(Item("Work/")->end), "03/02/2008 10:20:00");
    EXPECT_EQ(Item("Work/")->totalSeconds, 1800);
    EXPECT_EQ(inbox->totalSeconds, 600);
    EXPECT_EQ(Text17(Item("Work/Project1/")->start), "03/02/2008 10:00:00");
}

TEST_F(RangeTotals, AgreesWithAListWalkWhileEventsComeAndGo) {
    const char* paths[] = {"Work/",
                           "Work/Project1/",
                           "Work/Email/",
                           "Work/Email/Inbox/",
                           "WORK/email/outbox/",
                           "Consulting/ClientA/",
                           "Consulting/ClientB/",
                           "STOP/",
                           "Login",
                           "Nowhere/"};
    std::mt19937 rng(7);
    // A random event of the days dayFrom .. dayFrom + days - 1 of 2008 into e (new when null).
    auto randomEvent = [&](CTaskEvent* e, int dayFrom, int days) {
        CHLXDateTime s;
        s.SetDT(20080101u, 0u);
        s.ShiftDate(dayFrom + static_cast<int>(rng() % static_cast<unsigned>(days)));
        s.ShiftTime(static_cast<int>(rng() % 86400));
        CHLXDateTime t = s;
        t.ShiftTime(static_cast<int>(rng() % 7200));
        CTxt a, b;
        s.GetTxt(a, 17);
        t.GetTxt(b, 17);
        const char* path = paths[rng() % (sizeof paths / sizeof *paths)];
        if (e)
            Fill(e, path, a, b, -2);
        else
            Add(path, a, b);
    };
    auto addRandom = [&](int n, int dayFrom, int days) {
        for (int i = 0; i < n; ++i) randomEvent(nullptr, dayFrom, days);
    };
    auto everyRange = [&](const char* when) {
        for (int index = 0; index <= CTrackerModel::RANGE_ALL_DATA; ++index) {
            SCOPED_TRACE(testing::Message() << when << ", range " << index);
            model->SetRangeAndCompute(index, nullptr, nullptr);
            ExpectSameAsListWalk();
        }
    };

    addRandom(400, 0, 70);  // 1 January to 10 March, in no order
    everyRange("first look");
    addRandom(50, 60, 3);  // appended, partly before what is there
    everyRange("after appending");
    Add("Work/Project1/", "3/3/2008 08:00:00", "3/3/2008 08:30:00");  // the usual: in order
    everyRange("after one more");

    // A reload may give other events the very addresses of the old ones.
    for (int i = 0; i < model->events.GetSize(); ++i)
        randomEvent(static_cast<CTaskEvent*>(model->events[i]), 20, 50);
    everyRange("same addresses, other events");

    // A reload: the list is replaced by other events.
    model->RemoveAllEvents();
    everyRange("emptied");
    addRandom(450, 30, 40);
    everyRange("reloaded");
}

}  // namespace
