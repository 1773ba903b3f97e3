// CHLXDateTime and the clock: local, UTC and US Eastern "now", UTC to local conversion, and
// the zone-file reader behind the Eastern offset, checked against the C library.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "Core/DateTime/EasternOffset.h"
#include "Core/DateTime/HLXDateTime.h"
#include "tests/support/DateTimeSupport.h"
#include "tests/support/TestSupport.h"

namespace {

time_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
}

// Points the zone-file lookup (ours and the C library's) at another folder for one test.
class CScopedTzDir {
  public:
    explicit CScopedTzDir(const std::string& dir) {
        if (const char* old = getenv("TZDIR")) {
            m_old = old;
            m_hadOld = true;
        }
        setenv("TZDIR", dir.c_str(), 1);
    }
    ~CScopedTzDir() {
        if (m_hadOld)
            setenv("TZDIR", m_old.c_str(), 1);
        else
            unsetenv("TZDIR");
    }

  private:
    std::string m_old;
    bool m_hadOld = false;
};

void Put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A version 2 zone file with no transitions: every instant follows the footer rule.
std::string RuleOnlyZoneFile(const std::string& rule) {
    std::string header = "TZif2" + std::string(15, '\0');
    for (uint32_t count : {0u, 0u, 0u, 0u, 1u, 4u}) Put32(header, count);
    std::string data;
    Put32(data, 0);
    data += std::string("\0\0STD\0", 6);
    return header + data + header + data + "\n" + rule + "\n";
}

}  // namespace

TEST(HLXDateTimeZone, NowLocalAndUtcFollowTheClock) {
    CFixedClock clock(Utc(2005, 3, 12, 14, 30, 5));
    CHLXDateTime v;
    EXPECT_EQ(v.SetNowGMT(), 0);
    EXPECT_EQ(DTStr(v), "2005-03-12 14:30:05");
    {
        CScopedTimeZone zone("America/New_York");
        EXPECT_EQ(v.SetNow(), 0);
        EXPECT_EQ(DTStr(v), "2005-03-12 09:30:05");
        EXPECT_EQ(v.SetNowGMT(), 0);
        EXPECT_EQ(DTStr(v), "2005-03-12 14:30:05");
    }
    {
        CScopedTimeZone zone("Asia/Tokyo");
        EXPECT_EQ(v.SetNow(), 0);
        EXPECT_EQ(DTStr(v), "2005-03-12 23:30:05");
        EXPECT_EQ(v.SetDTUnix(static_cast<long>(Utc(2005, 3, 12, 20, 0, 0))), 0);
        EXPECT_EQ(DTStr(v), "2005-03-13 05:00:00");
    }
    // A moment whose year does not fit is refused and leaves the value alone.
    CScopedTimeZone zone("UTC");
    EXPECT_EQ(v.SetDTUnix(static_cast<long>(Utc(2200, 1, 1))), -1);
    EXPECT_EQ(DTStr(v), "2005-03-13 05:00:00");
    CFixedClock future(Utc(2200, 1, 1));
    EXPECT_EQ(v.SetNow(), -1);
    EXPECT_EQ(DTStr(v), "2005-03-13 05:00:00");
}

TEST(HLXDateTimeZone, EasternTimeFromTheZoneRules) {
    // The machine's own zone plays no part.
    CScopedTimeZone zone("Asia/Tokyo");
    struct Case {
        time_t at;
        int offset;
        const char* eastern;
    } cases[] = {
        {Utc(2024, 1, 15, 12, 0, 0), -18000, "2024-01-15 07:00:00"},
        {Utc(2024, 7, 1, 12, 0, 0), -14400, "2024-07-01 08:00:00"},
        // Daylight time began 2024-03-10 at 02:00 EST (07:00 UTC).
        {Utc(2024, 3, 10, 6, 59, 59), -18000, "2024-03-10 01:59:59"},
        {Utc(2024, 3, 10, 7, 0, 0), -14400, "2024-03-10 03:00:00"},
        // Rules before the 2007 change: daylight time until the last Sunday of October.
        {Utc(2005, 10, 29, 12, 0, 0), -14400, "2005-10-29 08:00:00"},
        {Utc(2005, 11, 1, 12, 0, 0), -18000, "2005-11-01 07:00:00"},
        // Past the zone file's table the rule in its footer decides.
        {Utc(2100, 7, 1, 12, 0, 0), -14400, "2100-07-01 08:00:00"},
        {Utc(2100, 11, 7, 6, 0, 0), -18000, "2100-11-07 01:00:00"},
    };
    for (const Case& c : cases) {
        CFixedClock clock(c.at);
        EXPECT_EQ(GetEasternOffset(), c.offset) << c.eastern;
        CHLXDateTime v;
        EXPECT_EQ(v.SetNowEST(), 0);
        EXPECT_EQ(DTStr(v), c.eastern);
    }
}

TEST(HLXDateTimeZone, EasternOffsetFallsBackWithoutZoneFile) {
    CTempHome home;
    CFixedClock clock(Utc(2024, 7, 1, 12, 0, 0));
    {
        CScopedTzDir dir(home.Path());
        int offset = 0;
        EXPECT_EQ(GetZoneOffset("America/New_York", Utc(2024, 7, 1), &offset), -1);
        EXPECT_EQ(GetEasternOffset(), -18000);
        CHLXDateTime v;
        v.SetNowEST();
        EXPECT_EQ(DTStr(v), "2024-07-01 07:00:00");

        // A damaged file counts as missing.
        std::filesystem::create_directories(home.File("America"));
        WriteFileText(home.File("America/New_York"), "TZif2 but cut short");
        EXPECT_EQ(GetZoneOffset("America/New_York", Utc(2024, 7, 1), &offset), -2);
        EXPECT_EQ(GetEasternOffset(), -18000);
    }
    int offset = 0;
    EXPECT_EQ(GetZoneOffset("../etc/passwd", 0, &offset), -2);
    EXPECT_EQ(GetZoneOffset("/etc/passwd", 0, &offset), -2);
    EXPECT_EQ(GetEasternOffset(), -14400);
}

// The zone-file reader against the C library's own local-time conversion.
TEST(HLXDateTimeZone, ZoneOffsetsAgreeWithLocalTime) {
    const char* zones[] = {"America/New_York", "Europe/London", "Australia/Sydney", "Asia/Kolkata",
                           "America/Sao_Paulo"};
    std::mt19937_64 rng(1110637805);
    std::uniform_int_distribution<long long> instant(Utc(1900, 1, 1), Utc(2150, 12, 31));
    for (const char* name : zones) {
        CScopedTimeZone zone(name);
        for (int i = 0; i < 4000; i++) {
            time_t t = static_cast<time_t>(instant(rng));
            struct tm local;
            ASSERT_TRUE(localtime_r(&t, &local));
            int offset = 0;
            ASSERT_EQ(GetZoneOffset(name, t, &offset), 0) << name;
            ASSERT_EQ(offset, local.tm_gmtoff) << name << " at " << t;
        }
    }
}

// Footer rules of every date kind (month.week.day, Julian with and without Feb 29, negative
// and late times, southern hemisphere) against the C library reading the same rule.
TEST(HLXDateTimeZone, FooterRulesAgreeWithTheCLibrary) {
    CTempHome home;
    const char* rules[] = {
        "EST5EDT,M3.2.0,M11.1.0",
        "GMT0BST,M3.5.0/1,M10.5.0",
        "AEST-10AEDT,M10.1.0,M4.1.0/3",
        "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
        "AAA3BBB,J60/2,300/2",
        "CCC-2DDD-3,J1/0,J365/25",
        "<+0530>-5:30",
    };
    std::filesystem::create_directories(home.File("Test"));
    std::mt19937_64 rng(20240310);
    std::uniform_int_distribution<long long> instant(Utc(1970, 1, 1), Utc(2150, 12, 31));
    for (const char* rule : rules) {
        CScopedTimeZone zone(rule);
        WriteFileText(home.File("Test/Zone"), RuleOnlyZoneFile(rule));
        CScopedTzDir dir(home.Path());
        for (int i = 0; i < 3000; i++) {
            time_t t = static_cast<time_t>(instant(rng));
            struct tm local;
            ASSERT_TRUE(localtime_r(&t, &local));
            int offset = 0;
            ASSERT_EQ(GetZoneOffset("Test/Zone", t, &offset), 0) << rule;
            ASSERT_EQ(offset, local.tm_gmtoff) << rule << " at " << t;
        }
    }
}

TEST(HLXDateTimeZone, AdjToLocalUsesTheOffsetOfThatInstant) {
    CScopedTimeZone zone("America/New_York");
    CFixedClock summer(Utc(2005, 7, 1, 12, 0, 0));  // today's offset must not leak in
    struct Case {
        CHLXDateTime utc;
        const char* local;
    } cases[] = {
        {MakeDT(2005, 7, 1, 12, 0, 0), "2005-07-01 08:00:00"},
        {MakeDT(2005, 1, 1, 3, 0, 0), "2004-12-31 22:00:00"},
        {MakeDT(2005, 4, 3, 6, 59, 59), "2005-04-03 01:59:59"},
        {MakeDT(2005, 4, 3, 7, 0, 0), "2005-04-03 03:00:00"},
    };
    for (const Case& c : cases) {
        CHLXDateTime v = c.utc;
        EXPECT_EQ(v.AdjToLocal(), 0);
        EXPECT_EQ(DTStr(v), c.local) << DTStr(c.utc);
    }
}
