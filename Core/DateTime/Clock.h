#pragma once
// CClock: the one source of "now" for the whole system. Tests fix it to a moment and
// advance it; everything else (date-time values, the log, the live timer) asks it.

#include <ctime>

class CClock {
  public:
    struct Instant {
        time_t sec;  // seconds since the epoch (UTC)
        int ms;      // milliseconds 0-999
    };

    static Instant Now();
    static time_t NowUnix() { return Now().sec; }
    // Local broken-down time of Now() (C library local-time conversion, honours TZ).
    static void NowLocal(struct tm& out, int* ms = nullptr);

    // Test seam: fix the clock at a moment, move it, return to the system clock.
    static void SetFixed(time_t sec, int ms = 0);
    static void Advance(int seconds, int ms = 0);
    static void UseSystem();
    static bool IsFixed();
};
