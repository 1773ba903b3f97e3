/*
 * Checks the login name, host name, system version number and random number helpers. Each name
 * function copies into a caller buffer and returns the copied length, truncating to fit. A null
 * buffer or zero size returns -2. RandomUnit(0) returns exactly 0.0; RandomUnit(1) stays in [0, 1)
 * and spreads across that range.
 */
#include "Core/Runtime/SysInfo.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/TestSupport.h"

TEST(SysInfo, LoginName) {
    char out[64];
    {
        CScopedEnv user("USER", "tracker-user");
        EXPECT_EQ(GetLoginName(out, sizeof out), 12);
        EXPECT_STREQ(out, "tracker-user");
        char small[5];
        // A 5-byte buffer holds four characters plus the terminator, so "tracker-user" is cut to
        // "trac" and 4 is returned.
        EXPECT_EQ(GetLoginName(small, sizeof small), 4);
        EXPECT_STREQ(small, "trac");
    }
    {
        // Without $USER the password database names the user.
        CScopedEnv user("USER", nullptr);
        struct passwd* pw = getpwuid(getuid());
        ASSERT_NE(pw, nullptr);
        EXPECT_EQ(GetLoginName(out, sizeof out), static_cast<int>(std::strlen(pw->pw_name)));
        EXPECT_STREQ(out, pw->pw_name);
    }
    EXPECT_EQ(GetLoginName(nullptr, 10), -2);
    EXPECT_EQ(GetLoginName(out, 0), -2);
}

TEST(SysInfo, MachineName) {
    char out[256], host[256] = {};
    // The buffer is zero-filled and one byte is held back, so the name stays terminated even if it
    // would fill the buffer.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(GetMachineName(out, sizeof out), static_cast<int>(std::strlen(host)));
    EXPECT_STREQ(out, host);
    EXPECT_EQ(GetMachineName(out, 0), -2);
}

TEST(SysInfo, VersionSelectsTheCurrentSystemPaths) {
    EXPECT_LT(GetOSVersionNum(), 9000);
}

TEST(SysInfo, RandomUnitStaysBelowOne) {
    EXPECT_EQ(RandomUnit(0), 0.0);
    double sum = 0, lo = 1, hi = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        double v = RandomUnit(1);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Besides the bounds, the mean and the extremes over 20000 draws show the values cover the
    // whole range rather than a corner of it.
    EXPECT_NEAR(sum / n, 0.5, 0.02);
    EXPECT_LT(lo, 0.01);
    EXPECT_GT(hi, 0.99);
}
