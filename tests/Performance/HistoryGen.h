#pragma once
// Generated test material, the same for a given seed on every machine: a task document of
// categories, branches and sub-branches, and a history file of events on its items (with
// Login/Logout lines, quoted user names, paths of deleted items and, on request, damaged
// lines) in time order. Used by the equivalence tests and the benchmarks.

#include <cstdint>
#include <cstdio>
#include <string>

namespace histgen {

constexpr int kCategories = 10;
constexpr int kBranches = 9;     // per category
constexpr int kSubBranches = 3;  // on every third branch

// A small deterministic generator (so the files do not depend on the standard library's).
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

inline std::string TasksXml() {
    std::string xml =
        "<ROOT><SystemSection><Title>Generated</Title></SystemSection><CategorySection>";
    for (int c = 0; c < kCategories; ++c) {
        xml +=
            "<Category Name=\"Cat" + std::to_string(c) + "\"" + (c % 2 ? " Rate=\"50\"" : "") + ">";
        for (int b = 0; b < kBranches; ++b) {
            xml +=
                "<Branch Name=\"Task" + std::to_string(b) + "\"" + (b == 4 ? " Rate=\"12.5\"" : "");
            if (b % 3 == 0) {
                xml += ">";
                for (int s = 0; s < kSubBranches; ++s)
                    xml += "<SubBranch Name=\"Sub" + std::to_string(s) + "\"/>";
                xml += "</Branch>";
            } else {
                xml += "/>";
            }
        }
        xml += "</Category>";
    }
    xml += "</CategorySection><ReportSection/></ROOT>";
    return xml;
}

struct Stamp {
    int y, mo, d, h, mi, s;
};

// Days from 1 Jan 1970 to a civil date and back (proleptic Gregorian).
inline long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}
inline Stamp ToStamp(long long secs) {
    long long z = secs / 86400 + 719468;
    const int tod = static_cast<int>(secs % 86400);
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2);
    return {y, m, d, tod / 3600, tod / 60 % 60, tod % 60};
}
inline int FormatStamp(char* out, long long secs) {
    const Stamp t = ToStamp(secs);
    return std::sprintf(out, "%d/%d/%d %02d:%02d:%02d", t.mo, t.d, t.y, t.h, t.mi, t.s);
}

struct Options {
    int events = 1000;
    uint64_t seed = 1;
    bool damaged = false;  // a few unreadable lines among the events
    // First event: 12 March 2006 08:00 (wall-clock time, written as it stands).
    long long firstSecond = DaysFromCivil(2006, 3, 12) * 86400 + 8 * 3600;
    // Average step between starts; 63 s spreads a million events over two years.
    int averageStep = 63;
};

// Writes the history to path; false when the file cannot be written.
inline bool WriteHistory(const std::string& path, const Options& o) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    static char buf[1 << 16];
    std::setvbuf(f, buf, _IOFBF, sizeof buf);
    std::fputs(
        "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
        "ItemPath\r\n",
        f);
    Rng rng(o.seed);
    long long t = o.firstSecond;
    char start[32], end[32];
    for (int i = 0; i < o.events; ++i) {
        const int kind = rng.Below(1000);
        const char* user = rng.Below(50) == 0 ? "\"Doe, Jane\"" : "user1";
        const int dur = 1 + rng.Below(7200);
        FormatStamp(start, t);
        FormatStamp(end, t + dur);
        if (o.damaged && kind == 999) {
            std::fprintf(f, "%s,Cat1,Task%d,%s\r\n", user, rng.Below(9), start);  // cut short
        } else if (kind < 4) {
            const bool login = kind < 2;
            std::fprintf(f, "user1,,%s,%s,%s,%d:%02d,%d,0,SYSTEM,,%s\r\n",
                         login ? "Login" : "Logout", start, login ? "" : end, login ? 0 : dur / 60,
                         login ? 0 : dur % 60, login ? 0 : dur, login ? "Login" : "Logout");
        } else if (kind < 8) {
            std::fprintf(f, "%s,Gone,Old%d,%s,%s,%d:%02d,%d,2,BRANCH,7.25,Gone/Old%d/\r\n", user,
                         kind, start, end, dur / 60, dur % 60, dur, kind);
        } else {
            const int c = rng.Below(kCategories);
            const int b = rng.Below(kBranches + 1) - 1;  // -1: the category itself
            const int s = (b >= 0 && b % 3 == 0) ? rng.Below(kSubBranches + 1) - 1 : -1;
            const int level = b < 0 ? 1 : s < 0 ? 2 : 3;
            char path[64], name[16];
            if (b < 0) {
                std::sprintf(path, "Cat%d/", c);
                std::sprintf(name, "Cat%d", c);
            } else if (s < 0) {
                std::sprintf(path, "Cat%d/Task%d/", c, b);
                std::sprintf(name, "Task%d", b);
            } else {
                std::sprintf(path, "Cat%d/Task%d/Sub%d/", c, b, s);
                std::sprintf(name, "Sub%d", s);
            }
            const char* type = level == 1 ? "CATEGORY" : level == 2 ? "BRANCH" : "SUBBRANCH";
            const char* rate = b == 4 ? "12.50" : c % 2 ? "50.00" : "";
            std::fprintf(f, "%s,Cat%d,%s,%s,%s,%d:%02d,%d,%d,%s,%s,%s\r\n", user, c, name, start,
                         end, dur / 60, dur % 60, dur, level, type, rate, path);
        }
        t += 1 + rng.Below(2 * o.averageStep);
    }
    const bool ok = std::fflush(f) == 0;
    return std::fclose(f) == 0 && ok;
}

// FNV-1a, for the equivalence hashes.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    void Add(const std::string& s) { Add(s.data(), s.size() + 1); }
    void Add(const char* s) { Add(std::string(s ? s : "")); }
    void Add(long long v) { Add(&v, sizeof v); }
    std::string Hex() const {
        char out[20];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
        return out;
    }
};

}  // namespace histgen
