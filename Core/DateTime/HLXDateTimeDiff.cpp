// Differences between two CHLXDateTime values: calendar seconds and days (every day is
// 86,400 s), span seconds and days through the C library's local time (sees daylight
// saving), and months.

#include <climits>
#include <ctime>

#include "Core/DateTime/HLXDateTime.h"

namespace {

// The other value as a full one; now when null (or, when asked, when empty).
CHLXDateTime OtherOrNow(const CHLXDateTimePlain* other, bool emptyIsNow) {
    CHLXDateTime v;
    if (other) v.Copy(other);
    if (!other || (emptyIsNow && v.IsEmpty())) v.SetNow();
    return v;
}

time_t ToLocalTimeT(const CHLXDateTime& v) {
    struct tm t = {};
    t.tm_year = v.Year;
    t.tm_mon = v.Month - 1;
    t.tm_mday = v.Day;
    t.tm_hour = v.Hour;
    t.tm_min = v.Minute;
    t.tm_sec = v.Second;
    t.tm_isdst = -1;  // let the library decide daylight saving
    return mktime(&t);
}

}  // namespace

long long CHLXDateTime::GetDiffSecBig(const CHLXDateTimePlain* other) const {
    CHLXDateTime o = OtherOrNow(other, true);
    if (Compare(&o, 6) == 0) return 0;
    return (static_cast<long long>(o.GetJulian()) - GetJulian()) * 86400 - GetTimeSec() +
           o.GetTimeSec();
}

int CHLXDateTime::GetDiffSec(const CHLXDateTimePlain* other) const {
    // More than 68 years does not fit 32 bits: saturate rather than wrap the sign.
    long long s = GetDiffSecBig(other);
    if (s > INT_MAX) return INT_MAX;
    if (s < INT_MIN) return INT_MIN;
    return static_cast<int>(s);
}

double CHLXDateTime::GetDiffDays(const CHLXDateTimePlain* other) const {
    return static_cast<double>(GetDiffSecBig(other)) / 86400.0;
}

int CHLXDateTime::GetDiffSecSpan(const CHLXDateTimePlain* other) const {
    CHLXDateTime o = OtherOrNow(other, true);
    long long s = static_cast<long long>(ToLocalTimeT(o)) - ToLocalTimeT(*this);
    if (s > INT_MAX) return INT_MAX;
    if (s < INT_MIN) return INT_MIN;
    return static_cast<int>(s);
}

double CHLXDateTime::GetDiffDaysSpan(const CHLXDateTimePlain* other) {
    // An empty or impossible date counts as 1900-01-01 (and this value keeps the repair);
    // only the date is looked at, so an end of day at 24:00:00 keeps its date.
    if (!IsDateValid()) {
        Year = 0;
        Month = Day = 1;
    }
    CHLXDateTime o = OtherOrNow(other, false);
    if (o.Year == 0 && o.Month == 0 && o.Day == 0) o.Month = o.Day = 1;
    double s = static_cast<double>(ToLocalTimeT(o)) - static_cast<double>(ToLocalTimeT(*this));
    return s / 86400.0;
}

double CHLXDateTime::GetDiffMonth(const CHLXDateTimePlain* other) const {
    CHLXDateTime r = OtherOrNow(other, false);
    int c = Compare(&r, 3);
    if (c == 0) return 0;
    // Each ShiftMonth moves r unless it is held at the end of the representable range.
    auto step = [&r](int dir) {
        CHLXDateTime before = r;
        r.ShiftMonth(dir);
        return r.Compare(&before, 6) != 0;
    };
    int n;
    if (c > 0) {
        n = 1;
        bool moved = step(1);
        while (moved && Compare(&r, 3) > 0) {
            n += 1;
            moved = step(1);
        }
        if (Compare(&r, 3) == 0) return n;
        if (Compare(&r, 3) > 0) return n;  // r stopped at 2155-12: whole months only
        step(-1);
        n -= 1;
        int len = DayMonth(r.GetYear(), r.Month);
        double d = GetDiffDays(&r);
        if (d == 0 || len == 0) return n;
        return n - d / len;
    }
    n = -1;
    bool moved = step(-1);
    while (moved && Compare(&r, 3) < 0) {
        n -= 1;
        moved = step(-1);
    }
    if (Compare(&r, 3) == 0) return n;
    if (Compare(&r, 3) < 0) return n;  // r stopped at 1900-01
    int len = DayMonth(r.GetYear(), r.Month);
    step(1);
    n += 1;
    double d = GetDiffDays(&r);
    if (d == 0 || len == 0) return n;
    return n - d / len;
}
