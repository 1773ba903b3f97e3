// Undo and redo of the task-tree edits in one order with the interval edits: each edit taken
// back gives the document text it had, and the running item keeps running.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Tracker/EventCatchUp.h"
#include "Tracker/HistoryCarry.h"
#include "Tracker/TreeUndo.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

class TreeUndoTest : public TrackerTest {
  protected:
    // The document as Save writes it (to its own name: the history stays its own).
    std::string Text() {
        CTxt error;
        EXPECT_GE(model->Save(home.File("tasks.krn").c_str(), error), 0)
            << static_cast<const char*>(error);
        return ReadFileText(home.File("tasks.krn"));
    }
    int Undo(bool redo = false) {
        std::string what;
        CTxt error;
        const int rc = UndoLatestEdit(*model, redo, what, error);
        lastWhat = what;
        return rc;
    }
    std::string lastWhat;
};

TEST_F(TreeUndoTest, EachTreeEditUndoneAndRedoneGivesTheDocumentBack) {
    struct Case {
        const char* name;
        std::function<int()> edit;
        const char* what;
    };
    const Case cases[] = {
        {"insert", [this]() { return model->InsertItem(Item("Work/Email/"), 0); },
         "insert Work/(New)/"},
        {"rename",
         [this]() { return model->ValidateItemEdit(Item("Work/Email/"), "Mail", "12.50"); },
         "rename Work/Email/ to Work/Mail/"},
        {"delete",
         [this]() {
             ui.answers.push_back(IDYES);
             return model->DeleteItem(Item("Work/Email/"));
         },
         "delete Work/Email/"},
        {"move", [this]() { return model->MoveItem(Item("Work/Email/"), 1); }, "move Work/Email/"},
        {"colour",
         [this]() {
             ui.colorAnswers.push_back(RGB(1, 2, 3));
             return model->SetItemColour(Item("Work/Email/Inbox/")) == 1 ? 0 : -1;
         },
         "colour of Work/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewModel();
        const std::string before = Text();
        ASSERT_EQ(c.edit(), 0);
        const std::string after = Text();
        ASSERT_NE(after, before);

        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(lastWhat, c.what);
        EXPECT_EQ(Text(), before);
        // The items are rebuilt and usable: the second level keeps its counts and colours.
        EXPECT_EQ(Item("Work/Email/")->descendantCount, 2);
        EXPECT_EQ(Item("Work/Email/Inbox/")->colour, RGB(128, 255, 128));

        ASSERT_EQ(Undo(true), 0);
        EXPECT_EQ(Text(), after);
        ASSERT_EQ(Undo(), 0);
        EXPECT_EQ(Text(), before);
        EXPECT_EQ(Undo(), 1);  // nothing older in this run, and no journal
    }
}

TEST_F(TreeUndoTest, TheRunningItemKeepsRunningAcrossAnUndoAndANewEditDropsRedo) {
    clock.Advance(60);
    model->Select(Item("Work/Email/Inbox/"), 1);
    ASSERT_NE(model->activeItem, nullptr);
    ASSERT_EQ(model->MoveItem(Item("Work/Project1/"), 2), 0);  // the running item's branch moves
    ASSERT_EQ(Undo(), 0);
    CTaskItem* inbox = Item("Work/Email/Inbox/");
    EXPECT_EQ(model->activeItem, inbox);
    EXPECT_TRUE(inbox->flags & ITEM_ACTIVE);
    EXPECT_TRUE(Item("Work/Email/")->flags & ITEM_ON_ACTIVE_PATH);

    ASSERT_EQ(model->ValidateItemEdit(Item("Consulting/"), "Advice", "60"), 0);
    EXPECT_EQ(Undo(true), 1);  // the move undone before can no longer come back
}

TEST_F(TreeUndoTest, ARenameWithItsPastIsUndoneInTwoStepsNewestFirst) {
    const char history[] =
        "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,"
        "ItemPath\r\n"
        "user1,,Login,3/2/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
        "user1,Work,Email,3/2/2008 09:00:00,3/2/2008 10:00:00,1:00:00,3600,2,BRANCH,12.50,"
        "Work/Email/\r\n"
        "user1,,Logout,3/2/2008 08:00:00,3/2/2008 10:00:00,2:00:00,7200,0,SYSTEM,,Logout\r\n";
    WriteFileText(home.File("tasks.csv"), history);
    model->recordsSession = false;
    model->flags |= TRK_EVENTS_MDB;
    model->flags &= ~TRK_EVENTS_ODBC;
    CTxt error;
    ASSERT_GE(model->LoadEvents(error), 0);
    ASSERT_EQ(model->OpenEventDatabases(error), 0) << static_cast<const char*>(error);
    ASSERT_GE(CatchUpEventTable(model->accessDb, home.File("tasks.csv").c_str(), error), 0);
    const std::string tree = Text();

    // As the rename dialog does it: the name, then the past.
    ASSERT_EQ(model->ValidateItemEdit(Item("Work/Email/"), "Mail", "12.50"), 0);
    ASSERT_EQ(CarryRenameToHistory(*model, "Work/Email/", "Work/Mail/", error), 1)
        << static_cast<const char*>(error);
    const std::string renamedTree = Text();
    const std::string carried = History();
    ASSERT_NE(carried.find("Work/Mail/"), std::string::npos);

    ASSERT_EQ(Undo(), 0);  // the past first: the history is back, the name not yet
    EXPECT_EQ(History(), history);
    EXPECT_EQ(Text(), renamedTree);
    ASSERT_EQ(Undo(), 0);
    EXPECT_EQ(Text(), tree);

    ASSERT_EQ(Undo(true), 0);
    ASSERT_EQ(Undo(true), 0);
    EXPECT_EQ(Text(), renamedTree);
    EXPECT_EQ(History(), carried);
}

}  // namespace
