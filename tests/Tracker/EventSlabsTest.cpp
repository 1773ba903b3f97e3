// Events cut from per-thread slabs: events made by threads that have ended stay whole, and no
// two live events share memory, also once events were deleted on other threads.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "Tracker/TaskEvent.h"

namespace {

TEST(EventSlabs, EventsOutliveTheirThreadsAndNeverOverlap) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 12000;  // a few slabs each, the last one part-filled
    std::vector<std::vector<CTaskEvent*>> made(kThreads);
    auto make = [&](int t) {
        for (int i = 0; i < kPerThread; ++i) {
            CTaskEvent* e = new CTaskEvent;
            e->durationSeconds = t * kPerThread + i;
            e->level = t;
            made[static_cast<size_t>(t)].push_back(e);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(make, t);
    for (std::thread& th : threads) th.join();

    std::set<const void*> live;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i) {
            const CTaskEvent* e = made[static_cast<size_t>(t)][static_cast<size_t>(i)];
            ASSERT_EQ(e->durationSeconds, t * kPerThread + i);
            ASSERT_EQ(e->level, t);
            ASSERT_TRUE(live.insert(e).second);
        }

    // Half of them deleted on another thread: new events never take a live event's room.
    std::thread eraser([&] {
        for (int t = 0; t < kThreads; t += 2) {
            for (CTaskEvent* e : made[static_cast<size_t>(t)]) delete e;
            made[static_cast<size_t>(t)].clear();
        }
    });
    eraser.join();
    live.clear();
    for (int t = 1; t < kThreads; t += 2)
        for (const CTaskEvent* e : made[static_cast<size_t>(t)]) live.insert(e);
    std::vector<CTaskEvent*> fresh;
    for (int i = 0; i < 2 * kPerThread; ++i) {
        CTaskEvent* e = new CTaskEvent;
        e->durationSeconds = -i;
        ASSERT_TRUE(live.insert(e).second);
        fresh.push_back(e);
    }
    for (int t = 1; t < kThreads; t += 2)
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(made[static_cast<size_t>(t)][static_cast<size_t>(i)]->durationSeconds,
                      t * kPerThread + i);
    for (int i = 0; i < 2 * kPerThread; ++i)
        ASSERT_EQ(fresh[static_cast<size_t>(i)]->durationSeconds, -i);
    for (CTaskEvent* e : fresh) delete e;
    for (auto& list : made)
        for (CTaskEvent* e : list) delete e;
}

}  // namespace
