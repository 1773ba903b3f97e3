// TotalsIn: hours for a new installation, days kept where the tracker already worked with a
// document, and whatever the user chose read back.

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Tracker/TrackerModel.h"
#include "tests/support/TestSupport.h"

TEST(TotalsInSetting, HoursForNewInstallationsDaysKeptWhereChosen) {
    const struct {
        const char* ini;  // the settings file before the start
        int hours;
        const char* written;
    } cases[] = {
        {"", 1, "Hours"},                                      // a new installation
        {"[KRNMgr]\nCurrFile=/home/u/work.krn\n", 0, "Days"},  // worked with days before
        {"[KRNMgr]\nCurrFile=\n", 1, "Hours"},
        {"[KRNMgr]\nCurrFile=/home/u/work.krn\nTotalsIn=hours\n", 1, "Hours"},
        {"[KRNMgr]\nTotalsIn=Days\n", 0, "Days"},
    };
    for (const auto& c : cases) {
        CTempHome home;
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        if (*c.ini) WriteFileText(home.File("KRNMgr.ini"), c.ini);
        CTrackerModel model;
        EXPECT_EQ(model.totalsInHours, c.hours) << c.ini;
        std::string stored;
        EXPECT_TRUE(IniFindValue("KRNMgr", "TotalsIn", stored, nullptr)) << c.ini;
        EXPECT_EQ(stored, c.written) << c.ini;
    }
}
