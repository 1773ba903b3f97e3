#include "Viewer/App/RecentFiles.h"

#include <gtest/gtest.h>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "tests/support/TestSupport.h"

// Four entries, newest first; opening a listed file moves it up; the list survives a restart
// through the settings file and a removed entry leaves no key behind.
TEST(RecentFiles, KeepsFourNewestFirstAcrossRuns) {
    CTempHome home;
    SetProgramName("FolioViewer");
    {
        CRecentFiles recent;
        recent.Load();
        EXPECT_TRUE(recent.Items().empty());
        for (const char* f : {"/a.fpg", "/b.fpg", "/c.fpg", "/d.fpg", "/e.fpg"}) recent.Add(f);
        EXPECT_EQ(recent.Items(),
                  (std::vector<std::string>{"/e.fpg", "/d.fpg", "/c.fpg", "/b.fpg"}));
        recent.Add("/c.fpg");
        EXPECT_EQ(recent.Items(),
                  (std::vector<std::string>{"/c.fpg", "/e.fpg", "/d.fpg", "/b.fpg"}));
    }
    CRecentFiles again;
    again.Load();
    EXPECT_EQ(again.Items(), (std::vector<std::string>{"/c.fpg", "/e.fpg", "/d.fpg", "/b.fpg"}));
    again.Remove("/e.fpg");
    again.Remove("/not-listed.fpg");
    std::string value;
    EXPECT_TRUE(IniFindValue("Recent File List", "File1", value, nullptr));
    EXPECT_EQ(value, "/c.fpg");
    EXPECT_TRUE(IniFindValue("Recent File List", "File3", value, nullptr));
    EXPECT_EQ(value, "/b.fpg");
    EXPECT_FALSE(IniFindValue("Recent File List", "File4", value, nullptr));
}
