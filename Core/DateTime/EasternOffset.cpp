// Reads a compiled tz database zone file (TZif, versions 1-4) and finds the UTC offset at
// an instant: from its transition table, and past the last transition from the POSIX TZ
// rule in the file's footer ("EST5EDT,M3.2.0,M11.1.0").

#include "Core/DateTime/EasternOffset.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Core/DateTime/Clock.h"

namespace {

// GetEasternOffset falls back to this offset when the zone cannot be read; it is -5 * 3600.
constexpr int kEasternStandard = -18000;

// ParseZone fills this. times and types have the same length, and each types entry indexes into
// utoff.
struct Zone {
    std::vector<int64_t> times;  // transition instants, ascending
    std::vector<uint8_t> types;  // local time type after each transition
    std::vector<int32_t> utoff;  // UTC offset of each local time type
    std::string footer;          // POSIX TZ rule for instants after the last transition
};

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int64_t Be64(const unsigned char* p) {
    return static_cast<int64_t>((uint64_t{Be32(p)} << 32) | Be32(p + 4));
}

struct Header {
    uint32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
    // These are the bytes of one data block after its 44-byte header, in order: times, their type
    // indexes, six-byte type records, abbreviation characters, leap records, then the two
    // indicator arrays. For 4-byte times with timecnt 10, typecnt 2, charcnt 8 and no others: 40 +
    // 10 + 12 + 8 = 70.
    size_t DataSize(size_t timeSize) const {
        return timecnt * timeSize + timecnt + typecnt * 6 + charcnt + leapcnt * (timeSize + 4) +
               isstdcnt + isutcnt;
    }
};

bool ReadHeader(const std::string& data, size_t pos, Header& h, char& version) {
    // The header holds the magic, a version byte at offset 4, then six big-endian counts at
    // offsets 20-40, in the order of Header's fields.
    if (data.size() < pos + 44 || data.compare(pos, 4, "TZif") != 0) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + pos;
    version = static_cast<char>(p[4]);
    h = {Be32(p + 20), Be32(p + 24), Be32(p + 28), Be32(p + 32), Be32(p + 36), Be32(p + 40)};
    // Counts far beyond any real zone mean a damaged file (and would overflow sizes).
    return h.timecnt < 100000 && h.typecnt >= 1 && h.typecnt <= 256 && h.charcnt < 100000 &&
           h.leapcnt < 100000 && h.isstdcnt <= h.typecnt && h.isutcnt <= h.typecnt;
}

bool ParseZone(const std::string& data, Zone& z) {
    Header h;
    char version;
    if (!ReadHeader(data, 0, h, version)) return false;
    size_t pos = 44;
    size_t timeSize = 4;
    if (version >= '2') {
        // Skip the 32-bit block; the 64-bit one after it covers every instant.
        pos += h.DataSize(4);
        if (!ReadHeader(data, pos, h, version)) return false;
        pos += 44;
        timeSize = 8;
    }
    // The whole block is checked to be present before any read, which keeps the loops below inside
    // data.
    if (data.size() < pos + h.DataSize(timeSize)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + pos;
    for (uint32_t i = 0; i < h.timecnt; i++, p += timeSize)
        z.times.push_back(timeSize == 8 ? Be64(p) : static_cast<int32_t>(Be32(p)));
    for (uint32_t i = 0; i < h.timecnt; i++, p++) {
        // A type index at or past typecnt would later read outside utoff.
        if (*p >= h.typecnt) return false;
        z.types.push_back(*p);
    }
    for (uint32_t i = 0; i < h.typecnt; i++, p += 6)
        z.utoff.push_back(static_cast<int32_t>(Be32(p)));
    if (!std::is_sorted(z.times.begin(), z.times.end())) return false;
    if (timeSize == 8) {
        size_t footerPos = pos + h.DataSize(8);
        // The footer is the text between two newlines right after the 64-bit block; without the
        // closing newline it stays empty.
        if (footerPos < data.size() && data[footerPos] == '\n') {
            size_t end = data.find('\n', footerPos + 1);
            if (end != std::string::npos)
                z.footer = data.substr(footerPos + 1, end - footerPos - 1);
        }
    }
    return true;
}

// --- POSIX TZ rule ---------------------------------------------------------------------

struct RuleDate {
    char kind = 0;  // 'J' (1-365, no Feb 29), 'D' (0-365), 'M' (month.week.weekday)
    int a = 0, b = 0, c = 0;
    // 7200 is 02:00, the POSIX default when a date has no /time.
    long long time = 7200;  // local seconds after midnight
};

struct PosixRule {
    // Stored east positive, the opposite of the sign in the POSIX string.
    int stdOff = 0;  // UTC offsets (east positive)
    int dstOff = 0;
    bool hasDst = false;
    RuleDate start, end;
};

// Moves s past a name: a quoted name needs a non-empty <...>, and an unquoted name needs at least
// three letters.
bool ParseName(const char*& s) {
    if (*s == '<') {
        const char* close = std::strchr(s, '>');
        if (!close || close == s + 1) return false;
        s = close + 1;
        return true;
    }
    const char* begin = s;
    while ((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')) s++;
    return s - begin >= 3;
}

bool ParseNumber(const char*& s, long long& n) {
    if (*s < '0' || *s > '9') return false;
    // Once n reaches 100000, further digits are left unread for the caller's next check.
    n = 0;
    while (*s >= '0' && *s <= '9' && n < 100000) n = n * 10 + (*s++ - '0');
    return true;
}

// [+|-]hh[:mm[:ss]] in seconds.
bool ParseHms(const char*& s, long long& secs) {
    int sign = 1;
    if (*s == '+' || *s == '-') sign = *s++ == '-' ? -1 : 1;
    long long h, m = 0, sec = 0;
    if (!ParseNumber(s, h)) return false;
    if (*s == ':' && (++s, !ParseNumber(s, m))) return false;
    if (*s == ':' && (++s, !ParseNumber(s, sec))) return false;
    secs = sign * (h * 3600 + m * 60 + sec);
    return true;
}

bool ParseRuleDate(const char*& s, RuleDate& r) {
    long long a = 0, b = 0, c = 0;
    if (*s == 'M') {
        s++;
        if (!ParseNumber(s, a) || *s++ != '.' || !ParseNumber(s, b) || *s++ != '.' ||
            !ParseNumber(s, c))
            return false;
        if (a < 1 || a > 12 || b < 1 || b > 5 || c > 6) return false;
        r.kind = 'M';
    } else if (*s == 'J') {
        s++;
        if (!ParseNumber(s, a) || a < 1 || a > 365) return false;
        r.kind = 'J';
    } else {
        if (!ParseNumber(s, a) || a > 365) return false;
        r.kind = 'D';
    }
    r.a = static_cast<int>(a);
    r.b = static_cast<int>(b);
    r.c = static_cast<int>(c);
    if (*s == '/') {
        s++;
        if (!ParseHms(s, r.time)) return false;
    }
    return true;
}

bool ParsePosix(const std::string& text, PosixRule& r) {
    const char* s = text.c_str();
    long long off;
    if (!ParseName(s) || !ParseHms(s, off)) return false;
    // POSIX offsets count west as positive, so "EST5" reads 18000 and stores -18000.
    r.stdOff = static_cast<int>(-off);
    if (*s == '\0') return true;
    if (!ParseName(s)) return false;
    r.hasDst = true;
    // Without an explicit daylight offset, daylight time is one hour ahead of standard: -18000 +
    // 3600 = -14400.
    r.dstOff = r.stdOff + 3600;
    if (*s != ',' && *s != '\0') {
        if (!ParseHms(s, off)) return false;
        r.dstOff = static_cast<int>(-off);
    }
    // A zone file's rule always names its dates; without them daylight time is not used.
    if (*s != ',') {
        r.hasDst = false;
        return *s == '\0';
    }
    s++;
    if (!ParseRuleDate(s, r.start) || *s++ != ',' || !ParseRuleDate(s, r.end)) return false;
    return *s == '\0';
}

// Gives the days since 1970-01-01, counting years from March so that Feb 29 falls last. For
// 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
long long DaysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

long long FloorDiv(long long a, long long b) {
    // Rounds toward negative infinity: FloorDiv(-1, 86400) is -1 where -1 / 86400 is 0, so
    // negative seconds land on the previous day.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool IsLeap(long long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days since the epoch of the rule's day in year y.
long long RuleDay(long long y, const RuleDate& r) {
    long long jan1 = DaysFromCivil(y, 1, 1);
    // J days skip Feb 29, so in a leap year J60 and later move on by one day; J60 is then Mar 1.
    if (r.kind == 'J') return jan1 + r.a - 1 + (IsLeap(y) && r.a >= 60 ? 1 : 0);
    if (r.kind == 'D') return jan1 + r.a;
    long long first = DaysFromCivil(y, r.a, 1);
    long long next = r.a == 12 ? DaysFromCivil(y + 1, 1, 1) : DaysFromCivil(y, r.a + 1, 1);
    long long wd = ((first + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    // For M3.2.0 in 2024, Mar 1 is a Friday (5), so the first Sunday is Mar 3 and the second is
    // Mar 10.
    long long day = first + (r.c - wd + 7) % 7 + (r.b - 1) * 7;
    while (day >= next) day -= 7;  // week 5 means the last such weekday
    return day;
}

int PosixOffset(const PosixRule& r, int64_t at) {
    if (!r.hasDst) return r.stdOff;
    // The year is taken from the local standard day. An mp of 10 or more is January or February,
    // which belong to the next year.
    long long localDays = FloorDiv(at + r.stdOff, 86400);
    // Year of the local standard time.
    long long z = localDays + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long y = yoe + era * 400 + (mp >= 10 ? 1 : 0);

    // start is given in local standard time and end in local daylight time, so each subtracts its
    // own offset. For 2024 M3.2.0 with stdOff -18000: Mar 10 + 7200 + 18000 gives 07:00 UTC.
    long long start = RuleDay(y, r.start) * 86400 + r.start.time - r.stdOff;
    long long end = RuleDay(y, r.end) * 86400 + r.end.time - r.dstOff;
    // When start falls after end within the year, daylight time spans the year's end and covers
    // everything outside [end, start).
    bool dst = start < end ? (at >= start && at < end) : !(at >= end && at < start);
    return dst ? r.dstOff : r.stdOff;
}

bool PlainZoneName(const char* zone) {
    // Rejects null, empty and absolute names and any "..", so the path stays below the zone
    // directory.
    if (!zone || !*zone || zone[0] == '/') return false;
    std::string z = zone;
    return z.find("..") == std::string::npos;
}

}  // namespace

int GetZoneOffset(const char* zone, time_t at, int* offset) {
    if (!PlainZoneName(zone)) return -2;
    const char* dir = std::getenv("TZDIR");
    std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + zone;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    std::string data;
    char buf[4096];
    // The last read fails on a short chunk, but gcount still counts its bytes, so they are
    // appended.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, static_cast<size_t>(in.gcount()));
        if (data.size() > (1u << 20)) return -2;  // no zone file is this large
    }
    Zone z;
    if (!ParseZone(data, z)) return -2;

    int64_t t = static_cast<int64_t>(at);
    int result;
    // The footer rule covers instants at or after the last transition, and all instants when there
    // are no transitions.
    if (!z.footer.empty() && (z.times.empty() || t >= z.times.back())) {
        PosixRule rule;
        if (!ParsePosix(z.footer, rule)) return -2;
        result = PosixOffset(rule, t);
    } else if (z.times.empty() || t < z.times.front()) {
        // Before the first transition, or with neither a table nor a footer, type 0 applies;
        // ReadHeader requires at least one type.
        result = z.utoff[0];
    } else {
        // upper_bound finds the first transition after t; the one before it is the last at or
        // before t, and t >= front keeps i from going below zero.
        size_t i = static_cast<size_t>(std::upper_bound(z.times.begin(), z.times.end(), t) -
                                       z.times.begin()) -
                   1;
        result = z.utoff[z.types[i]];
    }
    if (offset) *offset = result;
    return 0;
}

int GetEasternOffset(time_t at) {
    int offset;
    if (GetZoneOffset("America/New_York", at, &offset) != 0) return kEasternStandard;
    return offset;
}

int GetEasternOffset() {
    return GetEasternOffset(CClock::Now().sec);
}
