#pragma once
// Internet time for CHLXDateTime (SetNowTimeEST, SetNowTimeGov, SetNowNavy, SetNowURL, SyncGMT):
// the settings the operations read, their results, and the seams tests replace.
//
// Settings, section "INTERNET": the four page addresses (empty by default; an empty one fails
// with a message naming the setting) and the bound on fetches of one call.

#include <ctime>

inline constexpr char kInternetSection[] = "INTERNET";
inline constexpr char kInternetUtcPage[] = "TimeUTCPage";              // SetNowTimeEST
inline constexpr char kInternetEasternPage[] = "TimeEasternPage";      // SetNowTimeGov
inline constexpr char kInternetUniversalPage[] = "TimeUniversalPage";  // SetNowNavy
inline constexpr char kInternetDatePage[] = "DatePage";                // SetNowURL
inline constexpr char kInternetFetchMax[] = "TimeFetchMax";            // fetches per call, >= 1
enum { INTERNET_FETCH_MAX_DEFAULT = 10 };

// Results of the time-page operations.
enum {
    INET_TIME_NO_CLIENT = -1,  // "SyncTime: Internet open error!"
    INET_TIME_URL_OPEN = -2,   // "SyncTime: URL open error!", or no address set
    INET_TIME_URL_READ = -3,   // "SyncTime: URL reading error!"
    INET_TIME_NOT_FOUND = -4,  // no time line within the bound of fetches
    INET_TIME_NO_TICK = -5,    // wait 1: the page's time did not change within the bound
    INET_TIME_BAD_VALUE = -6,  // the "UNIVERSAL" line holds no valid date and time
};

// Sets the system clock: 0, or -1 with errno set (clock_settime(CLOCK_REALTIME) by default).
using ClockSetterFn = int (*)(const struct timespec* t);
// Sleeps for a number of milliseconds (std::this_thread::sleep_for by default).
using SleepMsFn = void (*)(int ms);
// Tests never touch the machine's clock: they install their own setter (null: the default).
void SetClockSetterForTest(ClockSetterFn fn);
void SetSleepForTest(SleepMsFn fn);
