// Calendar arithmetic of CHLXDateTime: leap years, month lengths, Julian day numbers,
// weekdays, and stepping by days, months and years.

#include "Core/DateTime/HLXDateTime.h"

namespace {

constexpr int kMinYearByte = 0;    // 1900
constexpr int kMaxYearByte = 255;  // 2155

// Julian day number of a civil date (integer form of the usual float formula).
long long JulianOf(int year, int month, int day) {
    long long y = year;
    long long m = month;
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    long long a = y / 100;
    long long b = 2 - a + a / 4;  // Gregorian calendar throughout
    return (36525 * y) / 100 + (306001 * (m + 1)) / 10000 + day + 1720995 + b;
}

// Civil date from a Julian day number (days since 1970-01-01 plus 2440588).
void CivilOf(long long jdn, int& year, int& month, int& day) {
    long long z = jdn - 2440588 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

const long long kFirstJulian = JulianOf(1900, 1, 1);
const long long kLastJulian = JulianOf(2155, 12, 31);

}  // namespace

int CHLXDateTime::DayYear(int year) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

// Computed per call from constants: no shared table whose February entry is rewritten.
int CHLXDateTime::DayMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2) return DayYear(year) == 366 ? 29 : 28;
    return kDays[month - 1];
}

bool CHLXDateTime::IsDateValid() const {
    return Month >= 1 && Month <= 12 && Day >= 1 && Day <= DayMonth(GetYear(), Month);
}

int CHLXDateTime::Jan1(int year) {
    int d = 4 + year + (year + 3) / 4;
    if (year > 1800) d += (year - 1601) / 400 - (year - 1701) / 100;
    if (year > 1752) d += 3;
    return d % 7;
}

int CHLXDateTime::GetJulian() const {
    return static_cast<int>(JulianOf(GetYear(), Month, Day));
}

int CHLXDateTime::GetWeekDay(int mondayFirst) const {
    int w = static_cast<int>((JulianOf(GetYear(), Month, Day) + 1) % 7);
    if (!mondayFirst) return w;
    return w == 0 ? 6 : w - 1;
}

int CHLXDateTime::GetJulianWeek(int mondayFirst) const {
    return (GetJulian() - GetWeekDay(mondayFirst)) / 7;
}

int CHLXDateTime::GetWeekStart(int mondayFirst) const {
    int back = GetWeekDay(mondayFirst);
    if (IsDateValid()) {
        // The packed number may lie just before 1900 (the week of 1900-01-01).
        int y, m, d;
        CivilOf(GetJulian() - back, y, m, d);
        return y * 10000 + m * 100 + d;
    }
    CHLXDateTime start = *this;
    start.ShiftDate(-back);
    return start.GetDate(-2);
}

bool CHLXDateTime::SetDateFromJulian(long long jdn) {
    if (jdn < kFirstJulian || jdn > kLastJulian) return false;
    int y, m, d;
    CivilOf(jdn, y, m, d);
    Year = static_cast<unsigned char>(y - 1900);
    Month = static_cast<unsigned char>(m);
    Day = static_cast<unsigned char>(d);
    return true;
}

int CHLXDateTime::SetDTJul(int jdn) {
    SetNow();
    SetTime(0, 0, 0);
    long long diff = static_cast<long long>(jdn) - GetJulian();
    if (!SetDateFromJulian(jdn)) {
        Reset();  // outside 1900-2155: left empty
        return 0;
    }
    return static_cast<int>(diff);
}

// One day forward (dir > 0) or back; an invalid day rolls into the next month going
// forward. Never passes 1900-01-01 or 2155-12-31.
void CHLXDateTime::StepDay(int dir) {
    if (dir > 0) {
        if (Day + 1 > DayMonth(GetYear(), Month)) {
            if (Month >= 12 && Year == kMaxYearByte) return;
            Day = 1;
            Month = static_cast<unsigned char>(Month + 1);
            if (Month > 12) {
                Month = 1;
                Year = static_cast<unsigned char>(Year + 1);
            }
        } else {
            Day = static_cast<unsigned char>(Day + 1);
        }
        return;
    }
    if (Day <= 1) {
        if (Month <= 1 && Year == kMinYearByte) return;
        if (Month <= 1) {
            Month = 12;
            Year = static_cast<unsigned char>(Year - 1);
        } else {
            Month = static_cast<unsigned char>(Month - 1);
        }
        Day = static_cast<unsigned char>(DayMonth(GetYear(), Month));
    } else {
        Day = static_cast<unsigned char>(Day - 1);
    }
}

void CHLXDateTime::ShiftDate(int n) {
    // An invalid date is stepped a day at a time until it is a real one; from there a
    // Julian day jump gives the same result as stepping, in constant time.
    while (n != 0 && !IsDateValid()) {
        StepDay(n);
        n += n > 0 ? -1 : 1;
    }
    if (n == 0) return;
    long long target = static_cast<long long>(GetJulian()) + n;
    if (target < kFirstJulian) target = kFirstJulian;
    if (target > kLastJulian) target = kLastJulian;
    SetDateFromJulian(target);
}

void CHLXDateTime::ShiftMonth(int n) {
    if (n > 0) {
        // Whole months first, then an invalid day rolls forward: Jan 31 + 1 = Mar 1.
        if (Month >= 1 && Month <= 12) {
            long long idx = static_cast<long long>(Year) * 12 + (Month - 1) + n;
            if (idx > kMaxYearByte * 12 + 11) idx = kMaxYearByte * 12 + 11;
            Year = static_cast<unsigned char>(idx / 12);
            Month = static_cast<unsigned char>(idx % 12 + 1);
        } else {
            for (int i = 0; i < n && !(Year == kMaxYearByte && Month >= 12); i++) {
                Month = static_cast<unsigned char>(Month + 1);
                if (Month > 12) {
                    Month = 1;
                    Year = static_cast<unsigned char>(Year + 1);
                }
            }
        }
        for (int i = 0; i < 10 && !IsDateValid(); i++) StepDay(1);
        return;
    }
    // Backward the day is clamped after every single month: Mar 31 - 2 = Jan 28.
    for (int i = 0; i < -n; i++) {
        if (Year == kMinYearByte && Month <= 1) break;
        if (Month <= 1) {
            Month = 12;
            Year = static_cast<unsigned char>(Year - 1);
        } else {
            Month = static_cast<unsigned char>(Month - 1);
        }
        for (int k = 0; k < 10 && !IsDateValid(); k++) StepDay(-1);
    }
}

void CHLXDateTime::ShiftYear(int n) {
    int y = Year + n;
    if (y < kMinYearByte) y = kMinYearByte;
    if (y > kMaxYearByte) y = kMaxYearByte;
    Year = static_cast<unsigned char>(y);
}

void CHLXDateTime::ShiftTime(int seconds) {
    long long t = static_cast<long long>(GetTimeSec()) + seconds;
    long long days = 0;
    if (t < 0) {
        long long k = (86399 - t) / 86400;
        t += k * 86400;
        days = -k;
    }
    if (t >= 86400) {
        long long q = t / 86400;
        t -= q * 86400;
        days += q;
    }
    SetTimeSec(static_cast<int>(t));
    if (days != 0) ShiftDate(static_cast<int>(days));
}

void CHLXDateTime::RoundToNearestSec(int step, int up) {
    if (step < 1) step = 1;
    long long s = static_cast<long long>(GetTimeSec() / step) * step;
    if (up == 1) s += step;
    if (s <= 86400) {
        SetTimeSec(static_cast<int>(s));  // 86,400 is 24:00:00, the end of the day
    } else {
        SetTimeSec(0);
        ShiftTime(static_cast<int>(s));
    }
}
