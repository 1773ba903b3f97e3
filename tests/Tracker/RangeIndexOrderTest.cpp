// Item totals from a loaded history that is in time order but for some events - a Logout
// carries its session's start, and a few lines come from much earlier - must agree with a
// plain walk of the event list, on the index built by one thread and on that built by many.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Text/Txt.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

class RangeIndexOrder : public TrackerTest, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        TrackerTest::SetUp();
    }

    // n events a minute apart from 1 January 2008; after every 40th a Logout dated three
    // hours back; every 997th event dated 20 days back.
    void WriteHistory(int n) {
        const char* paths[] = {"Work/", "Work/Project1/", "Work/Email/Inbox/",
                               "Consulting/ClientA/"};
        std::string text =
            "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
            "ItemPath\r\n";
        char line[256];
        auto stamp = [](long long t, char* out, size_t size) {
            CHLXDateTime d;
            d.SetDT(20080101u, 0u);
            d.ShiftDate(static_cast<int>(t / 86400));
            d.ShiftTime(static_cast<int>(t % 86400));
            std::snprintf(out, size, "%d/%d/%04d %02d:%02d:%02d", d.Month, d.Day, d.GetYear(),
                          d.Hour, d.Minute, d.Second);
        };
        for (int i = 0; i < n; ++i) {
            long long t = 3600LL + 60LL * i;
            if (i % 997 == 500) t -= 20 * 86400LL;
            // Paths of no item, a few hundred of them.
            const std::string gone = "Gone" + std::to_string(i % 300) + "/";
            const char* path = i % 5 == 4 ? gone.c_str() : paths[i % 5];
            int level = -1;
            for (const char* p = path; *p; ++p) level += *p == '/';
            const int duration = 30 + i % 1800;
            char from[32], to[32];
            stamp(t, from, sizeof from);
            stamp(t + duration, to, sizeof to);
            std::snprintf(line, sizeof line, "user1,Work,X,%s,%s,0,%d,%d,T,,%s\r\n", from, to,
                          duration, level + 1, path);
            text += line;
            if (i % 40 == 39) {
                stamp(t - 3 * 3600, from, sizeof from);
                std::snprintf(line, sizeof line, "user1,,Logout,%s,%s,0,0,0,SYSTEM,,Logout\r\n",
                              from, to);
                text += line;
            }
        }
        WriteFileText(home.File("tasks.csv"), text);
    }

    void ExpectSameAsListWalk() {
        std::map<const CTaskItem*, long long> expected;
        for (int i = 0; i < model->events.GetSize(); ++i) {
            const CTaskEvent* e = static_cast<const CTaskEvent*>(model->events[i]);
            if (model->rangeStart.IsFilled() && e->start.Compare(&model->rangeStart) < 0) continue;
            if (model->rangeEnd.IsFilled() && e->start.Compare(&model->rangeEnd) > 0) continue;
            for (CTaskItem* item = model->FindItemForEvent(e); item; item = item->parent)
                expected[item] += e->durationSeconds;
        }
        for (int id = 1; id <= model->tree.GetNumNode(); ++id) {
            const CTaskItem* item = model->ItemOfNode(static_cast<unsigned long>(id));
            if (!item) continue;
            CTxt path;
            item->GetItemPath(path);
            EXPECT_EQ(item->totalSeconds, static_cast<int>(expected[item]))
                << static_cast<const char*>(path);
        }
    }
};

TEST_P(RangeIndexOrder, TotalsAgreeWithAListWalk) {
    const int n = GetParam();
    WriteHistory(n);
    CTxt error;
    ASSERT_EQ(model->LoadEvents(error), n + n / 40 + 1) << error;
    ASSERT_EQ(model->events.GetSize(), n + n / 40);
    // Ranges whose bounds cut through the early events and the Logouts.
    const long long span = 60LL * n;
    for (long long from : {0LL, span / 3, span / 2}) {
        CHLXDateTime s, e;
        s.SetDT(20080101u, 0u);
        s.ShiftTime(static_cast<int>(from));
        e = s;
        e.ShiftTime(static_cast<int>(span / 4));
        SCOPED_TRACE(testing::Message() << "from +" << from << " s");
        model->SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &s, &e);
        ExpectSameAsListWalk();
    }
    model->SetRangeAndCompute(CTrackerModel::RANGE_ALL_DATA, nullptr, nullptr);
    ExpectSameAsListWalk();
    EXPECT_GT(Item("Work/")->totalSeconds, 0);
}

// Below and above the size from which threads build the index.
INSTANTIATE_TEST_SUITE_P(Sizes, RangeIndexOrder, testing::Values(3000, 240000));

}  // namespace
