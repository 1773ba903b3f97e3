// Tree edits in the real window are saved to the document a moment after they are made, and
// at the end of the run, without a question: nothing is left for an exit to throw away.

#include <sys/stat.h>

#include <QTimer>
#include <filesystem>
#include <string>

#include "Core/Runtime/Files.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrTreeAutosave : public KRNMgrTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(CopyFileData(SourceSample().c_str(), doc.c_str()), 0);
        ASSERT_EQ(Start({doc}), 1);
        Model().editItemDialog = nullptr;  // a new item keeps "(New)"
    }
    std::string File() const { return ReadFileText(doc); }
    // Runs a window command on the item at path.
    void Command(int id, const char* path) {
        PointOn(Item(path));
        Frame().OnCommand(id);
    }

    std::string doc = home.File("Tasks.krn");
};

TEST_F(KRNMgrTreeAutosave, EveryEditIsOnDiskShortlyAfter) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<bool(const std::string&)> saved;
    } cases[] = {
        {"insert", [&] { Command(ID_ITEM_INSERT_BELOW, "Work/Project1/"); },
         [](const std::string& f) { return f.find("\"(New)\"") != std::string::npos; }},
        {"rename", [&] { Model().ValidateItemEdit(Item("Work/Project2/"), "Renamed", ""); },
         [](const std::string& f) { return f.find("\"Renamed\"") != std::string::npos; }},
        {"move", [&] { Command(ID_MOVE_DOWN, "Admin/Email/"); },
         [](const std::string& f) { return f.find("Meetings") < f.find("Email"); }},
        {"colour",
         [&] {
             ui.colorAnswers.push_back(RGB(1, 2, 3));
             Command(ID_ITEM_COLOR, "Work/");
         },
         [](const std::string& f) { return f.find("\"1,2,3\"") != std::string::npos; }},
        {"delete",
         [&] {
             ui.answers.push_back(IDYES);
             Command(ID_ITEM_DELETE, "Admin/Meetings/");
         },
         [](const std::string& f) { return f.find("Meetings") == std::string::npos; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxes = ui.boxes.size();
        c.edit();
        EXPECT_TRUE(app->Document()->IsModified());
        EXPECT_TRUE(Frame().AutosaveTimer()->isActive());
        EXPECT_TRUE(ProcessEventsUntil([&] { return c.saved(File()); }, 5000)) << File();
        EXPECT_FALSE(app->Document()->IsModified());
        EXPECT_EQ(ui.boxes.size(), boxes + (c.name == std::string("delete"))) << "no question";
    }
}

// An edit made just before the end of the run (the session logs out) is saved on the way out.
TEST_F(KRNMgrTreeAutosave, TheEndOfTheRunSavesAWaitingEdit) {
    Model().ValidateItemEdit(Item("Work/Project2/"), "LastMinute", "");
    ASSERT_TRUE(Frame().AutosaveTimer()->isActive());
    app->ExitInstance();
    EXPECT_NE(File().find("\"LastMinute\""), std::string::npos) << File();
    EXPECT_TRUE(ui.boxes.empty());
}

// The dated backup copy of a private document is as private as the document.
TEST_F(KRNMgrTreeAutosave, BackupCopiesKeepTheDocumentsPermissions) {
    ASSERT_EQ(chmod(doc.c_str(), 0600), 0);
    Model().ValidateItemEdit(Item("Work/Project2/"), "Private", "");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !app->Document()->IsModified(); }, 5000));
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.File("Backup"))) {
        struct stat st;
        ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
        ++copies;
    }
    EXPECT_GE(copies, 1);
    struct stat st;
    ASSERT_EQ(stat(doc.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
