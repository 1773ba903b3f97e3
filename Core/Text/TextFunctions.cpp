// Free text functions on plain character buffers.

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Core/Text/Txt.h"

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Moves p past the delimiter it stands on (a whole run for the blank delimiter).
const char* SkipDelimiter(const char* p, char delim) {
    // Blank delimiters come in runs, so the whole run is skipped. Any other delimiter is a single
    // character, so two adjacent ones enclose an empty field.
    if (delim == ' ') {
        while (*p == ' ') ++p;
        return p;
    }
    return p + 1;
}

// First delimiter at or after p, or the end of the text.
const char* NextDelimiter(const char* p, char delim) {
    while (*p && *p != delim) ++p;
    return p;
}

// Removes the characters for which strip() is true at both ends of s, in place.
template <class Strip>
int TrimEnds(char* s, Strip strip) {
    if (!s) return 0;
    size_t len = std::strlen(s);
    while (len > 0 && strip(s[len - 1])) --len;
    size_t lead = 0;
    while (lead < len && strip(s[lead])) ++lead;
    if (lead) std::memmove(s, s + lead, len - lead);
    s[len - lead] = 0;
    return static_cast<int>(len - lead);
}

}  // namespace

int FieldCount(const char* s, char delim) {
    if (!s) return 0;
    while (*s == ' ') ++s;
    size_t len = std::strlen(s);
    // Trailing blanks are dropped for other delimiters. For the blank delimiter they are kept,
    // because a trailing run is itself a delimiter.
    if (delim != ' ')
        while (len > 0 && s[len - 1] == ' ') --len;
    if (len == 0) return 0;
    int count = 0;
    for (size_t i = 0; i < len; ++i) {
        if (delim == 0 || s[i] != delim) continue;
        if (delim == ' ' && i > 0 && s[i - 1] == ' ') continue;  // a run counts once
        ++count;
    }
    // The last field counts unless the text ends on a delimiter. "a/b" and "a/b/" both give 2, and
    // "a  b" with ' ' gives 2. Delimiter 0 gives 1 for any non-empty text.
    if (s[len - 1] != delim) ++count;
    return count;
}

int strfld(const char* src, char delim, int from, int to, char* dst, int dstSize) {
    if (dst && dstSize >= 1) dst[0] = 0;
    if (to == 0) to = from;
    if ((from > 0 && to < from) || (from < 0 && to < from)) return -1;
    int n = FieldCount(src, delim);
    // 99 and -99 stand for the last and the first field. Other negative numbers count from the
    // end: with 3 fields, -1 becomes 3 and -3 becomes 1.
    if (from == 99) from = n;
    if (from == -99) from = -n;
    if (from == 0 || from > n || from < -n) return 0;
    if (to > n) to = n;
    if (to < -n) to = -n;
    if (from < 0) from = n + 1 + from;
    if (to < 0) to = n + 1 + to;
    if (to < from) return 0;
    // The range checks run before any scan, so an out-of-range request returns 0 with dst left
    // empty.
    if (!dst || dstSize < 1) return 0;

    const char* p = src;
    if (delim == ' ')
        while (*p == ' ') ++p;
    int k = 1;
    for (; k < from; ++k) {
        p = NextDelimiter(p, delim);
        if (!*p) return 0;
        p = SkipDelimiter(p, delim);
    }
    const char* start = p;
    // Example: "a/b/c" with '/', 2, 3 starts at "b/c", walks to the end of field 3 and copies 3
    // characters, keeping the delimiter between the fields.
    for (;; ++k) {
        p = NextDelimiter(p, delim);
        if (k >= to || !*p) break;
        p = SkipDelimiter(p, delim);
    }
    long len = p - start;
    if (len > dstSize - 1) len = dstSize - 1;
    // Drops a delimiter left at the end when dstSize cuts the copy just after one.
    if (len > 0 && delim != 0 && start[len - 1] == delim) --len;
    std::memcpy(dst, start, static_cast<size_t>(len));
    dst[len] = 0;
    return static_cast<int>(len);
}

int FieldInt(const char* s, char delim, int n) {
    if (!s) return 0;
    // A buffer as long as the whole text can hold any field, so the field is never cut.
    size_t size = std::strlen(s) + 1;
    char* field = static_cast<char*>(std::malloc(size));
    if (!field) return 0;
    int value = 0;
    if (strfld(s, delim, n, n, field, static_cast<int>(size < INT_MAX ? size : INT_MAX)) > 0) {
        long v = std::strtol(field, nullptr, 10);  // atoi, without overflow
        // strtol's long result is clamped to the int range.
        value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    std::free(field);
    return value;
}

int TrimBlanks(char* s) {
    return TrimEnds(s, [](char c) { return c == ' ' || c == '\t'; });
}

int TrimQuotes(char* s, char c) {
    return TrimEnds(s, [c](char x) {
        return x == ' ' || x == '\t' || x == '"' || x == '\'' || (x == c && c != 0);
    });
}

int StripZeros(char* s, int always) {
    if (!s) return 0;
    int len = static_cast<int>(std::strlen(s));
    char* dot = std::strchr(s, '.');
    if (!dot) return len;
    // Only a plain fraction: "1.0E+10" must not lose the zero of its exponent.
    for (const char* q = dot + 1; *q; ++q)
        if (!IsDigit(*q)) return len;
    int dotAt = static_cast<int>(dot - s);
    // With always set, trailing zeros go first and then a bare point, so "2.500" gives "2.5" and
    // "3.000" gives "3". Without it, only an all-zero fraction is removed, so "2.500" stays as it
    // is.
    if (always) {
        while (len - 1 > dotAt && s[len - 1] == '0') --len;
        if (len - 1 == dotAt) --len;
    } else {
        bool allZero = true;
        for (int i = dotAt + 1; i < len; ++i)
            if (s[i] != '0') allZero = false;
        if (allZero) len = dotAt;
    }
    s[len] = 0;
    return len;
}

int CompareNoCase(const char* a, const char* b, int mode) {
    if (!a || !b) return 3;
    for (;; ++a, ++b) {
        // At the end of either text, mode 2 accepts a ending first: "ab" against "abc" gives 0,
        // the reverse gives 2. Mode 1 needs both texts to end together, and other modes accept
        // either one ending first.
        if (!*a || !*b) {
            if (!*a && !*b) return 0;
            if (mode == 1) return 2;
            if (mode == 2) return *a ? 2 : 0;
            return 0;
        }
        if (Upper(*a) != Upper(*b)) return 1;
    }
}

int FindNoCase(const char* text, const char* sub) {
    if (!text || !sub) return -1;
    for (const char* t = text; *t; ++t) {
        const char* x = t;
        const char* y = sub;
        while (*x && *y && Upper(*x) == Upper(*y)) ++x, ++y;
        if (!*y) return static_cast<int>(t - text);
    }
    // An empty sub matches at 0, even for an empty text.
    return *sub ? -1 : 0;
}

int FindCharInSet(char c, const char* set) {
    // c 0 is rejected because strchr would find the set's terminator.
    if (!set || c == 0) return -1;
    const char* p = std::strchr(set, c);
    return p ? static_cast<int>(p - set) : -1;
}

unsigned long HexValue(const char* s) {
    if (!s) return 0;
    size_t n = 0;
    while (s[n] == ' ' || HexDigit(s[n]) >= 0) ++n;
    while (n > 0 && s[n - 1] == ' ') --n;
    unsigned long v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v * 16 + static_cast<unsigned long>(s[i] == ' ' ? 0 : HexDigit(s[i]));
    return v;
}

void ToForwardSlashes(char* s) {
    if (!s) return;
    size_t i = 0;
    for (; s[i]; ++i) {
        if (s[i] != '\\') continue;
        if (s[i + 1] == '\\') {
            ++i;  // a doubled backslash (network prefix) stays
            continue;
        }
        s[i] = '/';
    }
    while (i > 0 && s[i - 1] == '/') s[--i] = 0;
}
