// CHLXDateTime: the numbered text forms and the current date and time as text.

#include <cstdio>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"

namespace {

// Writes the numbered form into buf; its length, or -1 for an unknown number. Every field is
// one byte, so 64 characters hold any form.
int FormatInto(const CHLXDateTime& v, int format, char (&buf)[64]) {
    const int yyyy = v.GetYear(), yy = v.Year % 100;
    const int mm = v.Month, dd = v.Day, hh = v.Hour, mi = v.Minute, ss = v.Second;
    // 12-hour rule: hours below 12 as they are with AM, 12 as it is with PM, 13 on less 12.
    const int h12 = hh > 12 ? hh - 12 : hh;
    const char* ampm = hh < 12 ? "AM" : "PM";
    const size_t n = sizeof buf;
    int len = -1;
    switch (format) {
        case 0:
            len = snprintf(buf, n, "%04d%02d%02d %02d:%02d:%02d", yyyy, mm, dd, hh, mi, ss);
            break;
        case 1:
            len = snprintf(buf, n, "%04d%02d%02d", yyyy, mm, dd);
            break;
        case 2:
            len = snprintf(buf, n, "%02d:%02d:%02d", hh, mi, ss);
            break;
        case 3:
            len = snprintf(buf, n, "%d/%d/%02d %02d:%02d:%02d", mm, dd, yy, hh, mi, ss);
            break;
        case 4:
            len = snprintf(buf, n, "%d/%d/%02d", mm, dd, yy);
            break;
        case 5:
            len = snprintf(buf, n, "%02d:%02d", hh, mi);
            break;
        case 6:
            len = snprintf(buf, n, "%d/%d/%04d", mm, dd, yyyy);
            break;
        case 7:
            len = snprintf(buf, n, "%02d:%02d:%02d%s", h12, mi, ss, ampm);
            break;
        case 8:
            len = snprintf(buf, n, "%02d:%02d%s", h12, mi, ampm);
            break;
        case 9:
            len = snprintf(buf, n, "%d/%d/%04d %02d:%02d:%02d", mm, dd, yyyy, hh, mi, ss);
            break;
        case 10:
            len = snprintf(buf, n, "%04d%02d%02d_%02d%02d%02d", yyyy, mm, dd, hh, mi, ss);
            break;
        case 11:
            len = snprintf(buf, n, "%02d%02d%02d", hh, mi, ss);
            break;
        case 12:
            len = snprintf(buf, n, "%02d/%02d/%04d", mm, dd, yyyy);
            break;
        case 13:
            len = snprintf(buf, n, "%02d/%02d/%04d %02d:%02d", mm, dd, yyyy, hh, mi);
            break;
        case 14:
            len = snprintf(buf, n, "%02d/%02d", mm, dd);
            break;
        case 15:
            len = snprintf(buf, n, "%02d/%02d/%04d %02d:%02d%s", mm, dd, yyyy, h12, mi, ampm);
            break;
        case 16:
            len = snprintf(buf, n, "%02d/%02d/%04d %02d:%02d:%02d%s", mm, dd, yyyy, h12, mi, ss,
                           ampm);
            break;
        case 17:
            len = snprintf(buf, n, "%02d/%02d/%04d %02d:%02d:%02d", mm, dd, yyyy, hh, mi, ss);
            break;
        case 18:
            len = snprintf(buf, n, "%d/%d/%04d,%02d:%02d:%02d", mm, dd, yyyy, hh, mi, ss);
            break;
        default:
            break;
    }
    return len;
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
    return now.GetTxt(out, 12);
}

int CHLXDateTime::GetCurrDate(CString& out) {
    CHLXDateTime now;
    now.SetNow();
    return now.GetStr(out, 12);
}

int CHLXDateTime::GetCurrDateTimeCTxt(CTxt& out) {
    CHLXDateTime now;
    now.SetNow();
    return now.GetTxt(out, 9);
}

int CHLXDateTime::GetCurrDateTime(CString& out) {
    CHLXDateTime now;
    now.SetNow();
    return now.GetStr(out, 9);
}
