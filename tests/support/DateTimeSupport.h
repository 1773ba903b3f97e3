#pragma once
// Date-time helpers shared by the tests: build a value from its parts, show it readably.

#include <cstdio>
#include <string>

#include "Core/DateTime/HLXDateTime.h"

inline CHLXDateTime MakeDT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    CHLXDateTime v;
    v.Year = static_cast<unsigned char>(y - 1900);
    v.Month = static_cast<unsigned char>(mo);
    v.Day = static_cast<unsigned char>(d);
    v.SetTime(static_cast<unsigned char>(h), static_cast<unsigned char>(mi),
              static_cast<unsigned char>(s));
    return v;
}

// "yyyy-mm-dd hh:mm:ss" of the raw fields, for readable failures.
inline std::string DTStr(const CHLXDateTimePlain& v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", v.Year + 1900, v.Month, v.Day,
                  v.Hour, v.Minute, v.Second);
    return buf;
}
