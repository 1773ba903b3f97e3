#include <string>
#include <vector>

#include "Viewer/PageFile.h"
#include "tests/Viewer/ViewerTestSupport.h"

namespace {

// A document of ten pages shown in an 11-inch window.
class PageNavigateTest : public ViewerTest {
  protected:
    void SetUp() override {
        ViewerTest::SetUp();
        std::vector<std::string> lines;
        for (int page = 1; page <= 10; ++page) {
            if (page > 1) lines.push_back("@NEWPAGE@<br>");
            lines.push_back("Page " + std::to_string(page) + "<br>");
        }
        doc.Open(WritePages("ten.fpg", lines).c_str());
        CRecordingDrawContext dc(LetterWindow());
        doc.Paint(dc);
        doc.SetBeepHandler([this] { ++beeps; });
        ui.invalidations = 0;
    }

    CScriptedUiHost ui;
    CPageFile doc;
    int beeps = 0;
};

}  // namespace

TEST_F(PageNavigateTest, GoToPageWrapsAroundBothEnds) {
    ASSERT_EQ(doc.GetPageCount(), 10);
    const struct {
        int from, page, step, to, unchanged;
    } cases[] = {
        {10, 0, 1, 1, 0},   // next on the last page
        {1, 0, -1, 10, 0},  // previous on the first page
        {4, 0, 1, 5, 0},   {4, 7, 0, 7, 0}, {4, 4, 0, 4, 1}, {4, 0, 0, 4, 1}, {4, 11, 0, 1, 0},
    };
    for (const auto& c : cases) {
        doc.GoToPage(c.from, 0, 0);
        doc.SetScrollOffset(2);
        EXPECT_EQ(doc.GoToPage(c.page, c.step, 0), c.unchanged) << c.from << " " << c.page;
        EXPECT_EQ(doc.GetCurrentPage(), c.to) << c.from << " " << c.page;
        EXPECT_EQ(doc.GetScrollOffset(), c.unchanged ? 2 : 0);
    }
    EXPECT_EQ(ui.invalidations, 0);
    doc.NextPage(1);
    EXPECT_EQ(ui.invalidations, 1);
    EXPECT_EQ(ui.statusTexts.back(), "Portrait (" + home.File("ten.fpg") + ")");
}

TEST_F(PageNavigateTest, ScrollingPastThePageEdgeBeepsAndTurnsThePage) {
    doc.GoToPage(3, 0, 0);
    doc.SetScrollOffset(10.0);
    doc.ScrollDown();
    EXPECT_EQ(doc.GetScrollOffset(), 10.5);
    EXPECT_EQ(beeps, 0);
    doc.ScrollDown();  // from 10.5 on an 11-inch page: the next page from the top
    EXPECT_EQ(doc.GetCurrentPage(), 4);
    EXPECT_EQ(doc.GetScrollOffset(), 0);
    EXPECT_EQ(beeps, 1);
    doc.ScrollUp();  // above the top: the bottom of the previous page
    EXPECT_EQ(doc.GetCurrentPage(), 3);
    EXPECT_EQ(doc.GetScrollOffset(), 10.5);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(ui.invalidations, 3);

    doc.GoToPage(1, 0, 0);
    doc.ScrollUp();
    EXPECT_EQ(doc.GetCurrentPage(), 10);
    doc.SetScrollOffset(10.5);
    doc.ScrollDown();
    EXPECT_EQ(doc.GetCurrentPage(), 1);

    // The wheel: away from the user scrolls up, a step per 120.
    doc.SetScrollOffset(5);
    doc.OnMouseWheel(0, 240, 10, 20);
    EXPECT_EQ(doc.GetScrollOffset(), 4);
    doc.OnMouseWheel(0, -120, 10, 20);
    EXPECT_EQ(doc.GetScrollOffset(), 4.5);
    EXPECT_TRUE(Logged("TEST: nFlags=0, Delta= 240, pt=  10/20"));
}

TEST_F(PageNavigateTest, TheScrollBarSpansAllPages) {
    doc.OnScrollBar(SB_THUMBTRACK, 10000);  // the middle of ten pages: page 6 at its top
    EXPECT_EQ(doc.GetCurrentPage(), 6);
    EXPECT_EQ(doc.GetScrollOffset(), 0);
    EXPECT_EQ(doc.GetScrollBarPos(), 10000);
    EXPECT_EQ(ui.waitCursor, (std::vector<int>{1, 0}));

    doc.OnScrollBar(SB_THUMBPOSITION, 15000);
    EXPECT_EQ(doc.GetCurrentPage(), 8);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), 5.5);
    EXPECT_EQ(doc.GetScrollBarPos(), 15000);
    doc.OnScrollBar(SB_THUMBTRACK, PAGE_SCROLL_RANGE);
    EXPECT_EQ(doc.GetCurrentPage(), 10);
    EXPECT_EQ(doc.GetScrollOffset(), 0);

    doc.OnScrollBar(SB_PAGEDOWN, 0);
    EXPECT_EQ(doc.GetCurrentPage(), 1);
    doc.OnScrollBar(SB_PAGEUP, 0);
    EXPECT_EQ(doc.GetCurrentPage(), 10);
    doc.OnScrollBar(SB_LINEDOWN, 0);
    EXPECT_EQ(doc.GetScrollOffset(), 0.5);
    doc.OnScrollBar(SB_LINEUP, 0);
    EXPECT_EQ(doc.GetScrollOffset(), 0);
    doc.OnScrollBar(SB_ENDSCROLL, 3000);
    EXPECT_EQ(doc.GetCurrentPage(), 10);
    EXPECT_EQ(doc.GetScrollBarPos(), 18000);
}

TEST_F(PageNavigateTest, GotoPageRefusesWhatIsNoPage) {
    const struct {
        const char* text;
        int page;
    } cases[] = {{"7", 7}, {"0", 0}, {"", 0}, {"abc", 0}, {"3a", 0}, {"-2", 0}, {"99", 99}};
    for (const auto& c : cases) EXPECT_EQ(CPageFile::ParsePageNumber(c.text), c.page) << c.text;

    EXPECT_EQ(doc.GotoPageCommand("99"), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Invalid Page Number 99");
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(doc.GetCurrentPage(), 1);
    EXPECT_EQ(doc.GotoPageCommand("4"), 0);
    EXPECT_EQ(doc.GetCurrentPage(), 4);
    EXPECT_EQ(ui.invalidations, 1);
}

// Scrolling continuously runs from a page's bottom into the next page's top (a quarter inch
// of desk between them) and back, without beeps, and stops at the ends of the document.
TEST_F(PageNavigateTest, ContinuousScrollingRunsAcrossPagesAndStopsAtTheEnds) {
    CDeviceCaps caps = LetterWindow();
    caps.physicalWidth = 816;  // a Letter sheet in a window of five inches
    caps.physicalHeight = 1056;
    caps.height = 480;
    CRecordingDrawContext dc(caps);
    doc.Paint(dc);
    doc.SetContinuous(1);
    EXPECT_EQ(Setting("Continuous"), "YES");
    for (int i = 0; i < 23; ++i) doc.ScrollDown();  // 11.5 inches: past 11 + 0.25
    EXPECT_EQ(doc.GetCurrentPage(), 2);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), 0.25);
    doc.ScrollUp();
    EXPECT_EQ(doc.GetCurrentPage(), 1);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), 11.0);
    doc.ScrollScreen(1);  // most of the window: into page 2
    EXPECT_EQ(doc.GetCurrentPage(), 2);

    doc.GoToPage(1, 0, 0);
    doc.ScrollUp();  // the top of the document stops it
    EXPECT_EQ(doc.GetCurrentPage(), 1);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), 0);
    doc.GoToPage(10, 0, 0);
    for (int i = 0; i < 30; ++i) doc.ScrollDown();
    EXPECT_EQ(doc.GetCurrentPage(), 10);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), 6.0);  // the page's end at the window's bottom
    EXPECT_EQ(beeps, 0);

    // The page below the current one is drawn where it shows, the current page stays.
    doc.GoToPage(3, 0, 0);
    CRecordingDrawContext below(caps);
    doc.PaintPageBelow(below, 4, 2.0);
    EXPECT_EQ(Calls(below, {"TextOut"}), std::vector<std::string>{"TextOut 0,192|Page 4"});
    EXPECT_EQ(doc.GetCurrentPage(), 3);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), 0);
    doc.SetContinuous(0);
    EXPECT_EQ(Setting("Continuous"), "NO");
}
