#pragma once
// Instants of exported and imported intervals. The history keeps local wall-clock times; other
// trackers keep UTC or an offset, so intervals cross this boundary as seconds since the epoch.

#include <string>
#include <string_view>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"

// Seconds since the epoch of a local wall-clock time (the zone's rules decide a time that
// daylight saving repeats); -1 for an empty or invalid value.
long long LocalToEpoch(const CHLXDateTime& t);
// The local wall-clock time of an instant; false outside the years the history can hold.
bool EpochToLocal(long long epoch, CHLXDateTime& out);
// "2008-03-03T09:00:00+01:00": local time with its offset from UTC.
std::string IsoLocalText(long long epoch);
// "20080303T080000Z": the iCalendar form in UTC.
std::string UtcBasicText(long long epoch);
// Reads "2008-03-03T09:00:00+01:00", "...Z", "...+0100", "2008-03-03 09:00:00" (local),
// "20080303T080000Z" and "20080303T090000" (local); fractions of a second are dropped.
// false for anything else.
bool ParseTimeText(std::string_view text, long long& epoch);

// A stretch of an interval in local wall-clock times that keeps its real length.
struct CLocalPiece {
    CHLXDateTime start, end;
    long long startEpoch = 0;
    int seconds = 0;
};
// The interval [start, end) cut where the zone's offset changes (daylight saving), each piece
// in the wall-clock times of its own offset, so the pieces' lengths as the history computes them
// add up to the real length. Empty when an end lies outside the years the history holds.
std::vector<CLocalPiece> LocalPieces(long long start, long long end);
