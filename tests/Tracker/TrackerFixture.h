#pragma once
// A tracker model loaded with a small task document, in a temporary home folder, with a fixed
// clock and a scripted user interface.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/Text/Txt.h"
#include "Core/XML/XML.h"
#include "Tracker/TrackerModel.h"
#include "tests/support/TestSupport.h"

// The shared task document: Work (Project1; Email at 12.50 with Inbox and Outbox),
// Consulting at 60 (ClientA; ClientB at 0), a nameless third category with a nameless
// branch, and STOP.
inline std::string CannedTasksPath() {
    return CHRONOTALLY_TEST_DATA "/tracker/tasks.krn";
}

// Fills the model's tree from task XML and builds the items, as opening a document does.
// 0, or the reader's negative result.
inline int LoadTaskText(CTrackerModel& model, const char* text) {
    model.Clear();
    CXML xml;
    xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    const int rc = xml.LoadFile(text, XMLTreeHook, &model.tree);
    if (rc < 0) return rc;
    model.systemSection = model.tree.FindTag("SystemSection", 0, 0);
    model.categorySection = model.tree.FindTag("CategorySection", 0, 0);
    model.BuildItems();
    return 0;
}

inline int LoadTaskFile(CTrackerModel& model, const std::string& path) {
    CTxt text;
    if (text.LoadFromFile(path.c_str()) < 0) return -1;
    return LoadTaskText(model, text);
}

class TrackerTest : public HomeTest {
  protected:
    // 3 March 2008, 09:00:00 local time.
    TrackerTest() : clock(LocalTime(2008, 3, 3, 9, 0, 0)) {}

    void SetUp() override { NewModel(); }

    // A fresh model (the previous one ends its run first) with the canned document.
    void NewModel() {
        model.reset();
        model = std::make_unique<CTrackerModel>();
        model->userId = "user1";
        model->totalsInHours = 0;  // the texts of the history's own form unless a test chooses
        model->filePath = home.File("tasks.krn").c_str();
        ASSERT_EQ(LoadTaskFile(*model, CannedTasksPath()), 0);
    }

    // The item of a path such as "Work/Project1/" (its level from the number of slashes).
    CTaskItem* Item(const char* path) {
        int level = -1;
        for (const char* p = path; *p; ++p)
            if (*p == '/') ++level;
        CTaskItem* item = model->FindItemByPath(level, path);
        EXPECT_NE(item, nullptr) << path;
        return item;
    }

    std::string History() { return ReadFileText(home.File("tasks.csv")); }

    CFixedClock clock;
    CScriptedUiHost ui;
    std::unique_ptr<CTrackerModel> model;
};
