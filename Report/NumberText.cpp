/*
 * Appends numbers and padded strings to a std::string exactly as the matching printf conversions
 * would. The common cases are done by hand, and the rest go through AppendPrintf, which measures
 * with snprintf and then writes into the string itself.
 */
#include "Report/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// snprintf straight into out, however long the result.
template <typename... Args>
void AppendPrintf(std::string& out, const char* fmt, Args... args) {
    // A first call with no buffer only measures; a negative result (a format error) or an empty
    // result appends nothing.
    const int n = snprintf(nullptr, 0, fmt, args...);
    if (n <= 0) return;
    const size_t at = out.size();
    // One byte more for the NUL that snprintf writes; the next resize drops it again.
    out.resize(at + static_cast<size_t>(n) + 1);
    snprintf(out.data() + at, static_cast<size_t>(n) + 1, fmt, args...);
    out.resize(at + static_cast<size_t>(n));
}

}  // namespace

void AppendInt(std::string& out, long long v) {
    char buf[24];
    char* p = buf + sizeof buf;
    // Negated as unsigned, so the most negative long long, whose signed negation overflows, still
    // gives its magnitude.
    unsigned long long u =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Digits go in backwards from the buffer's end; the do-while writes "0" for zero.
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
        // Example: 2.678 gives scaled 267.8, whole 267 and frac 0.8, hence 268 hundredths and
        // "2.68". A frac within 1e-6 of 0.5 goes to snprintf, like negatives, NaN and values from
        // 1e7 up.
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
    AppendPrintf(out, "%*.2f", width, v);
}

void AppendNumberForm(std::string& out, const char* form, double v) {
    const std::string fmt = std::string("%") + form + "f";
    AppendPrintf(out, fmt.c_str(), v);
}

void AppendPadded(std::string& out, const char* s, int width, int precision, bool left) {
    if (!s) s = "";
    // Example: "abcdef" with precision 3 keeps "abc"; width 5 then adds two blanks, before it or
    // after it as left says.
    size_t len = precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(precision));
    const size_t pad = width > 0 && static_cast<size_t>(width) > len ? width - len : 0;
    if (!left) out.append(pad, ' ');
    out.append(s, len);
    if (left) out.append(pad, ' ');
}
