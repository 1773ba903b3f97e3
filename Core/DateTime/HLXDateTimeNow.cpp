// CHLXDateTime setters that read the clock or convert between UTC and local time.
// "Now" always comes from CClock so that tests can fix it.

#include <ctime>

#include "Core/DateTime/Clock.h"
#include "Core/DateTime/EasternOffset.h"
#include "Core/DateTime/HLXDateTime.h"

namespace {

// -1 (value unchanged) when the year does not fit the Year byte.
int SetFromTm(CHLXDateTime& v, const struct tm& t) {
    if (t.tm_year < 0 || t.tm_year > 255) return -1;
    v.Year = static_cast<unsigned char>(t.tm_year);
    v.Month = static_cast<unsigned char>(t.tm_mon + 1);
    v.Day = static_cast<unsigned char>(t.tm_mday);
    // A leap second (60) would make the value invalid; hold it at 59.
    v.SetTime(static_cast<unsigned char>(t.tm_hour), static_cast<unsigned char>(t.tm_min),
              static_cast<unsigned char>(t.tm_sec > 59 ? 59 : t.tm_sec));
    return 0;
}

int SetFromUtc(CHLXDateTime& v, time_t t) {
    struct tm b;
    if (!gmtime_r(&t, &b)) return -1;
    return SetFromTm(v, b);
}

}  // namespace

int CHLXDateTime::SetNow() {
    struct tm t;
    CClock::NowLocal(t);
    return SetFromTm(*this, t);
}

int CHLXDateTime::SetNowGMT() {
    return SetFromUtc(*this, CClock::Now().sec);
}

int CHLXDateTime::SetNowEST() {
    time_t now = CClock::Now().sec;
    return SetFromUtc(*this, now + GetEasternOffset(now));
}

int CHLXDateTime::SetDTUnix(long t) {
    time_t tt = static_cast<time_t>(t);
    struct tm b;
    if (!localtime_r(&tt, &b)) return -1;
    return SetFromTm(*this, b);
}

int CHLXDateTime::AdjToLocal() {
    // The local zone's offset at this very instant (not today's), daylight saving included.
    struct tm u = {};
    u.tm_year = Year;
    u.tm_mon = Month - 1;
    u.tm_mday = Day;
    u.tm_hour = Hour;
    u.tm_min = Minute;
    u.tm_sec = Second;
    time_t t = timegm(&u);
    struct tm local;
    if (!localtime_r(&t, &local)) return 0;
    ShiftTime(static_cast<int>(local.tm_gmtoff));
    return 0;
}
