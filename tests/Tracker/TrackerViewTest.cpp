// What the model asks of its window through the commands of the window: the context menu and
// the window commands, and the event-list tooltip once the window can show one.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Tracker/CommandIds.h"
#include "tests/Tracker/TrackerFixture.h"
#include "tests/support/TrackerViewSupport.h"

namespace {

class TrackerViewTest : public TrackerTest {
  protected:
    // The point in the middle of the item's box.
    POINT At(const char* path) {
        CTaskItem* item = Item(path);
        item->rect = {10, 10 + 100 * boxes, 90, 90 + 100 * boxes};
        ++boxes;
        return {50, item->rect.top + 40};
    }

    CRecordingTrackerView window;
    int boxes = 0;
};

TEST_F(TrackerViewTest, WindowCommandsGoToTheWindowWithTheirItem) {
    const POINT email = At("Work/Email/"), stop = At("STOP/");
    // Without a window nothing is asked of one.
    EXPECT_EQ(model->DispatchCommand(CTrackerModel::CMD_RBUTTON_UP, &email), 0);
    model->view = &window;
    EXPECT_EQ(model->DispatchCommand(CTrackerModel::CMD_RBUTTON_UP, &email), 0);
    EXPECT_EQ(model->DispatchCommand(ID_ITEM_RENAME, nullptr), 0);
    EXPECT_EQ(model->DispatchCommand(ID_SUMMARY_REPORT, nullptr), 0);
    // The Stop task has no context menu: the user is told instead.
    EXPECT_EQ(model->DispatchCommand(CTrackerModel::CMD_RBUTTON_UP, &stop), 0);
    const std::vector<std::pair<int, CTaskItem*>> expected = {
        {CTrackerModel::CMD_RBUTTON_UP, Item("Work/Email/")},
        {ID_ITEM_RENAME, Item("Work/Email/")},  // the item last clicked
        {ID_SUMMARY_REPORT, nullptr}};
    EXPECT_EQ(window.commands, expected);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Stop Task cannot be modified");
}

TEST_F(TrackerViewTest, TheTooltipIsAskedForOnlyWhenTheWindowCanShowIt) {
    const POINT email = At("Work/Email/");
    model->view = &window;
    window.tips = false;
    EXPECT_EQ(model->DispatchCommand(CTrackerModel::CMD_MOUSE_MOVE, &email), 0);
    EXPECT_EQ(window.tipsShown, 0);
    EXPECT_TRUE(model->tipText.IsEmpty());

    window.tips = true;
    EXPECT_EQ(model->DispatchCommand(CTrackerModel::CMD_MOUSE_MOVE, &email), 0);
    EXPECT_EQ(window.tipsShown, 1);
    EXPECT_NE(std::string(model->tipText).find("Work/Email/"), std::string::npos)
        << static_cast<const char*>(model->tipText);

    model->flags |= TRK_NO_TOOLTIP;
    EXPECT_EQ(model->DispatchCommand(CTrackerModel::CMD_MOUSE_MOVE, &email), 0);
    EXPECT_EQ(window.tipsShown, 1);
}

}  // namespace
