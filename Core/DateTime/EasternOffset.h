#pragma once
// The US Eastern time offset, read from the tz database's America/New_York zone file
// without touching the process's TZ (setenv/tzset would change every thread's local time).

#include <ctime>

// UTC offset in seconds of a tz database zone ("America/New_York") at an instant, read
// from the zone file under $TZDIR or /usr/share/zoneinfo. 0 on success; -1 when the file
// cannot be read, -2 when it is not a zone file or the name is not a plain zone name.
int GetZoneOffset(const char* zone, time_t at, int* offset);

// Eastern offset at an instant: -18000 in standard time, -14400 in daylight time;
// -18000 when the zone file cannot be read.
int GetEasternOffset(time_t at);
// The same at CClock's now.
int GetEasternOffset();
