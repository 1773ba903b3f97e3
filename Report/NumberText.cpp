#include "Report/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void AppendInt(std::string& out, long long v) {
    char buf[24];
    char* p = buf + sizeof buf;
    unsigned long long u =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) *--p = '-';
    out.append(p, static_cast<size_t>(buf + sizeof buf - p));
}

void AppendFixed2(std::string& out, double v, int width) {
    if (v >= 0 && v < 1e7) {
        // v * 100 is off the exact product by far less than 1e-6 at this size, so away from
        // a half the rounding is certain.
        const double scaled = v * 100;
        const double whole = std::floor(scaled);
        const double frac = scaled - whole;
        if (std::fabs(frac - 0.5) > 1e-6) {
            const long long hundredths = static_cast<long long>(whole) + (frac > 0.5 ? 1 : 0);
            char buf[32];
            char* p = buf + sizeof buf;
            *--p = static_cast<char>('0' + hundredths % 10);
            *--p = static_cast<char>('0' + hundredths / 10 % 10);
            *--p = '.';
            long long units = hundredths / 100;
            do {
                *--p = static_cast<char>('0' + units % 10);
                units /= 10;
            } while (units);
            const int len = static_cast<int>(buf + sizeof buf - p);
            if (width > len) out.append(static_cast<size_t>(width - len), ' ');
            out.append(p, static_cast<size_t>(len));
            return;
        }
    }
    char buf[512];
    const int n = snprintf(buf, sizeof buf, "%*.2f", width, v);
    if (n > 0)
        out.append(buf,
                   static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

void AppendPadded(std::string& out, const char* s, int width, int precision, bool left) {
    if (!s) s = "";
    size_t len = precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(precision));
    const size_t pad = width > 0 && static_cast<size_t>(width) > len ? width - len : 0;
    if (!left) out.append(pad, ' ');
    out.append(s, len);
    if (left) out.append(pad, ' ');
}
