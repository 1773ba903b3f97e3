/*
 * Holds the fault plan in atomics and counts each FaultPoint call against it.
 */
#include "Core/Runtime/FaultInject.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_nth{0};
std::atomic<int> g_err{0};
std::atomic<int> g_once{0};
std::atomic<int> g_calls{0};

}  // namespace

void SetFaultPlan(int nth, int err, int once) {
    g_err = err;
    g_once = once;
    g_calls = 0;
    g_nth = nth;
}

int GetFaultCalls() {
    return g_calls.load();
}

int FaultPoint() {
    const int call = g_calls.fetch_add(1, std::memory_order_relaxed) + 1;
    const int nth = g_nth.load(std::memory_order_relaxed);
    // Example: nth 3 with once 0 passes calls 1 and 2 and fails call 3 and every later call; with
    // once set, only call 3 fails.
    if (nth <= 0 || call < nth || (g_once && call != nth)) return 0;
    const int err = g_err.load();
    if (err == 0) kill(getpid(), SIGKILL);
    errno = err;
    return -1;
}
