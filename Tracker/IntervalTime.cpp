// Local wall-clock times and instants, through the C library's zone rules (TZ honoured).

#include "Tracker/IntervalTime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Reads n digits at text[at]; -1 when they are not all digits.
int Digits(std::string_view text, size_t at, int n) {
    // Text too short for n digits also yields -1; Digits("2008", 0, 4) gives 2008.
    if (at + static_cast<size_t>(n) > text.size()) return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[at + static_cast<size_t>(i)];
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

long long FromFields(int y, int mo, int d, int h, int mi, int s, bool utc, int offsetSeconds) {
    // Only coarse range checks happen here: day 31 passes for any month, and mktime/timegm
    // normalise such a date into the next month.
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return -1;
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // timegm reads the fields as UTC, and the offset is then taken away: 09:00 with +01:00 becomes
    // 09:00 UTC minus 3600, which is 08:00 UTC.
    if (utc) return static_cast<long long>(timegm(&t)) - offsetSeconds;
    // A value of -1 lets mktime decide whether daylight saving applies, including for an hour that
    // repeats.
    t.tm_isdst = -1;
    // On failure mktime returns -1, which callers read as the error value.
    return static_cast<long long>(mktime(&t));
}

}  // namespace

long long LocalToEpoch(const CHLXDateTime& t) {
    if (t.IsEmpty() || !t.IsValid()) return -1;
    return FromFields(t.GetYear(), t.Month, t.Day, t.Hour, t.Minute, t.Second, false, 0);
}

bool EpochToLocal(long long epoch, CHLXDateTime& out) {
    const time_t tt = static_cast<time_t>(epoch);
    struct tm b;
    // The history stores the year as tm_year in an unsigned char, so only 1900 to 2155 fit.
    if (!localtime_r(&tt, &b) || b.tm_year < 0 || b.tm_year > 255) return false;
    out.Year = static_cast<unsigned char>(b.tm_year);
    out.Month = static_cast<unsigned char>(b.tm_mon + 1);
    out.Day = static_cast<unsigned char>(b.tm_mday);
    out.Hour = static_cast<unsigned char>(b.tm_hour);
    out.Minute = static_cast<unsigned char>(b.tm_min);
    // A leap second (60) is clamped to 59.
    out.Second = static_cast<unsigned char>(b.tm_sec > 59 ? 59 : b.tm_sec);
    return true;
}

std::string IsoLocalText(long long epoch) {
    const time_t tt = static_cast<time_t>(epoch);
    struct tm b;
    if (!localtime_r(&tt, &b)) return std::string();
    // tm_gmtoff is seconds east of UTC: -16200 gives a = 16200 and prints "-04:30".
    const long off = b.tm_gmtoff;
    const long a = off < 0 ? -off : off;
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", b.tm_year + 1900,
             b.tm_mon + 1, b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec, off < 0 ? '-' : '+', a / 3600,
             a % 3600 / 60);
    return buf;
}

std::string UtcBasicText(long long epoch) {
    const time_t tt = static_cast<time_t>(epoch);
    struct tm b;
    if (!gmtime_r(&tt, &b)) return std::string();
    char buf[96];
    snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", b.tm_year + 1900, b.tm_mon + 1,
             b.tm_mday, b.tm_hour, b.tm_min, b.tm_sec);
    return buf;
}

bool ParseTimeText(std::string_view text, long long& epoch) {
    int y, mo, d, h, mi, s;
    size_t at;
    // A digit at index 4 and a 'T' at index 8 mark the basic form; in the extended form index 4
    // holds '-'.
    if (text.size() >= 15 && text[8] == 'T' && std::isdigit(static_cast<unsigned char>(text[4]))) {
        // Basic form.
        y = Digits(text, 0, 4), mo = Digits(text, 4, 2), d = Digits(text, 6, 2);
        h = Digits(text, 9, 2), mi = Digits(text, 11, 2), s = Digits(text, 13, 2);
        at = 15;
    } else if (text.size() >= 19 && text[4] == '-' && text[7] == '-' &&
               (text[10] == 'T' || text[10] == ' ') && text[13] == ':' && text[16] == ':') {
        y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
        h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
        at = 19;
    } else {
        return false;
    }
    // A failed field read by Digits is -1, so any non-digit makes the text unreadable.
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return false;
    // Fractional digits are skipped without being used.
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    }
    bool utc = false;
    int offset = 0;
    if (at < text.size()) {
        const char c = text[at];
        // 'Z' is accepted only as the last character.
        if (c == 'Z' && at + 1 == text.size()) {
            utc = true;
        } else if (c == '+' || c == '-') {
            // Two hour digits, an optional colon, then two minute digits that must end the text:
            // "+0100" gives oh 1, om 0 and offset 3600.
            const int oh = Digits(text, at + 1, 2);
            size_t m = at + 3;
            if (m < text.size() && text[m] == ':') ++m;
            const int om = Digits(text, m, 2);
            if (oh < 0 || om < 0 || m + 2 != text.size()) return false;
            utc = true;
            offset = (oh * 3600 + om * 60) * (c == '-' ? -1 : 1);
        } else {
            return false;
        }
    }
    // With no suffix, utc stays false and the fields are read as local time.
    epoch = FromFields(y, mo, d, h, mi, s, utc, offset);
    return epoch != -1;
}

namespace {

long ZoneOffset(long long epoch) {
    const time_t tt = static_cast<time_t>(epoch);
    struct tm b;
    // If the conversion fails, the offset is taken as 0.
    return localtime_r(&tt, &b) ? b.tm_gmtoff : 0;
}

// The zone's offset, remembered per quarter of an hour (offsets change on such boundaries):
// an import asks for millions of instants that lie close together. The zone is checked by
// name, so a test or a file that switches TZ is never answered from another zone.
long OffsetAt(long long epoch) {
    struct Slot {
        long long bucket = -1;
        long offset = 0;
    };
    thread_local Slot slots[1024];
    thread_local std::string zone;
    const char* tz = std::getenv("TZ");
    // The cache is cleared whenever TZ's current value, including its being unset, differs from
    // the one it was filled under.
    if (zone != (tz ? tz : "\x01")) {
        zone = tz ? tz : "\x01";
        for (Slot& s : slots) s.bucket = -1;
    }
    // Floor division keeps negative instants in the right quarter hour: -1 and -900 both fall in
    // bucket -1, and -901 falls in bucket -2.
    const long long bucket = epoch >= 0 ? epoch / 900 : (epoch - 899) / 900;
    // Taking the low 10 bits maps a bucket to one of 1024 slots; another bucket sharing the slot
    // simply replaces it.
    Slot& slot = slots[static_cast<size_t>(bucket) & 1023];
    if (slot.bucket != bucket) {
        const long first = ZoneOffset(bucket * 900);
        // A quarter hour whose offset changes inside it is never cached, so each instant in it is
        // asked of the library directly.
        if (ZoneOffset(bucket * 900 + 899) != first) return ZoneOffset(epoch);
        slot.bucket = bucket;
        slot.offset = first;
    }
    return slot.offset;
}

// The wall-clock time of an instant read with a given offset.
bool WallClock(long long epoch, long offset, CHLXDateTime& out) {
    // Shifting by the offset and then reading the result as UTC gives the wall-clock time under
    // that offset, regardless of the current zone.
    const time_t tt = static_cast<time_t>(epoch + offset);
    struct tm b;
    if (!gmtime_r(&tt, &b) || b.tm_year < 0 || b.tm_year > 255) return false;
    out.Year = static_cast<unsigned char>(b.tm_year);
    out.Month = static_cast<unsigned char>(b.tm_mon + 1);
    out.Day = static_cast<unsigned char>(b.tm_mday);
    out.Hour = static_cast<unsigned char>(b.tm_hour);
    out.Minute = static_cast<unsigned char>(b.tm_min);
    out.Second = static_cast<unsigned char>(b.tm_sec > 59 ? 59 : b.tm_sec);
    return true;
}

}  // namespace

std::vector<CLocalPiece> LocalPieces(long long start, long long end) {
    std::vector<CLocalPiece> pieces;
    long long from = start;
    while (from < end) {
        // Every piece is read with the offset of its first instant.
        const long offset = OffsetAt(from);
        long long to = end;
        // The piece is cut only when the end or the last second before it has another offset.
        if (OffsetAt(end) != offset || OffsetAt(end - 1) != offset) {
            // The first instant with another offset (offsets change at most a few times a year,
            // so halving between two instants finds it).
            long long lo = from, hi = end;
            // The loop keeps OffsetAt(lo) equal to offset, and hi either at end or at an instant
            // with another offset, until the two are adjacent seconds.
            while (hi - lo > 1) {
                const long long mid = lo + (hi - lo) / 2;
                if (OffsetAt(mid) == offset) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
            to = hi;
        }
        CLocalPiece piece;
        piece.startEpoch = from;
        piece.seconds = static_cast<int>(to - from);
        // The end is written with the piece's own offset, so its wall-clock difference from the
        // start equals seconds; if any piece is out of range, the whole result is empty.
        if (!WallClock(from, offset, piece.start) || !WallClock(to, offset, piece.end)) return {};
        pieces.push_back(piece);
        from = to;
    }
    return pieces;
}
