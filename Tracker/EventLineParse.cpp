#include "Tracker/EventLineParse.h"

#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if !defined(__SSE2__)
// Bytes that end a field (1) or send the line to the general reader (2).
struct ByteClasses {
    unsigned char c[256] = {};
    constexpr ByteClasses() {
        c[static_cast<unsigned char>(',')] = 1;
        c[static_cast<unsigned char>('"')] = 2;
        c[static_cast<unsigned char>('\r')] = 2;
        c[0] = 2;
    }
};
constexpr ByteClasses kClasses;
#endif

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One to maxDigits digits at s.
inline bool Number(const char*& s, const char* e, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (s < e && n < maxDigits && IsDigit(*s)) {
        v = v * 10 + (*s++ - '0');
        ++n;
    }
    out = v;
    return n > 0;
}

inline bool Sep(const char*& s, const char* e, char c) {
    if (s == e || *s != c) return false;
    ++s;
    return true;
}

constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

inline uint64_t Load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t Load4(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// [a, a + n) and [b, b + n) hold the same bytes (read a word at a time).
inline bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Load8(a + i) != Load8(b + i)) return false;
        return Load8(a + n - 8) == Load8(b + n - 8);
    }
    if (n >= 4) return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
    return std::memcmp(a, b, n) == 0;
}

// Blanks off both ends of [s, e).
inline void Trim(const char*& s, const char*& e) {
    while (s < e && *s == ' ') ++s;
    while (e > s && e[-1] == ' ') --e;
}

// Days of a month (1-12) as CHLXDateTime::DayMonth counts them, without the call.
inline int DaysOfMonth(int y, int m) {
    static constexpr unsigned char kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return kDays[m - 1];
}

// Days from 1 March of year 0 to a date (proleptic Gregorian).
inline long long DayNumber(int y, int m, int d) {
    if (m <= 2) --y;
    const int era = y / 400;  // years here are 1899 .. 2155
    const int yoe = y - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    return static_cast<long long>(era) * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

}  // namespace

int StampDiff(const CHLXDateTimePlain& from, const CHLXDateTimePlain& to) {
    const long long days = DayNumber(to.Year + 1900, to.Month, to.Day) -
                           DayNumber(from.Year + 1900, from.Month, from.Day);
    const long long s = days * 86400 + (to.Hour - from.Hour) * 3600 +
                        (to.Minute - from.Minute) * 60 + (to.Second - from.Second);
    // Saturated as GetDiffSec does.
    if (s > INT_MAX) return INT_MAX;
    if (s < INT_MIN) return INT_MIN;
    return static_cast<int>(s);
}

bool ParseHistoryStamp(const char* s, const char* e, CHLXDateTime& out) {
    int mo, d, y, h, mi, sec;
    // As the tracker writes it, "/yyyy hh:mm:ss" sits at fixed places from the end.
    const char* t = e - 14;
    if (e - s >= 17 && t[0] == '/' && t[5] == ' ' && t[8] == ':' && t[11] == ':' && IsDigit(t[1]) &&
        IsDigit(t[2]) && IsDigit(t[3]) && IsDigit(t[4]) && IsDigit(t[6]) && IsDigit(t[7]) &&
        IsDigit(t[9]) && IsDigit(t[10]) && IsDigit(t[12]) && IsDigit(t[13])) {
        if (!(Number(s, t, 2, mo) && Sep(s, t, '/') && Number(s, t, 2, d) && s == t)) return false;
        auto two = [](const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); };
        y = two(t + 1) * 100 + two(t + 3);
        h = two(t + 6);
        mi = two(t + 9);
        sec = two(t + 12);
    } else if (!(Number(s, e, 2, mo) && Sep(s, e, '/') && Number(s, e, 2, d) && Sep(s, e, '/') &&
                 Number(s, e, 4, y) && Sep(s, e, ' ') && Number(s, e, 2, h) && Sep(s, e, ':') &&
                 Number(s, e, 2, mi) && Sep(s, e, ':') && Number(s, e, 2, sec) && s == e)) {
        return false;
    }
    // The years the Year byte holds, and a real date and time of day.
    if (y < 1900 || y > 2155 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59 ||
        d > DaysOfMonth(y, mo))
        return false;
    out.Year = static_cast<unsigned char>(y - 1900);
    out.Month = static_cast<unsigned char>(mo);
    out.Day = static_cast<unsigned char>(d);
    out.Hour = static_cast<unsigned char>(h);
    out.Minute = static_cast<unsigned char>(mi);
    out.Second = static_cast<unsigned char>(sec);
    return true;
}

bool ParsePlainRate(const char* s, const char* e, double& out) {
    // Both parts exact in a double (at most 15 digits, a power of ten up to 1e15), so the
    // one division rounds correctly - as atof does.
    static constexpr double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    long long v = 0;
    int digits = 0, frac = 0;
    const char* p = s;
    for (; p < e && IsDigit(*p); ++p) {
        if (++digits > 15) return false;
        v = v * 10 + (*p - '0');
    }
    if (digits == 0) return false;
    if (p < e) {
        if (*p++ != '.') return false;
        for (; p < e && IsDigit(*p); ++p, ++frac) {
            if (digits + frac >= 15) return false;
            v = v * 10 + (*p - '0');
        }
        if (p != e) return false;
    }
    out = static_cast<double>(v) / kTens[frac];
    return true;
}

const char* CEventLineReader::Shared(const char* s, size_t len) {
    if (len == 0) return CSharedText::Intern(s, 0);  // the pool's own empty text
    // Whole words only, the last one overlapping the one before: no byte-wise copies.
    uint64_t h = len;
    if (len >= 8) {
        size_t i = 0;
        for (; i + 8 < len; i += 8) h = (h ^ Load8(s + i)) * kMix;
        h = (h ^ Load8(s + len - 8)) * kMix;
    } else if (len >= 4) {
        h = (h ^ (Load4(s) | static_cast<uint64_t>(Load4(s + len - 4)) << 32)) * kMix;
    } else {
        const auto byte = [s](size_t i) {
            return static_cast<uint64_t>(static_cast<unsigned char>(s[i]));
        };
        h = (h ^ (byte(0) | byte(len / 2) << 8 | byte(len - 1) << 16)) * kMix;
    }
    // The top bits: those that every byte of the text reaches through the multiplications.
    Slot& slot = m_slots[h >> (64 - kSlotBits)];
    if (slot.hash == h && slot.len == len && SameBytes(slot.text, s, len)) return slot.text;
    slot.text = CSharedText::Intern(s, static_cast<int>(len));
    slot.len = len;
    slot.hash = h;
    return slot.text;
}

bool CEventLineReader::Read(const char* line, size_t len, CTaskEvent& ev) {
    if (len > 0 && line[len - 1] == '\r') --len;  // the usual CR LF
    if (len > static_cast<size_t>(kHistoryLineMax)) return ReadCopy(line, len, ev);
    return ReadPlain(line, len, ev);
}

bool CEventLineReader::ReadCopy(const char* line, size_t len, CTaskEvent& ev) {
    // The line without its CRs, cut at kHistoryLineMax bytes.
    m_copy.resize(static_cast<size_t>(kHistoryLineMax) + 1);
    size_t n = 0;
    for (size_t i = 0; i < len && n < static_cast<size_t>(kHistoryLineMax); ++i)
        if (line[i] != '\r') m_copy[n++] = line[i];
    m_copy[n] = 0;
    return ReadEventLine(m_copy.data(), ev);
}

bool CEventLineReader::ReadPlain(const char* line, size_t len, CTaskEvent& ev) {
    // The field bounds, as SplitEventLine finds them for a line without quotes.
    const char* from[12];
    const char* to[12];
    int n = 0;
    const char* end = line + len;
    const char* field = line;
    auto endField = [&](const char* at) {
        if (n < 12) {
            from[n] = field;
            to[n] = at;
            ++n;
        }
        field = at + 1;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time: a mask of the commas and one of the bytes that need the
    // general reader.
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'),
                  nul = _mm_setzero_si128();
    for (const char* q = line; q < end; q += 16) {
        const size_t left = static_cast<size_t>(end - q);
        __m128i v;
        unsigned valid = 0xFFFFu;
        if (left >= 16) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        } else {
            alignas(16) char tail[16] = {};
            std::memcpy(tail, q, left);
            v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
            valid = (1u << left) - 1;
        }
        const unsigned unusual = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                                     _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, cr)),
                                     _mm_cmpeq_epi8(v, nul)))) &
                                 valid;
        if (unusual) return ReadCopy(line, len, ev);
        unsigned commas =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))) & valid;
        while (commas) {
            endField(q + __builtin_ctz(commas));
            commas &= commas - 1;
        }
    }
#else
    for (const char* p = line; p < end; ++p) {
        const unsigned char c = kClasses.c[static_cast<unsigned char>(*p)];
        if (c == 2) return ReadCopy(line, len, ev);
        if (c == 1) endField(p);
    }
#endif
    endField(end);
    if (n < 11) return false;

    const char* s = from[3];
    const char* e = to[3];
    Trim(s, e);
    if (s == e) return false;
    if (!ParseHistoryStamp(s, e, ev.start)) return ReadCopy(line, len, ev);
    s = from[4];
    e = to[4];
    Trim(s, e);
    if (s == e)
        ev.end.Reset();
    else if (!ParseHistoryStamp(s, e, ev.end))
        return ReadCopy(line, len, ev);
    // Level: one digit or nothing (atoi gives 0).
    if (to[7] - from[7] > 1 || (to[7] == from[7] + 1 && !IsDigit(*from[7])))
        return ReadCopy(line, len, ev);
    double rate = 0;
    if (to[9] > from[9] && !ParsePlainRate(from[9], to[9], rate)) return ReadCopy(line, len, ev);

    s = from[0];
    e = to[0];
    Trim(s, e);
    ev.userId = CSharedText::FromShared(Shared(s, static_cast<size_t>(e - s)));
    s = from[1];
    e = to[1];
    Trim(s, e);
    ev.category = CSharedText::FromShared(Shared(s, static_cast<size_t>(e - s)));
    ev.level = (to[7] > from[7] ? *from[7] - '0' : 0) - 1;
    ev.durationSeconds = ev.end.IsEmpty() ? 0 : StampDiff(ev.start, ev.end);
    ev.rate = static_cast<float>(rate);
    ev.itemPath = CSharedText::FromShared(Shared(from[10], static_cast<size_t>(to[10] - from[10])));
    return true;
}
