// SyncGMT with a replaced clock setter (the machine's clock is never touched) and a replaced
// sleep that moves the fixed clock instead of waiting.

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Core/DateTime/HLXDateTime.h"
#include "Core/DateTime/InternetTime.h"
#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<timespec> g_set;  // every time the setter was asked for
std::vector<int> g_slept;     // every sleep in milliseconds
int g_failWith = 0;           // errno the setter fails with; 0 succeeds

// Records each requested instant. On failure it sets errno and returns -1. On success it moves the
// fixed clock there, turning nanoseconds into milliseconds, so later reads see the new time.
int FakeSetClock(const timespec* t) {
    g_set.push_back(*t);
    if (g_failWith) {
        errno = g_failWith;
        return -1;
    }
    CClock::SetFixed(t->tv_sec, static_cast<int>(t->tv_nsec / 1000000));
    return 0;
}

// Moves the fixed clock forward instead of waiting, so code that waits for the next second sees
// time pass at once.
void FakeSleep(int ms) {
    g_slept.push_back(ms);
    CClock::Advance(0, ms);
}

class SyncGMTTest : public HomeTest {
  protected:
    // The globals are reset before the hooks go in, so each test sees only its own calls.
    void SetUp() override {
        g_set.clear();
        g_slept.clear();
        g_failWith = 0;
        SetClockSetterForTest(FakeSetClock);
        SetSleepForTest(FakeSleep);
    }
    void TearDown() override {
        SetClockSetterForTest(nullptr);
        SetSleepForTest(nullptr);
        // Returns to the real clock after tests that fixed it.
        CClock::UseSystem();
    }
    // New York is five hours behind universal time in March and four in July, which the cases
    // depend on.
    CScopedTimeZone zone{"America/New_York"};
};

// timegm reads the fields as universal time whatever the zone. For example, 2005-03-12 15:00:07 is
// 10:00:07 in New York.
time_t Utc(int y, int mo, int d, int h, int mi, int s) {
    struct tm u = {};
    u.tm_year = y - 1900;
    u.tm_mon = mo - 1;
    u.tm_mday = d;
    u.tm_hour = h;
    u.tm_min = mi;
    u.tm_sec = s;
    return timegm(&u);
}

// At 10:00:00.450 the expected sleep is 550 ms, up to 10:00:01.000, and the 6.000 s are measured
// from there. At .050 there is no sleep and 6.950 s remain. In July, 16:00:00 universal is
// 12:00:00 local, five seconds behind the clock, giving -5.
TEST_F(SyncGMTTest, SetsTheClockAtTheStartOfASecondAndReportsTheAdjustment) {
    struct Case {
        time_t clock;  // local clock before
        int ms;
        unsigned date, time;  // the universal value to set
        int slept;            // -1: no sleep
        const char* text;
        float adjusted;
    } cases[] = {
        {LocalTime(2005, 3, 12, 10, 0, 0), 450, 20050312, 150007, 550,
         "Adjusted  6.000 Sec to 3/12/2005 10:00:07.000 (From 3/12/2005 10:00:01.000) DiffNow=7",
         6.0f},
        {LocalTime(2005, 3, 12, 10, 0, 0), 50, 20050312, 150007, -1,
         "Adjusted  6.950 Sec to 3/12/2005 10:00:07.000 (From 3/12/2005 10:00:00.050) DiffNow=7",
         6.95f},
        // Summer time: four hours behind, and the clock set back.
        {LocalTime(2005, 7, 4, 12, 0, 5), 0, 20050704, 160000, -1,
         "Adjusted -5.000 Sec to 7/4/2005 12:00:00.000 (From 7/4/2005 12:00:05.000) DiffNow=-5",
         -5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_set.clear();
        g_slept.clear();
        CClock::SetFixed(c.clock, c.ms);
        CHLXDateTime v;
        ASSERT_EQ(v.SetDT(c.date, c.time), 0);
        CTxt text;
        // Preset to 99 so the check shows SyncGMT wrote the value.
        float adjusted = 99;
        EXPECT_EQ(v.SyncGMT(text, &adjusted), 0);
        EXPECT_STREQ(static_cast<const char*>(text), c.text);
        EXPECT_NEAR(adjusted, c.adjusted, 1e-4);
        ASSERT_EQ(g_set.size(), 1u);
        // The digits are split apart, e.g. 150007 gives 15, 0, 7.
        EXPECT_EQ(g_set[0].tv_sec, Utc(c.date / 10000, c.date / 100 % 100, c.date % 100,
                                       c.time / 10000, c.time / 100 % 100, c.time % 100));
        // The clock is set on a whole second.
        EXPECT_EQ(g_set[0].tv_nsec, 0);
        EXPECT_EQ(g_slept, c.slept < 0 ? std::vector<int>{} : std::vector<int>{c.slept});
    }
}

TEST_F(SyncGMTTest, FailuresLeaveTheClockAndSayWhy) {
    CClock::SetFixed(LocalTime(2005, 3, 12, 10, 0, 0), 0);
    CHLXDateTime v;
    v.SetDT(20050312u, 150007u);
    // Makes the setter fail with EPERM before it moves the clock, so the reported adjustment is 0
    // and the fixed clock keeps 10:00:00.
    g_failWith = EPERM;
    CTxt text;
    float adjusted = 99;
    EXPECT_EQ(v.SyncGMT(text, &adjusted), -1);
    EXPECT_STREQ(static_cast<const char*>(text),
                 "SetLocalTime failed (Error 1=Operation not permitted)");
    EXPECT_EQ(adjusted, 0);
    EXPECT_EQ(CClock::NowUnix(), LocalTime(2005, 3, 12, 10, 0, 0));

    // An empty value is never set.
    g_set.clear();
    CHLXDateTime empty;
    // A default-built value gives error 22 without ever calling the setter, and a null adjustment
    // pointer is accepted.
    EXPECT_EQ(empty.SyncGMT(text, nullptr), -1);
    EXPECT_STREQ(static_cast<const char*>(text), "SetLocalTime failed (Error 22=Invalid argument)");
    EXPECT_TRUE(g_set.empty());
}

}  // namespace
