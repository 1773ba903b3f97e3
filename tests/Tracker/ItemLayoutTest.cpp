// The item view's layout: category bands by weight with the Stop strip at the bottom, the
// columns, the rows of branches and sub-branches, and boxes that tile the area.

#include <gtest/gtest.h>

#include "Tracker/ItemLayout.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

// A and B without branches (weight 2 each), Stop in the middle of the list, C with three
// branches of which C2 has two sub-branches (weight 7).
const char kWeighted[] = R"(<ROOT><SystemSection><Title>T</Title></SystemSection>
<CategorySection>
  <Category Name="A" Color="Red"/>
  <Category Name="Stop" Color="Grey"/>
  <Category Name="B" Color="Blue"/>
  <Category Name="C" Color="Green">
    <Branch Name="C1"/>
    <Branch Name="C2"><SubBranch Name="S1"/><SubBranch Name="S2"/></Branch>
    <Branch Name="C3"/>
  </Category>
</CategorySection></ROOT>)";

class ItemLayout : public TrackerTest {
  protected:
    void SetUp() override {
        TrackerTest::SetUp();
        ASSERT_EQ(LoadTaskText(*model, kWeighted), 0);
    }
    static RECT Box(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
};

TEST_F(ItemLayout, BandsByWeightColumnsAndRows) {
    // 600 high with a Stop strip of 42: 558 pixels for weights 2, 2 and 7 (11).
    EXPECT_EQ(LayoutItems(*model, 900, 600, 42), 9);
    EXPECT_EQ(model->clientWidth, 900);
    EXPECT_EQ(model->clientHeight, 600);

    EXPECT_EQ(Item("A/")->rect, Box(0, 0, 900, 101));    // 558 x 2 / 11
    EXPECT_EQ(Item("B/")->rect, Box(0, 101, 900, 202));  // 558 x 4 / 11
    EXPECT_EQ(Item("C/")->rect, Box(0, 202, 297, 558));  // the last 7/11; 33 % of 900 wide
    EXPECT_EQ(Item("Stop/")->rect, Box(0, 558, 900, 600));

    // Branches: equal rows of 356 / 3 = 118, the last one reaching the band's bottom; those
    // without sub-branches reach the right edge, C2 ends at the second column.
    EXPECT_EQ(Item("C/C1/")->rect, Box(297, 202, 900, 320));
    EXPECT_EQ(Item("C/C2/")->rect, Box(297, 320, 594, 438));
    EXPECT_EQ(Item("C/C3/")->rect, Box(297, 438, 900, 558));
    EXPECT_EQ(Item("C/C2/S1/")->rect, Box(594, 320, 900, 379));
    EXPECT_EQ(Item("C/C2/S2/")->rect, Box(594, 379, 900, 438));
}

TEST_F(ItemLayout, ColumnWidthsAndStopStrip) {
    model->colWidth0 = 20;
    model->colWidth1 = 50.5f;
    LayoutItems(*model, 1000, 400, StopStripHeight(15, 1.0));  // 2 x 15 + 12 = 42
    EXPECT_EQ(Item("Stop/")->rect, Box(0, 358, 1000, 400));
    EXPECT_EQ(Item("C/")->rect.right, 200);
    EXPECT_EQ(Item("C/C2/")->rect,
              Box(200, Item("C/C2/")->rect.top, 705, Item("C/C2/")->rect.bottom));
    EXPECT_EQ(Item("C/C2/S1/")->rect.left, 705);

    // A printer at 600 dpi against a screen at 96 scales the strip: 42 x 6.25.
    EXPECT_EQ(StopStripHeight(15, 600.0 / 96), 263);
}

// Every pixel of the area lies in exactly one box, and ItemAt finds that one.
TEST_F(ItemLayout, BoxesTileTheArea) {
    for (const auto& [w, h] : {std::pair{900, 600}, std::pair{333, 101}, std::pair{57, 50}}) {
        LayoutItems(*model, w, h, 30);
        for (int y = 0; y < h; y += 1 + h / 97) {
            for (int x = 0; x < w; x += 1 + w / 89) {
                int hits = 0;
                for (unsigned long id = 1;
                     id <= static_cast<unsigned long>(model->tree.GetNumNode()); ++id) {
                    const CTaskItem* item = model->ItemOfNode(id);
                    if (!item) continue;
                    const RECT& r = item->rect;
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ++hits;
                }
                ASSERT_EQ(hits, 1) << w << "x" << h << " at " << x << "," << y;
                ASSERT_NE(model->ItemAt(POINT{x, y}), nullptr);
            }
        }
    }
}

// A tree edit is laid out at the next pass: a moved branch takes its new row, a new column
// splits a branch's row.
TEST_F(ItemLayout, EditsTakeTheirPlaceAtTheNextPass) {
    LayoutItems(*model, 900, 600, 42);
    ASSERT_EQ(model->MoveItem(Item("C/C3/"), MOVE_TOP), 0);
    LayoutItems(*model, 900, 600, 42);
    EXPECT_EQ(Item("C/C3/")->rect, Box(297, 202, 900, 320));
    EXPECT_EQ(Item("C/C2/")->rect, Box(297, 320, 594, 438));
    EXPECT_EQ(Item("C/C1/")->rect, Box(297, 438, 900, 558));  // exchanged with C3

    ASSERT_EQ(model->AddColumnItem(Item("A/")), 0);
    LayoutItems(*model, 900, 600, 42);
    // A now weighs 3 of 12.
    EXPECT_EQ(Item("A/")->rect, Box(0, 0, 297, 139));
    EXPECT_EQ(Item("A/(New)/")->rect, Box(297, 0, 900, 139));
}

}  // namespace
