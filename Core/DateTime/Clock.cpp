/*
 * Holds one process-wide fixed moment, in milliseconds, in an atomic that every static method
 * shares. While that moment is negative, Now reads the system clock instead. SetFixed, Advance and
 * UseSystem write it, and NowLocal and IsFixed read through it.
 */
#include "Core/DateTime/Clock.h"

#include <atomic>
#include <chrono>

namespace {
// Fixed moment in milliseconds since the epoch; -1 means "use the system clock".
std::atomic<long long> g_fixedMs{-1};
}  // namespace

CClock::Instant CClock::Now() {
    long long ms = g_fixedMs.load();
    if (ms < 0) {
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
    }
    return Instant{static_cast<time_t>(ms / 1000), static_cast<int>(ms % 1000)};
}

void CClock::NowLocal(struct tm& out, int* ms) {
    Instant now = Now();
    localtime_r(&now.sec, &out);
    if (ms) *ms = now.ms;
}

void CClock::SetFixed(time_t sec, int ms) {
    g_fixedMs = static_cast<long long>(sec) * 1000 + ms;
}

void CClock::Advance(int seconds, int ms) {
    Instant now = Now();
    // Advancing while on the system clock also fixes the clock at the moved moment.
    SetFixed(now.sec + seconds, 0);
    g_fixedMs += now.ms + ms;
}

void CClock::UseSystem() {
    g_fixedMs = -1;
}

bool CClock::IsFixed() {
    return g_fixedMs.load() >= 0;
}
