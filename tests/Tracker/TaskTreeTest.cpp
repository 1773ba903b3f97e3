/*
 * Tests the tracker model's task tree through the TrackerTest fixture: building one CTaskItem for
 * each element of the first three levels, finding items by level and path and by point, and
 * editing, inserting, adding columns, deleting, moving, colouring and clearing. Each test works on
 * the fixture's task document, or on a small one loaded by LoadTaskText, and checks both the item
 * and its element, since a change must reach the document as well as the item. Boxes and colour
 * choices go through the fixture's ui recorder, whose queued answers are returned as the user's
 * replies.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/Graph/HLXGraph.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

class TaskTree : public TrackerTest {
  protected:
    // Returns "(none)" for a missing attribute, so a test can tell an absent Rate from an empty
    // one.
    std::string Attr(const CTaskItem* item, const char* name) {
        const PlainNodeAttr* a = item->element->FindAttr(name);
        return a ? a->GetValue() : "(none)";
    }
    // Names of the items carried by the children of an element.
    std::string ChildNames(const PlainNode* element) {
        std::string out;
        for (int i = 0; i < element->GetNumChildren(); ++i) {
            // An element with no item is shown as "-".
            const CTaskItem* c = CTaskItem::FromNode(element->GetChild(i));
            out += out.empty() ? "" : ",";
            out += c ? static_cast<const char*>(c->name) : "-";
        }
        return out;
    }
    // Ticks the clock and starts tracking an item.
    void Click(CTaskItem* item, int seconds = 60) {
        // Advancing the clock first gives each selection its own time.
        clock.Advance(seconds);
        model->Select(item, 1);
    }
};

TEST_F(TaskTree, BuildsOneItemPerElementOfTheFirstThreeLevels) {
    // STOP is an ordinary category element and is listed in document order.
    EXPECT_EQ(ChildNames(model->categorySection), "Work,Consulting,Category#3,STOP");
    CTaskItem* work = Item("Work/");
    CTaskItem* email = Item("Work/Email/");
    CTaskItem* inbox = Item("Work/Email/Inbox/");
    EXPECT_EQ(ChildNames(email->element), "Inbox,Outbox");
    EXPECT_EQ(Item("Category#3/Branch#1/")->parent, Item("Category#3/"));

    EXPECT_EQ(work->level, ITEM_CATEGORY);
    EXPECT_EQ(email->level, ITEM_BRANCH);
    EXPECT_EQ(inbox->level, ITEM_SUBBRANCH);
    EXPECT_EQ(inbox->parent, email);
    EXPECT_EQ(email->parent, work);
    EXPECT_EQ(work->parent, nullptr);
    EXPECT_EQ(inbox->model, model.get());
    EXPECT_EQ(CTaskItem::FromNode(inbox->element), inbox);
    // Every element below counts. Work's 4 are Project1, Email, Inbox and Outbox.
    EXPECT_EQ(work->descendantCount, 4);
    EXPECT_EQ(email->descendantCount, 2);
    EXPECT_EQ(inbox->descendantCount, 0);

    // Colours: the category's own, copied below it; white without one.
    EXPECT_EQ(work->colour, RGB(128, 255, 128));
    EXPECT_EQ(inbox->colour, RGB(128, 255, 128));
    EXPECT_EQ(Item("Consulting/ClientA/")->colour, CHLXGraph::GetColorRef("Yellow"));
    EXPECT_EQ(Item("Category#3/Branch#1/")->colour, RGB(255, 255, 255));

    EXPECT_EQ(email->rate, 12.5f);
    EXPECT_EQ(inbox->rate, 0.0f);
    // Inbox's own rate is 0, so its effective rate comes from Email.
    EXPECT_EQ(inbox->GetEffectiveRate(), 12.5f);

    // The Stop task is recognised in any case, and only it.
    EXPECT_TRUE(Item("STOP/")->flags & ITEM_STOP);
    EXPECT_FALSE(work->flags & ITEM_STOP);
}

TEST_F(TaskTree, ElementsBelowTheThirdLevelCarryNoItem) {
    ASSERT_EQ(LoadTaskText(*model,
                           "<R><SystemSection/><CategorySection>"
                           "<A Name='Top'><B Name='Mid'><C Name='Low'><D Name='Deep'/>"
                           "</C></B></A></CategorySection></R>"),
              0);
    CTaskItem* low = Item("Top/Mid/Low/");
    ASSERT_EQ(low->element->GetNumChildren(), 1);
    EXPECT_EQ(CTaskItem::FromNode(low->element->GetChild(0)), nullptr);
    // Level 3 has no items, so no path reaches Deep.
    EXPECT_EQ(model->FindItemByPath(3, "Top/Mid/Low/Deep/"), nullptr);
    // Deep carries no item but is still counted.
    EXPECT_EQ(low->descendantCount, 1);  // every element below counts
}

TEST_F(TaskTree, FindsItemsByLevelAndPathWithoutCase) {
    CTaskItem* email = Item("Work/Email/");
    // The level is the depth from 0 to 2 and the path ignores case. The trailing slash is
    // required, as the next lines show.
    EXPECT_EQ(model->FindItemByPath(1, "WORK/email/"), email);
    EXPECT_EQ(model->FindItemByPath(0, "Work/Email/"), nullptr);  // the level must match
    EXPECT_EQ(model->FindItemByPath(1, "Work/Email"), nullptr);

    CTaskEvent event;
    event.level = 2;
    event.itemPath = "work/email/inbox/";
    EXPECT_EQ(model->FindItemForEvent(&event), Item("Work/Email/Inbox/"));
    // An event at level -1, such as Login, maps to no item.
    event.level = -1;
    event.itemPath = "Login";
    EXPECT_EQ(model->FindItemForEvent(&event), nullptr);

    // Two categories of one name: the first in node order.
    ASSERT_EQ(LoadTaskText(*model,
                           "<R><SystemSection/><CategorySection><C Name='Dup'/>"
                           "<C Name='Other'/><C Name='dup'/></CategorySection></R>"),
              0);
    // The names match without case, and the first element in node order wins.
    EXPECT_EQ(model->FindItemByPath(0, "DUP/"),
              CTaskItem::FromNode(model->categorySection->GetChild(0)));
}

TEST_F(TaskTree, ItemAtFindsTheBoxUnderThePoint) {
    CTaskItem* work = Item("Work/");
    CTaskItem* project = Item("Work/Project1/");
    // Each rect is left, top, right, bottom.
    work->rect = {0, 0, 100, 50};
    project->rect = {100, 0, 200, 25};
    EXPECT_EQ(model->ItemAt({0, 0}), work);
    EXPECT_EQ(model->ItemAt({99, 49}), work);
    // The point (100,10) lies on Work's right edge, so it falls to Project1. (150,25) lies on
    // Project1's bottom edge and hits nothing.
    EXPECT_EQ(model->ItemAt({100, 10}), project);  // right and bottom lie outside a box
    EXPECT_EQ(model->ItemAt({150, 25}), nullptr);
    EXPECT_EQ(model->ItemAt({-1, 0}), nullptr);
}

TEST_F(TaskTree, EditRefusesBadNamesAndRates) {
    struct Case {
        std::string name;
        const char* rate;
        int result;
        std::string message;
    };
    // An empty name is refused with -3, the same code as a bad character. A rate of "nan" is
    // refused as too large.
    const Case cases[] = {
        {std::string(256, 'a'), "", -2, "Item Name is too long (Max 255, Len=256)"},
        {"Work/Home", "", -3,
         "Item Name contains invalid character '/'\r\n\r\nUse Letters,Numbers or _"},
        {"", "", -3, "Item Name contains invalid character '\xff'\r\n\r\nUse Letters,Numbers or _"},
        // A line break would split every event line of the item.
        {"A\nmallory", "", -3,
         "Item Name contains invalid character '\n'\r\n\r\nUse Letters,Numbers or _"},
        {"A\tB", "", -3,
         "Item Name contains invalid character '\t'\r\n\r\nUse Letters,Numbers or _"},
        {"Good", "-1", -4, "Rate cannot be negative (-1)"},
        {"Good", "999999.01", -5, "Rate too large (999999.01)"},
        {"Good", "nan", -5, "Rate too large (nan)"},
    };
    CTaskItem* project = Item("Work/Project1/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui.boxes.clear();
        // Each refusal shows exactly one error box and leaves both the item's name and the Name
        // attribute unchanged.
        EXPECT_EQ(model->ValidateItemEdit(project, c.name.c_str(), c.rate), c.result);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.message);
        EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_STREQ(project->name, "Project1");
        EXPECT_EQ(Attr(project, "Name"), "Project1");
    }
    ui.boxes.clear();
    // A null item returns -1 before any box is shown.
    EXPECT_EQ(model->ValidateItemEdit(nullptr, "x", ""), -1);  // silently
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TaskTree, EditAppliesNameAndRateToItemAndElement) {
    CTaskItem* email = Item("Work/Email/");
    CTaskItem* inbox = Item("Work/Email/Inbox/");
    const std::string longest(255, 'x');
    // 255 characters and a rate of 999999 are accepted. The Rate attribute is written with two
    // decimals.
    EXPECT_EQ(model->ValidateItemEdit(email, longest.c_str(), "999999"), 0);
    EXPECT_EQ(email->rate, 999999.0f);
    EXPECT_EQ(Attr(email, "Rate"), "999999.00");

    ASSERT_EQ(model->ValidateItemEdit(email, "Mail (all) +_=$@!~#*-", "0"), 0);
    EXPECT_STREQ(email->name, "Mail (all) +_=$@!~#*-");
    EXPECT_EQ(Attr(email, "Name"), "Mail (all) +_=$@!~#*-");
    EXPECT_EQ(email->rate, 0.0f);
    EXPECT_EQ(Attr(email, "Rate"), "");  // the old rate no longer counts
    EXPECT_TRUE(ui.boxes.empty());
    // Paths below follow the new name.
    EXPECT_EQ(model->FindItemByPath(2, "Work/Mail (all) +_=$@!~#*-/Inbox/"), inbox);
    EXPECT_EQ(model->FindItemByPath(2, "Work/Email/Inbox/"), nullptr);

    CTaskItem* project = Item("Work/Project1/");
    ASSERT_EQ(model->ValidateItemEdit(project, "Project1", ""), 0);
    EXPECT_EQ(Attr(project, "Rate"), "(none)");  // no rate: no attribute added
    ASSERT_EQ(model->ValidateItemEdit(project, "Project1", "7.5"), 0);
    EXPECT_EQ(Attr(project, "Rate"), "7.50");
}

TEST_F(TaskTree, InsertAddsANewSiblingElementAndOpensTheEditor) {
    std::vector<CTaskItem*> edited;
    // The editor is cancelled each time, yet the inserted element stays, as the child list below
    // shows.
    model->editItemDialog = [&](CTaskItem* item) {
        edited.push_back(item);
        return IDCANCEL;
    };
    CTaskItem* work = Item("Work/");
    CTaskItem* inbox = Item("Work/Email/Inbox/");
    // Trace: a flag of 1 puts the new sibling before Inbox, giving (New),Inbox,Outbox. Then 0 puts
    // one after it, giving (New),Inbox,(New),Outbox.
    ASSERT_EQ(model->InsertItem(inbox, 1), 0);
    ASSERT_EQ(model->InsertItem(inbox, 0), 0);
    EXPECT_EQ(ChildNames(inbox->parent->element), "(New),Inbox,(New),Outbox");
    ASSERT_EQ(edited.size(), 2u);
    CTaskItem* added = edited[0];
    EXPECT_EQ(CTaskItem::FromNode(inbox->parent->element->GetChild(0)), added);
    // The tag follows the level, and Name is the only attribute given.
    EXPECT_STREQ(added->element->GetTag(), "SubBranch");
    ASSERT_EQ(added->element->GetNumAttr(), 1);
    EXPECT_EQ(Attr(added, "Name"), "(New)");
    EXPECT_EQ(added->level, ITEM_SUBBRANCH);
    EXPECT_EQ(added->parent, inbox->parent);
    EXPECT_EQ(added->colour, inbox->colour);
    // Every ancestor counts the new element.
    EXPECT_EQ(inbox->parent->descendantCount, 4);
    EXPECT_EQ(work->descendantCount, 6);
    EXPECT_EQ(model->FindItemByPath(2, "Work/Email/(New)/"), added);

    // A new category beside a coloured one shows that colour until the next build.
    ASSERT_EQ(model->InsertItem(work, 0), 0);
    CTaskItem* category = edited.back();
    EXPECT_STREQ(category->element->GetTag(), "Category");
    EXPECT_EQ(category->colour, work->colour);
    model->BuildItems();
    EXPECT_EQ(model->FindItemByPath(0, "(New)/")->colour, RGB(255, 255, 255));
}

TEST_F(TaskTree, NewColumnOnlyForChildlessCategoriesAndBranches) {
    CTaskItem* project = Item("Work/Project1/");
    // A column can be added only under a category or branch that has no children. STOP and
    // Project1 qualify; Work has children and Inbox is a sub-branch.
    EXPECT_TRUE(CTrackerModel::CanAddColumn(Item("STOP/")));
    EXPECT_TRUE(CTrackerModel::CanAddColumn(project));
    EXPECT_FALSE(CTrackerModel::CanAddColumn(Item("Work/")));
    EXPECT_FALSE(CTrackerModel::CanAddColumn(Item("Work/Email/Inbox/")));
    EXPECT_EQ(model->AddColumnItem(Item("Work/Email/Inbox/")), -1);

    ASSERT_EQ(model->AddColumnItem(project), 0);
    CTaskItem* child = model->FindItemByPath(2, "Work/Project1/(New)/");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, project);
    EXPECT_STREQ(child->element->GetTag(), "SubBranch");
    // Work's count goes from 4 to 5.
    EXPECT_EQ(project->descendantCount, 1);
    EXPECT_EQ(Item("Work/")->descendantCount, 5);
    EXPECT_FALSE(CTrackerModel::CanAddColumn(project));
}

TEST_F(TaskTree, DeleteRemovesTheWholeSubtreeAfterConfirmation) {
    CTaskItem* work = Item("Work/");
    CTaskItem* email = Item("Work/Email/");
    model->hotItem = Item("Work/Email/Inbox/");

    // IDNO returns 1 and removes nothing.
    ui.answers = {IDNO};
    EXPECT_EQ(model->DeleteItem(email), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Are you sure to delete the following Item:\r\n\r\nName:\tEmail\r\n"
              "ItemPath:Work/Email/");
    // The second button, No, is the default.
    EXPECT_EQ(ui.boxes[0].type, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(ChildNames(work->element), "Project1,Email");

    ui.answers = {IDYES};
    EXPECT_EQ(model->DeleteItem(email), 0);
    EXPECT_EQ(ChildNames(work->element), "Project1");
    EXPECT_EQ(model->FindItemByPath(2, "Work/Email/Inbox/"), nullptr);
    EXPECT_EQ(model->tree.FindTag("SubBranch", 0, 0), nullptr);  // gone from the document
    // The hot item lay in the deleted subtree, so it is cleared. Work's count drops from 4 to 1.
    EXPECT_EQ(model->hotItem, nullptr);
    EXPECT_EQ(work->descendantCount, 1);

    // Without ConfirmDelete nothing is asked; the Stop task deletes like any category.
    model->flags &= ~TRK_CONFIRM_DELETE;
    ui.boxes.clear();
    EXPECT_EQ(model->DeleteItem(Item("STOP/")), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ChildNames(model->categorySection), "Work,Consulting,Category#3");
}

TEST_F(TaskTree, TheActivePathCannotBeDeletedOrTheActiveItemMoved) {
    model->flags &= ~TRK_CONFIRM_DELETE;
    CTaskItem* work = Item("Work/");
    CTaskItem* project = Item("Work/Project1/");
    // With Project1 active, neither Project1 nor its category can be deleted, and moving Project1
    // itself is refused with the same message.
    Click(project);
    EXPECT_EQ(model->DeleteItem(work), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Active Item 'Work' cannot be deleted - stop first");
    EXPECT_EQ(model->DeleteItem(project), -1);
    EXPECT_EQ(model->MoveItem(project, MOVE_DOWN), -1);
    EXPECT_EQ(ui.boxes.back().text, "Active Item 'Project1' cannot be deleted - stop first");
    EXPECT_EQ(ChildNames(work->element), "Project1,Email");
    // Moving an ancestor of the active item is allowed.
    EXPECT_EQ(model->MoveItem(work, MOVE_DOWN), 0);

    // Selecting STOP ends the active path, so Work can be deleted again.
    Click(Item("STOP/"));
    EXPECT_EQ(model->DeleteItem(work), 0);
    EXPECT_EQ(ChildNames(model->categorySection), "Consulting,Category#3,STOP");
}

TEST_F(TaskTree, MovesExchangeSiblings) {
    ASSERT_EQ(LoadTaskText(*model,
                           "<R><SystemSection/><CategorySection><C Name='A'/>"
                           "<C Name='B'/><C Name='C'/><C Name='D'/></CategorySection></R>"),
              0);
    struct Case {
        const char* item;
        int how;
        const char* order;
    };
    // Trace: TOP and BOTTOM exchange the item with the first or last sibling instead of shifting
    // the rest, so C to the top of A,B,C,D gives C,B,A,D. A move with nowhere to go leaves the
    // order and still returns 0.
    const Case cases[] = {
        {"A/", MOVE_UP, "A,B,C,D"},     {"D/", MOVE_DOWN, "A,B,C,D"}, {"C/", MOVE_TOP, "C,B,A,D"},
        {"C/", MOVE_BOTTOM, "D,B,A,C"}, {"B/", MOVE_DOWN, "D,A,B,C"}, {"B/", MOVE_UP, "D,B,A,C"},
        {"C/", MOVE_BOTTOM, "D,B,A,C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.how));
        EXPECT_EQ(model->MoveItem(Item(c.item), c.how), 0);
        EXPECT_EQ(ChildNames(model->categorySection), c.order);
    }
}

TEST_F(TaskTree, ColourIsAPropertyOfTheWholeCategory) {
    CTaskItem* inbox = Item("Work/Email/Inbox/");
    // The 16 custom colours are the category colours in order, and the remaining slots are white.
    COLORREF custom[16];
    model->GetCustomColours(custom);
    EXPECT_EQ(custom[0], RGB(128, 255, 128));
    EXPECT_EQ(custom[1], CHLXGraph::GetColorRef("Yellow"));
    EXPECT_EQ(custom[2], RGB(255, 255, 255));
    EXPECT_EQ(custom[3], CHLXGraph::GetColorRef("Grey"));
    EXPECT_EQ(custom[15], RGB(255, 255, 255));

    // Choosing the same colour returns 0. With the answer queue empty, the next call is cancelled
    // and also returns 0.
    ui.colorAnswers = {RGB(128, 255, 128)};  // the same colour: nothing changes
    EXPECT_EQ(model->SetItemColour(inbox), 0);
    EXPECT_EQ(model->SetItemColour(inbox), 0);  // cancelled

    ui.colorAnswers = {RGB(10, 20, 30)};
    // A new colour returns 1 and is written as "r,g,b" on the category's element only. Every item
    // below the category takes it.
    EXPECT_EQ(model->SetItemColour(inbox), 1);
    EXPECT_EQ(Attr(Item("Work/"), "Color"), "10,20,30");
    EXPECT_EQ(Attr(inbox, "Color"), "(none)");
    for (const char* path : {"Work/", "Work/Project1/", "Work/Email/", "Work/Email/Outbox/"})
        EXPECT_EQ(Item(path)->colour, RGB(10, 20, 30)) << path;
    EXPECT_EQ(Item("Consulting/")->colour, CHLXGraph::GetColorRef("Yellow"));

    // A category without a Color attribute gets one.
    ui.colorAnswers = {RGB(1, 2, 3)};
    CTaskItem* nameless = Item("Category#3/");
    // Renaming the attribute leaves the category with no Color attribute, so SetItemColour must
    // add one.
    nameless->element->FindAttr("Color")->SetName("Colour");
    EXPECT_EQ(model->SetItemColour(nameless), 1);
    EXPECT_EQ(Attr(nameless, "Color"), "1,2,3");
}

TEST_F(TaskTree, ClearForgetsTreeEventsAndItems) {
    Click(Item("Work/Project1/"));
    CTxt error;
    // The login event gives Clear events to forget, on top of the active item.
    model->OutputEvent(SystemEventItem(EVT_LOGIN), error, 'E');
    // After Clear the tree, events, active item and category section are all empty, so lookups
    // return null.
    model->Clear();
    EXPECT_EQ(model->tree.GetNumNode(), 0);
    EXPECT_EQ(model->events.GetSize(), 0);
    EXPECT_EQ(model->activeItem, nullptr);
    EXPECT_EQ(model->categorySection, nullptr);
    EXPECT_EQ(model->FindItemByPath(1, "Work/Project1/"), nullptr);
}

}  // namespace
