// CHLXDateTime: month and weekday names, and durations in words.

#include <cstdlib>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"

namespace {

// Indexed by month - 1; GetMonthTxt checks the range before indexing.
const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};
const char* const kMonthsShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Index 0 is Sunday; the fourth name is spelled so in every stored text.
const char* const kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednsday",
                              "Thursday", "Friday", "Saturday"};
const char* const kDaysShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

// A month outside 1-12 writes '?' and the number (13 gives '?13') and returns what Format returns;
// otherwise it returns the length of the name.
int CHLXDateTime::GetMonthTxt(int month, CTxt& out, int shortForm) {
    if (month < 1 || month > 12) return out.Format("?%d", month);
    out.SetTxt(shortForm ? kMonthsShort[month - 1] : kMonths[month - 1]);
    return out.GetLength();
}

// Any day of 0 or more is taken modulo 7 with 0 as Sunday, so 9 gives Tuesday; mondayFirst shifts
// by one, so 0 reads Monday and 6 reads Sunday.
int CHLXDateTime::GetWeekDayTxt(int day, CTxt& out, int shortForm, int mondayFirst) {
    if (day < 0) return out.Format("?%d", day);
    int i = day % 7;
    if (mondayFirst) i = (i + 1) % 7;  // 0 = Monday ... 6 = Sunday
    out.SetTxt(shortForm ? kDaysShort[i] : kDays[i]);
    return out.GetLength();
}

int CHLXDateTime::GetWeekDayVal(const char* text, int mondayFirst) {
    if (!text) return -1;
    for (int i = 0; i < 7; i++) {
        if (CompareNoCase(kDaysShort[i], text, 2) != 0) continue;
        // (i + 6) % 7 undoes GetWeekDayTxt's shift: Sunday (0) becomes 6 and Monday (1) becomes 0.
        return mondayFirst ? (i + 6) % 7 : i;
    }
    return -1;
}

// The return value names the unit: 3 days, 2 hours, 1 minutes, 0 seconds. For example, 5400 s
// gives '1.50 Hrs', 90 s gives '1.50 Mins' and 120 s gives '2 Mins'. A negative span falls through
// to seconds, so -7200 gives '-7200 Secs'.
int CHLXDateTime::GetDurTxt(CTxt& out, const CHLXDateTimePlain* other) const {
    const long long d = GetDiffSecBig(other);
    if (d >= 86400) {
        out.Format("%.3f Days", d / 86400.0);
        return 3;
    }
    if (d >= 3600) {
        out.Format("%.2f Hrs", d / 3600.0);
        return 2;
    }
    if (d == 60) {
        out.SetTxt("1 Min");
        return 1;
    }
    if (d > 60) {
        out.Format(d % 60 == 0 ? "%.0f Mins" : "%.2f Mins", d / 60.0);
        return 1;
    }
    out.Format("%02lld Secs", d);
    return 0;
}

// Below a day the text is hours:minutes:seconds with return 1. For example, 3725 s gives
// '01:02:05', and any negative span reaches this branch, so -90000 gives '-25:00:00'.
int CHLXDateTime::GetDurTxtHMS(CTxt& out, const CHLXDateTimePlain* other) const {
    const long long d = GetDiffSecBig(other);
    if (d >= 86400) {
        out.Format("%.3f Days", d / 86400.0);
        return 2;
    }
    // A backward duration keeps one sign in front instead of one per field.
    const long long a = std::llabs(d);
    out.Format("%s%02lld:%02lld:%02lld", d < 0 ? "-" : "", a / 3600, a % 3600 / 60, a % 60);
    return 1;
}
