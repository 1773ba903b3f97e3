/*
 * Starts a thread for each part above 0, runs part 0 and then any part whose thread failed to
 * start on the caller, and joins every started thread before returning.
 */
#include "Core/Runtime/Parts.h"

#include <system_error>
#include <thread>
#include <vector>

void RunInParts(size_t parts, const std::function<void(size_t)>& work) {
    std::vector<std::thread> threads;
    std::vector<size_t> left;
    for (size_t k = 1; k < parts; ++k) {
        try {
            threads.emplace_back(work, k);
        } catch (const std::system_error&) {
            left.push_back(k);
        }
    }
    if (parts > 0) work(0);
    for (const size_t k : left) work(k);
    for (std::thread& t : threads) t.join();
}
