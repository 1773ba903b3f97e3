// CHLXDateTime: reading dates and times from text (US order, month names, keywords, 12-hour
// times, decimal hours). Every reader works on a bounded view of the text and never copies it
// into a fixed buffer, so any length or byte content is safe.

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Log.h"

namespace {

using Sv = std::string_view;

// The setters look at no more than this many characters.
constexpr size_t kMaxSetterText = 1000;
// The first blank-separated field of SetDT is cut to this many characters.
constexpr size_t kMaxFirstField = 99;

const char* const kMonthsShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

Sv Trim(Sv s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

Sv View(const char* text, size_t limit = SIZE_MAX) {
    return text ? Sv(text, strnlen(text, limit)) : Sv();
}

// The leading decimal number (blanks and one sign allowed in front), held at the int range.
// digits (when given) receives how many digits were read.
int LeadingNumber(Sv s, int* digits = nullptr) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long long v = 0;
    int n = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++n)
        if (v <= INT_MAX) v = v * 10 + (s[i] - '0');
    if (digits) *digits = n;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int>(neg ? -v : v);
}

// Number of delim-separated fields: leading blanks are skipped, trailing blanks and a
// trailing empty field are not counted ('a/b/' has 2, '' has 0).
int CountFields(Sv s, char delim) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    if (s.empty()) return 0;
    int count = 0;
    for (char c : s)
        if (c == delim) ++count;
    if (s.back() != delim) ++count;
    return count;
}

Sv BlankField(Sv s, int n);

// Field n (1-based) split at delim, trimmed; empty when there is no such field. A blank
// delimiter splits at runs of blanks and tabs.
Sv Field(Sv s, char delim, int n) {
    if (n < 1) return Sv();
    if (delim == ' ') return BlankField(s, n);
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    for (int k = 1; k < n; ++k) {
        size_t at = s.find(delim);
        if (at == Sv::npos) return Sv();
        s.remove_prefix(at + 1);
    }
    size_t at = s.find(delim);
    return Trim(at == Sv::npos ? s : s.substr(0, at));
}

// Field n of a text split at runs of blanks and tabs; empty when there is no such field.
Sv BlankField(Sv s, int n) {
    for (int k = 1;; ++k) {
        while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
        if (s.empty()) return Sv();
        size_t end = 0;
        while (end < s.size() && !IsBlank(s[end])) ++end;
        if (k == n) return s.substr(0, end);
        s.remove_prefix(end);
    }
}

bool EqualNoCase(Sv a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return i == a.size() && !b[i];
}

bool EndsWithPM(Sv s) {
    return s.size() >= 2 && Upper(s[s.size() - 2]) == 'P' && Upper(s.back()) == 'M';
}

// The month (1-12) whose short name and the text start alike (either a prefix of the other,
// any case); 0 when none does or the text is empty.
int ShortMonth(Sv s) {
    if (s.empty()) return 0;
    for (int m = 0; m < 12; ++m) {
        const char* name = kMonthsShort[m];
        size_t i = 0;
        while (i < s.size() && name[i] && Upper(s[i]) == Upper(name[i])) ++i;
        if (i == s.size() || !name[i]) return m + 1;
    }
    return 0;
}

// A month field: its number when it starts with a digit, else the short name it matches.
int MonthField(Sv s) {
    return !s.empty() && IsDigit(s.front()) ? LeadingNumber(s) : ShortMonth(s);
}

int CurrentYear() {
    CHLXDateTime now;
    now.SetNow();
    return now.GetYear();
}

// Two-digit years: below 70 are 20xx, below 100 19xx. -1 for a year outside 1900-2999.
int FullYear(int y) {
    if (y < 0) return -1;
    if (y < 70) y += 2000;
    if (y < 100) y += 1900;
    return y >= 1900 && y <= 2999 ? y : -1;
}

// 12 hours later for a PM text, except that 12 PM stays noon.
int AddPM(int hhmmss) {
    int h = hhmmss / 10000 + 12;
    if (h >= 24) h -= 12;
    return h * 10000 + hhmmss % 10000;
}

int ParseDate(Sv s) {
    int digits = 0;
    const int n = LeadingNumber(s, &digits);
    if (n >= 19000000 && n < 29991232) return n;  // already yyyymmdd
    const int fields = CountFields(s, '/');
    if (fields != 1) {
        const int y = FullYear(fields >= 3 ? LeadingNumber(Field(s, '/', 3)) : CurrentYear());
        if (y < 0) return -1;
        const int m = LeadingNumber(Field(s, '/', 1));
        if (m < 1 || m > 12) return -2;
        const int d = LeadingNumber(Field(s, '/', 2));
        if (d < 1 || d > CHLXDateTime::DayMonth(y, m)) return -3;
        return y * 10000 + m * 100 + d;
    }
    Sv t = Trim(s);
    if (!t.empty() && IsDigit(t.front()) && n >= 0) {  // yymmdd
        const int y = FullYear(n / 10000);
        if (y < 0) return -1;
        return y * 10000 + n % 10000;
    }
    return -1;
}

int ParseTime(Sv s) {
    if (CountFields(s, ':') >= 2) {
        const int h = LeadingNumber(Field(s, ':', 1));
        if (h < 0 || h > 23) return -1;
        const int m = LeadingNumber(Field(s, ':', 2));
        if (m < 0 || m > 59) return -2;
        const int sec = LeadingNumber(Field(s, ':', 3));
        if (sec < 0 || sec > 59) return -3;
        return h * 10000 + m * 100 + sec;
    }
    int n = LeadingNumber(s);
    if (n < 0) return -1;
    if (n < 24) n *= 100;    // an hour
    if (n < 2400) n *= 100;  // hhmm
    // A packed number is checked like the fields of a colon time; 24:00:00 ends a day.
    const int h = n / 10000, m = n % 10000 / 100, sec = n % 100;
    if (h > 24 || (h == 24 && n != 240000)) return -1;
    if (m > 59) return -2;
    if (sec > 59) return -3;
    return n;
}

// Decimal hours ('1.5', '.25'); -4 when the text is not one.
int ParseDecimalHours(Sv s) {
    s = Trim(s);
    size_t i = 0;
    long long h = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        if (h < 100) h = h * 10 + (s[i] - '0');
    if (i >= s.size() || s[i] != '.' || i + 1 >= s.size() || !IsDigit(s[i + 1])) return -4;
    // The fraction as an exact integer ratio, so that trunc(fraction * 3600) is exact.
    long long num = 0, den = 1;
    for (++i; i < s.size() && IsDigit(s[i]); ++i) {
        if (den >= 1000000000LL) continue;
        num = num * 10 + (s[i] - '0');
        den *= 10;
    }
    if (h > 23) return -1;
    const long long sec = num * 3600 / den;
    return static_cast<int>(h * 10000 + sec / 60 * 100 + sec % 60);
}

enum Keyword { kNone, kNow, kToday, kNowEST, kTodayEST };

Keyword FindKeyword(Sv s) {
    if (EqualNoCase(s, "Now")) return kNow;
    if (EqualNoCase(s, "Today")) return kToday;
    if (EqualNoCase(s, "NowEST")) return kNowEST;
    if (EqualNoCase(s, "TodayEST") || EqualNoCase(s, "LIVE")) return kTodayEST;
    return kNone;
}

}  // namespace

int ParseDateTxt(const char* text) {
    return text ? ParseDate(View(text)) : -1;
}

int ParseTimeTxt(const char* text) {
    return text ? ParseTime(View(text)) : -1;
}

int CHLXDateTime::GetTimeAlpha(const char* text) {
    if (!text) return -1;
    Sv s = View(text);
    if (CountFields(s, ':') < 2) {
        const int t = ParseDecimalHours(s);
        if (t != -4) return t;
    }
    return ParseTime(s);
}

int CHLXDateTime::GetDateAlpha(const char* text, int yPos, int mPos, int dPos, char delim) {
    if (!text) return 1;
    Sv s = View(text);
    const int n = LeadingNumber(s);
    if (n > 0 && IsDate(static_cast<unsigned>(n))) return n;

    // The rebuilt forms below are always year/month/day (or /month/day), read as such
    // whatever positions the caller gave for the original text.
    char rebuilt[40] = "";  // three ints of at most 11 characters and two slashes
    if (mPos == 2 && CountFields(s, '-') >= 3) {  // '12-Mar-2005'
        const int day = LeadingNumber(Field(s, '-', 1));
        const int month = MonthField(Field(s, '-', 2));
        const int year = LeadingNumber(Field(s, '-', 3));
        snprintf(rebuilt, sizeof rebuilt, "%d/%d/%d", year, month, day);
    } else if (yPos == -1) {  // 'Mar 12' without a year
        const int month = ShortMonth(BlankField(s, 1));
        if (month == 0) return 2;
        snprintf(rebuilt, sizeof rebuilt, "/%d/%d", month, LeadingNumber(BlankField(s, 2)));
    }
    if (rebuilt[0]) {
        s = rebuilt;
        yPos = 1;
        mPos = 2;
        dPos = 3;
        delim = '/';
    }

    Sv yf = Field(s, delim, yPos);
    const int y = FullYear(yf.empty() ? CurrentYear() : LeadingNumber(yf));
    if (y < 0) return 1;
    const int m = MonthField(Field(s, delim, mPos));
    if (m < 1 || m > 12) return 2;
    const int d = LeadingNumber(Field(s, delim, dPos));
    if (d < 1 || d > DayMonth(y, m)) return 3;
    return y * 10000 + m * 100 + d;
}

int CHLXDateTime::SetDT(const char* text) {
    Sv s = Trim(View(text, kMaxSetterText));
    if (s.empty()) {
        Reset();
        return 0;
    }
    switch (FindKeyword(s)) {
        case kNow:
            SetNow();
            return 0;
        case kToday:
            SetNow();
            SetTime(0, 0, 0);
            return 0;
        case kNowEST:
            SetNowEST();
            return 0;
        case kTodayEST:
            SetNowEST();
            SetTime(0, 0, 0);
            return 0;
        case kNone:
            break;
    }
    Sv f1 = BlankField(s, 1).substr(0, kMaxFirstField);
    // A first number of 0 is no date ("x", "0", "000000"): the value stays as it was. A time
    // such as "0:30" is read as one.
    const bool timeOnly = CountFields(f1, ':') >= 2;
    if (LeadingNumber(f1) == 0 && !timeOnly) return 0;
    // A 12-hour time written after the date ('3/12/2005 2:30 PM', format 15 and 16).
    const bool pm = EndsWithPM(s);

    if (timeOnly) {  // a time only: stored, the date is reported bad
        int t = ParseTime(f1);
        if (t < 0) return -2;
        if (pm) t = AddPM(t);
        return SetDT(0u, static_cast<unsigned>(t));
    }
    const int d = ParseDate(f1);
    if (d < 0) return -1;
    Sv f2 = BlankField(s, 2);
    int t = f2.empty() ? 0 : ParseTime(f2);
    if (t < 0) return -2;
    if (pm && !f2.empty()) t = AddPM(t);
    return SetDT(static_cast<unsigned>(d), static_cast<unsigned>(t));
}

int CHLXDateTime::SetDTCheck(const char* text) {
    const int r = SetDT(text);
    if (r != 0) return r;
    return IsValid() ? 0 : -1;
}

int CHLXDateTime::SetDate(const char* text) {
    const int d = ParseDate(Trim(View(text, kMaxSetterText)));
    if (d < 0) return -1;
    return SetDT(static_cast<unsigned>(d), 0u);
}

int CHLXDateTime::SetTime(const char* text) {
    Sv s = Trim(View(text, kMaxSetterText));
    if (s.empty()) return SetTime(0, 0, 0);
    int t;
    switch (FindKeyword(s)) {
        case kNow:
        case kToday: {
            CHLXDateTime now;
            now.SetNow();
            t = now.GetTime();
            break;
        }
        case kNowEST:
        case kTodayEST: {
            CHLXDateTime now;
            now.SetNowEST();
            t = now.GetTime();
            break;
        }
        default:
            t = ParseTime(s);
            break;
    }
    if (t < 0 || !IsTime(static_cast<unsigned>(t))) {
        LOGTRACE("DateTime", 0, "Invalid Time: %d", t);
        return -2;
    }
    if (EndsWithPM(s)) t = AddPM(t);
    SetTime(static_cast<unsigned char>(t / 10000), static_cast<unsigned char>(t % 10000 / 100),
            static_cast<unsigned char>(t % 100));
    return 0;
}

int CHLXDateTime::SetDTJul(const char* text) {
    return SetDTJul(LeadingNumber(View(text)));
}

int CHLXDateTime::SetDTDash(const char* text, int order) {
    Sv s = View(text);
    const int a = LeadingNumber(Field(s, '-', 1));
    const int m = LeadingNumber(Field(s, '-', 2));
    const int c = LeadingNumber(Field(s, '-', 3));
    int y = order == 1 ? a : c;
    const int d = order == 1 ? c : a;
    // A full year is stored less 1900, a short one as it is ('05' is 1905).
    if (y >= 1900) y -= 1900;
    // Fields that do not fit their byte would wrap into another date: refused.
    if (y < 0 || y > 255 || m < 0 || m > 255 || d < 0 || d > 255) return 0;
    Year = static_cast<unsigned char>(y);
    Month = static_cast<unsigned char>(m);
    Day = static_cast<unsigned char>(d);
    return IsValid();
}
