// SyncGMT: sets the computer's clock from a universal-time value, close to the start of a
// second, through one replaceable clock setter.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "Core/DateTime/Clock.h"
#include "Core/DateTime/HLXDateTime.h"
#include "Core/DateTime/InternetTime.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"

namespace {

// The default clock setter. It returns 0, or -1 with errno set, and SyncGMT reads errno right
// after calling it.
int SetSystemClock(const struct timespec* t) {
    return clock_settime(CLOCK_REALTIME, t);
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// These are the setter and sleeper that SyncGMT calls. SetClockSetterForTest and SetSleepForTest
// replace them, and a null argument puts these defaults back.
ClockSetterFn g_setClock = SetSystemClock;
SleepMsFn g_sleep = SleepMs;

// Writes the failure text into text and traces it. It always returns -1, so callers can return its
// result directly.
int Failed(CTxt& text, int error) {
    char buf[256];
    const char* message = strerror_r(error, buf, sizeof buf);
    text.Format("SetLocalTime failed (Error %d=%s)", error, message);
    LOGTRACE("DateTime", 0, "%s", static_cast<const char*>(text));
    return -1;
}

}  // namespace

void SetClockSetterForTest(ClockSetterFn fn) {
    g_setClock = fn ? fn : SetSystemClock;
}

void SetSleepForTest(SleepMsFn fn) {
    g_sleep = fn ? fn : SleepMs;
}

int CHLXDateTime::SyncGMT(CTxt& text, float* adjusted) {
    // Cleared first, so every failure path reports no adjustment.
    if (adjusted) *adjusted = 0;
    // An empty or broken value would set the clock to a nonsense time.
    if (!IsValid()) return Failed(text, EINVAL);

    // local is used only for the message and for the difference from the present clock. The
    // instant that gets set comes from the universal fields further down.
    CHLXDateTime local = *this;
    local.AdjToLocal();
    CHLXDateTime now;
    now.SetNow();
    int diff = now.GetDiffSec(&local);

    // When more than 100 ms of the current second have passed, it waits for the next second to
    // start, so the whole-second target is set close to a second boundary. At 350 ms, for example,
    // it sleeps 650 ms and reads the clock again.
    CClock::Instant before = CClock::Now();
    if (before.ms > 100) {
        g_sleep(1000 - before.ms);
        before = CClock::Now();
    }

    // The instant itself comes from the universal value: no ambiguous local hour.
    struct tm u = {};
    u.tm_year = Year;
    u.tm_mon = Month - 1;
    u.tm_mday = Day;
    u.tm_hour = Hour;
    u.tm_min = Minute;
    u.tm_sec = Second;
    // timegm reads the fields as universal time. With nanoseconds at 0, the clock lands exactly on
    // the whole second.
    struct timespec target = {timegm(&u), 0};
    // Cleared so that a setter failing without setting errno reports EPERM rather than a stale
    // code.
    errno = 0;
    if (g_setClock(&target) != 0) return Failed(text, errno ? errno : EPERM);

    CClock::Instant after = CClock::Now();
    // The milliseconds between the two readings, across the jump. Before 12:00:00.020 and after
    // 12:00:05.030 give 5 × 1000 − 20 + 30 = 5010, reported as 5.010 Sec.
    long long ms = static_cast<long long>(after.sec - before.sec) * 1000 - before.ms + after.ms;
    if (adjusted) *adjusted = static_cast<float>(ms / 1000.0);
    struct tm b;
    // The "From" part of the message shows the clock before it was set, in local time.
    localtime_r(&before.sec, &b);
    text.Format(
        "Adjusted %6.3f Sec to %d/%d/%d %02d:%02d:%02d.%03d (From %d/%d/%d %02d:%02d:%02d.%03d) "
        "DiffNow=%d",
        ms / 1000.0, local.Month, local.Day, local.GetYear(), local.Hour, local.Minute,
        local.Second, 0, b.tm_mon + 1, b.tm_mday, b.tm_year + 1900, b.tm_hour, b.tm_min, b.tm_sec,
        before.ms, diff);
    LOGTRACE("DateTime", 1, "%s", static_cast<const char*>(text));
    return 0;
}
