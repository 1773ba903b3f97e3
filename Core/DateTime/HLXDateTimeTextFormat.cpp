// CHLXDateTime: the numbered text forms and the current date and time as text.

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"

namespace {

// The numbered forms as layouts: Y yyyy, y yy, M month, m month in two digits, D day, d day in
// two digits, H hour, h hour by the 12-hour rule, i minute, s second, p "AM" or "PM"; any other
// character stands for itself. Hours, minutes and seconds always take two digits.
const char* const kLayouts[] = {
    "Ymd H:i:s",     // 0
    "Ymd",           // 1
    "H:i:s",         // 2
    "M/D/y H:i:s",   // 3
    "M/D/y",         // 4
    "H:i",           // 5
    "M/D/Y",         // 6
    "h:i:sp",        // 7
    "h:ip",          // 8
    "M/D/Y H:i:s",   // 9
    "Ymd_His",       // 10
    "His",           // 11
    "m/d/Y",         // 12
    "m/d/Y H:i",     // 13
    "m/d",           // 14
    "m/d/Y h:ip",    // 15
    "m/d/Y h:i:sp",  // 16
    "m/d/Y H:i:s",   // 17
    "M/D/Y,H:i:s",   // 18
};

// Appends v (not negative) with at least width digits, as printf's "%0*d" does.
char* Put(char* p, int v, int width) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int k = n; k < width; ++k) *p++ = '0';
    while (n > 0) *p++ = digits[--n];
    return p;
}

// Writes the numbered form into buf; its length, or -1 for an unknown number. Every field is
// one byte, so 64 characters hold any form. Written by hand: the event history writes one
// stamp per line.
int FormatInto(const CHLXDateTime& v, int format, char (&buf)[64]) {
    if (format < 0 || format >= static_cast<int>(sizeof kLayouts / sizeof kLayouts[0])) return -1;
    // 12-hour rule: an hour below 12 as it is with AM, 12 as it is with PM, 13 on less 12.
    const int h12 = v.Hour > 12 ? v.Hour - 12 : v.Hour;
    char* p = buf;
    for (const char* c = kLayouts[format]; *c; ++c) {
        switch (*c) {
            case 'Y':
                p = Put(p, v.GetYear(), 4);
                break;
            case 'y':
                p = Put(p, v.Year % 100, 2);
                break;
            case 'M':
                p = Put(p, v.Month, 1);
                break;
            case 'm':
                p = Put(p, v.Month, 2);
                break;
            case 'D':
                p = Put(p, v.Day, 1);
                break;
            case 'd':
                p = Put(p, v.Day, 2);
                break;
            case 'H':
                p = Put(p, v.Hour, 2);
                break;
            case 'h':
                p = Put(p, h12, 2);
                break;
            case 'i':
                p = Put(p, v.Minute, 2);
                break;
            case 's':
                p = Put(p, v.Second, 2);
                break;
            case 'p':
                *p++ = v.Hour < 12 ? 'A' : 'P';
                *p++ = 'M';
                break;
            default:
                *p++ = *c;
                break;
        }
    }
    *p = 0;
    return static_cast<int>(p - buf);
}

}  // namespace

int CHLXDateTime::GetStr(CString& out, int format) const {
    char buf[64];
    int len = FormatInto(*this, format, buf);
    if (len < 0) return -1;
    out = buf;
    return len;
}

int CHLXDateTime::GetTxt(CTxt& out, int format) const {
    char buf[64];
    int len = FormatInto(*this, format, buf);
    if (len < 0) {
        out.MakeEmpty();
        return -1;
    }
    out.SetTxt(buf);
    return len;
}

int CHLXDateTime::GetCurrDateCTxt(CTxt& out) {
    CHLXDateTime now;
    now.SetNow();
    return now.GetTxt(out, DTF_MM_DD_YYYY);
}

int CHLXDateTime::GetCurrDate(CString& out) {
    CHLXDateTime now;
    now.SetNow();
    return now.GetStr(out, DTF_MM_DD_YYYY);
}

int CHLXDateTime::GetCurrDateTimeCTxt(CTxt& out) {
    CHLXDateTime now;
    now.SetNow();
    return now.GetTxt(out, DTF_MDY_TIME);
}

int CHLXDateTime::GetCurrDateTime(CString& out) {
    CHLXDateTime now;
    now.SetNow();
    return now.GetStr(out, DTF_MDY_TIME);
}
