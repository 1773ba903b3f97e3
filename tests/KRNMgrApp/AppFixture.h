#pragma once
// A KRNMgr test in its own home folder: the program's settings (no welcome, no start-on-login
// entry unless a test asks), a fixed clock, a scripted user interface, and the program object.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/App/KRNMgrApp.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/TaskDocument.h"
#include "Tracker/TrackerModel.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/TestSupport.h"

// The sample document of the source tree: Work (Project1, Project2), Admin (Email,
// Meetings), Stop.
inline std::string SourceSample() {
    return std::string(KRNMGR_SOURCE_DIR) + "/../Sample.krn";
}

class KRNMgrTest : public ::testing::Test {
  protected:
    // 3 March 2008, 09:00:00 local time.
    KRNMgrTest()
        : config(home.File("config")),
          xdg("XDG_CONFIG_HOME", config.c_str()),
          clock(LocalTime(2008, 3, 3, 9, 0, 0)) {
        ResetLogState();
        ResetAppDirCache();
        SetProgramName("KRNMgr");
        IniWriteYesNo("KRNMgr", "InitSample", 1);
        IniWriteYesNo("KRNMgr", "Startup", 0);
        IniWriteTxt("KRNMgr", "TotalsIn", "Days");  // the texts of the tests below
    }
    ~KRNMgrTest() override {
        app.reset();
        ResetLogState();
    }

    // A program object that keeps the scripted host.
    CKRNMgrApp& NewApp() {
        app = std::make_unique<CKRNMgrApp>();
        app->useOwnUiHost = false;
        return *app;
    }
    // Starts the program with the arguments; the frame is shown at once.
    int Start(std::vector<std::string> args = {}) {
        CKRNMgrApp& a = NewApp();
        const int rc = a.InitInstance(args);
        QApplication::processEvents();
        return rc;
    }
    CMainFrame& Frame() { return *app->Frame(); }
    CTrackerModel& Model() { return app->Document()->model; }
    std::string Setting(const char* section, const char* key) {
        std::string value;
        IniFindValue(section, key, value, nullptr);
        return value;
    }
    // The item of a path such as "Work/Project1/".
    CTaskItem* Item(const char* path) {
        int level = -1;
        for (const char* p = path; *p; ++p)
            if (*p == '/') ++level;
        CTaskItem* item = Model().FindItemByPath(level, path);
        EXPECT_NE(item, nullptr) << path;
        return item;
    }

    // The middle of the item's box as the view laid it out; it becomes the last mouse point,
    // which the menu commands act on.
    POINT PointOn(CTaskItem* item) {
        Frame().View()->repaint();
        EXPECT_TRUE(ProcessEventsUntil([item]() { return item->rect.Width() > 0; }));
        POINT p{(item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2};
        Model().lastPoint = p;
        return p;
    }

    CTempHome home;
    std::string config;
    CScopedEnv xdg;
    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CKRNMgrApp> app;
};
