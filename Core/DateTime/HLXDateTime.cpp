// CHLXDateTime: state, comparison, packed numbers and the setters that take them.

#include "Core/DateTime/HLXDateTime.h"

#include <cmath>

#include "Core/Runtime/Log.h"

namespace {

int CompareFields(const CHLXDateTimePlain& a, const CHLXDateTimePlain& b, int depth) {
    // The bytes are compared year first, which is chronological order. Depth 3 compares the date
    // only; any depth outside 1-5 compares all six.
    const unsigned char fa[6] = {a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second};
    const unsigned char fb[6] = {b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second};
    int n = depth >= 1 && depth <= 5 ? depth : 6;
    for (int i = 0; i < n; i++) {
        if (fa[i] < fb[i]) return -1;
        if (fa[i] > fb[i]) return 1;
    }
    return 0;
}

}  // namespace

int CHLXDateTimePlain::Compare(const CHLXDateTimePlain* other, int depth) const {
    if (!other) return 99;
    return CompareFields(*this, *other, depth);
}

int CHLXDateTime::Compare(const CHLXDateTimePlain* other, int depth) const {
    if (other) return CompareFields(*this, *other, depth);
    CHLXDateTime now;
    now.SetNow();
    return CompareFields(*this, now, depth);
}

// Returns the finest field that differs, checking the day first: 3 for day, 2 for month, 1 for
// year, 0 for the same date. For example, 2024-03-05 against 2023-03-05 gives 1.
int CHLXDateTime::SameDate(const CHLXDateTimePlain* other) const {
    CHLXDateTime now;
    if (!other) {
        now.SetNow();
        other = &now;
    }
    if (Day != other->Day) return 3;
    if (Month != other->Month) return 2;
    if (Year != other->Year) return 1;
    return 0;
}

void CHLXDateTime::Reset() {
    Year = Month = Day = Hour = Minute = Second = 0;
}

int CHLXDateTime::IsEmpty() const {
    return (Year | Month | Day | Hour | Minute | Second) == 0 ? 1 : 0;
}

int CHLXDateTime::IsValid() const {
    return IsDateValid() && Hour <= 23 && Minute <= 59 && Second <= 59 ? 1 : 0;
}

// Only the number's range is tested, not the month or day inside it.
int CHLXDateTime::IsDate(unsigned n) {
    return n >= 19000101u && n < 29991232u ? 1 : 0;
}

int CHLXDateTime::IsTime(unsigned n) {
    return n < 240001u ? 1 : 0;
}

void CHLXDateTime::Copy(const CHLXDateTimePlain* other) {
    if (other) *static_cast<CHLXDateTimePlain*>(this) = *other;
}

// Clamps each field instead of rolling over: 2023-02-30 becomes 2023-02-28, because the month is
// fixed before its length is read.
int CHLXDateTime::FixDate() {
    if (IsEmpty()) {
        Month = Day = 1;  // 1900-01-01 00:00:00
        return 0;
    }
    if (Month == 0) Month = 1;
    if (Month > 12) Month = 12;
    int len = DayMonth(GetYear(), Month);
    if (Day == 0) Day = 1;
    if (Day > len) Day = static_cast<unsigned char>(len);
    // Hour 24 is kept; any hour above it turns the whole time into 23:59:59 before minute and
    // second are checked.
    if (Hour > 24) SetTime(23, 59, 59);
    if (Minute > 59) Minute = 59;
    if (Second > 59) Second = 59;
    return 0;
}

int CHLXDateTime::SetDT(const SYSTEMTIME* st) {
    // 1900-2155 is what the Year byte holds. An invalid date still leaves its fields written.
    if (!st || st->wYear < 1900 || st->wYear > 2155) return -1;
    Year = static_cast<unsigned char>(st->wYear - 1900);
    Month = static_cast<unsigned char>(st->wMonth);
    Day = static_cast<unsigned char>(st->wDay);
    Hour = static_cast<unsigned char>(st->wHour);
    Minute = static_cast<unsigned char>(st->wMinute);
    Second = static_cast<unsigned char>(st->wSecond);
    return IsValid() ? 0 : -1;
}

int CHLXDateTime::SetDT(unsigned date, unsigned time) {
    // The time is stored before the date is checked, so a bad date returns -1 with the new time
    // and the old date. A bad time changes nothing.
    if (!IsTime(time)) {
        LOGTRACE("DateTime", 0, "Invalid Time: %d", static_cast<int>(time));
        return -2;
    }
    Hour = static_cast<unsigned char>(time / 10000);
    Minute = static_cast<unsigned char>(time % 10000 / 100);
    Second = static_cast<unsigned char>(time % 100);
    // Years past 2155 pass the range test but do not fit the Year byte.
    if (!IsDate(date) || date / 10000 > 2155) {
        LOGTRACE("DateTime", 0, "Invalid Date: %d", static_cast<int>(date));
        return -1;
    }
    Year = static_cast<unsigned char>(date / 10000 - 1900);
    Month = static_cast<unsigned char>(date % 10000 / 100);
    Day = static_cast<unsigned char>(date % 100);
    return 0;
}

int CHLXDateTime::SetDTFloat(double d) {
    Reset();
    // Days since 1899-12-30; anything outside the representable years stays empty.
    if (!std::isfinite(d) || d < 0 || d > 1e6) return -1;
    double days = std::trunc(d);
    // Adding 2415019 turns days since 1899-12-30 into a Julian day number, so 2.5 gives 1900-01-01
    // 12:00:00. The values 0 and 1 fall before 1900 and return -1.
    SetDTJul(static_cast<int>(days) + 2415019);
    if (IsEmpty()) return -1;
    // Adding 0.5 rounds to the nearest second; a fraction of 0.9999999 gives 86400.
    int secs = static_cast<int>(std::trunc((d - days) * 86400 + 0.5));
    // A fraction that rounds up to a whole day is midnight of the next day.
    ShiftTime(secs);
    return IsValid() ? 0 : -1;
}

int CHLXDateTime::SetTimeSec(int s) {
    Hour = static_cast<unsigned char>(s / 3600);
    Minute = static_cast<unsigned char>(s % 3600 / 60);
    Second = static_cast<unsigned char>(s % 60);
    return 0;
}

int CHLXDateTime::SetTime(unsigned char h, unsigned char m, unsigned char s) {
    Hour = h;
    Minute = m;
    Second = s;
    return 0;
}

int CHLXDateTime::SetTimeHMS(int hhmmss) {
    int hh = hhmmss / 10000;
    int mm = hhmmss % 10000 / 100;
    int ss = hhmmss % 100;
    // The fields are stored even when an error follows: 243000 stores 24:30:00 and returns -4.
    SetTime(static_cast<unsigned char>(hh), static_cast<unsigned char>(mm),
            static_cast<unsigned char>(ss));
    if (hh > 24) return -1;
    if (mm > 59) return -2;
    if (hh == 24 && (mm != 0 || ss != 0)) return -4;
    return 0;
}

int CHLXDateTime::GetDate(int mode) const {
    // Mode 1 gives the short form, so 2024-03-05 is 1240305. Other non-negative modes give
    // 20240305, and both give 0 when invalid. Negative modes skip the validity check.
    int shortForm = Year * 10000 + Month * 100 + Day;
    int full = (Year + 1900) * 10000 + Month * 100 + Day;
    if (mode == 1) return IsValid() ? shortForm : 0;
    if (mode >= 0) return IsValid() ? full : 0;
    return mode == -1 ? shortForm : full;
}

int CHLXDateTime::GetTimeShift(int delta) const {
    long long t = static_cast<long long>(GetTimeSec()) + delta;
    // Wraps the result into one day. 00:00:00 - 3600 gives 230000, and 23:00:00 + 7200 gives 89999
    // % 86400 + 1 = 3600, which is 010000.
    if (t < 0) t = (t % 86400 + 86400) % 86400;
    if (t > 86400) t = (t - 1) % 86400 + 1;  // exactly one whole day stays 24:00:00
    int s = static_cast<int>(t);
    return s / 3600 * 10000 + s % 3600 / 60 * 100 + s % 60;
}

void CHLXDateTime::GetSYSTEMTIME(SYSTEMTIME* st) const {
    if (!st) return;
    st->wYear = static_cast<uint16_t>(GetYear());
    st->wMonth = Month;
    st->wDay = Day;
    st->wHour = Hour;
    st->wMinute = Minute;
    st->wSecond = Second;
    st->wDayOfWeek = static_cast<uint16_t>(GetWeekDay(0));
    st->wMilliseconds = 0;
}

double CHLXDateTime::GetDateFloat() const {
    // This is not a day count: a month counts as 31 and a year as 1000, so larger values are
    // later, but differences are not days.
    return Year * 1000.0 + Month * 31.0 + Day + GetTimeSec() / 86400.0;
}

long long CHLXDateTime::GetIntervalIdx(int seconds, int offset) const {
    if (seconds < 1) seconds = 1;  // a zero width would divide by zero
    // Uses a two-digit year: 2024-03-05 10:00:00 with 300-second steps gives 240305 * 10000 +
    // 36000 / 300 = 2403050120.
    long long yymmdd = (Year + 1900) % 100 * 10000 + Month * 100 + Day;
    return yymmdd * 10000 + (static_cast<long long>(GetTimeSec()) + offset) / seconds;
}

int CHLXDateTime::GetDateMDY(int y, int m, int d) {
    // Years 0-69 become 2000-2069 and 70-99 become 1970-1999. The codes 1-3 lie below any valid
    // result, and the day is not checked against the month.
    if (y < 70) y += 2000;
    if (y < 100) y += 1900;
    if (y < 1900 || y > 2999) return 1;
    if (m < 1 || m > 12) return 2;
    if (d < 1 || d > 31) return 3;
    return y * 10000 + m * 100 + d;
}

int CHLXDateTime::GetTimeHMS(int h, int m, int s) {
    if (h < 0 || h > 23) return 4;
    if (m < 0 || m > 59) return 5;
    if (s < 0 || s > 59) return 6;
    return h * 10000 + m * 100 + s;
}
