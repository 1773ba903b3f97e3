// Resetting the engine writes the default font face into the settings when they lack it, and
// leaves a face that is there as it is.

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/Ini.h"
#include "Report/ReportEngine.h"
#include "tests/support/TestSupport.h"

namespace {

class ReportFontSetting : public HomeTest {};

TEST_F(ReportFontSetting, MissingFaceIsWrittenBackAndAStoredOneKept) {
    CReportEngine engine;
    std::string stored;
    IniWriteTxt("SYS", "ReportDefaultFont", nullptr);
    ASSERT_EQ(IniFindValue("SYS", "ReportDefaultFont", stored, nullptr), 0);
    engine.Reset(0);
    ASSERT_EQ(IniFindValue("SYS", "ReportDefaultFont", stored, nullptr), 1);
    EXPECT_EQ(stored, "Courier New");

    IniWriteTxt("SYS", "ReportDefaultFont", "Mono Face");
    engine.Reset(0);
    EXPECT_STREQ(engine.fontFace, "Mono Face");
    ASSERT_EQ(IniFindValue("SYS", "ReportDefaultFont", stored, nullptr), 1);
    EXPECT_EQ(stored, "Mono Face");
}

}  // namespace
