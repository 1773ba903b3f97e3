// RunInParts: every part runs once, part 0 on the calling thread (callers keep there what needs
// a lock they hold), and the call returns only when all have ended.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Core/Runtime/Parts.h"

TEST(Parts, EveryPartRunsOnceAndPartZeroOnTheCaller) {
    for (const size_t parts : {size_t{0}, size_t{1}, size_t{2}, size_t{7}}) {
        std::vector<std::atomic<int>> runs(parts);
        std::thread::id zero;
        RunInParts(parts, [&](size_t k) {
            if (k == 0) zero = std::this_thread::get_id();
            std::this_thread::yield();
            ++runs[k];
        });
        for (size_t k = 0; k < parts; ++k) EXPECT_EQ(runs[k].load(), 1) << parts << " " << k;
        if (parts > 0) {
            EXPECT_EQ(zero, std::this_thread::get_id());
        }
    }
}
