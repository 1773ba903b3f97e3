#include <unistd.h>

#include <string>
#include <vector>

#include "Viewer/PageFile.h"
#include "tests/Viewer/ViewerTestSupport.h"

namespace {

class PageFindTest : public ViewerTest {
  protected:
    // Opens path and paints it once in an 11-inch window, as the viewer does.
    void Show(const std::string& path) {
        doc.Open(path.c_str());
        CRecordingDrawContext dc(LetterWindow());
        doc.Paint(dc);
    }
    // Page of each of count searches in a row.
    std::vector<int> Hits(const char* text, int up, int matchCase, int count) {
        std::vector<int> pages;
        CTxt err;
        for (int i = 0; i < count; ++i) pages.push_back(doc.Find(text, up, matchCase, err));
        return pages;
    }

    CScriptedUiHost ui;
    CPageFile doc;
};

using Pages = std::vector<int>;

}  // namespace

TEST_F(PageFindTest, FindsOnAcrossPagesAndAroundTheEndBothWays) {
    Show(Data("three_pages.fpg"));
    EXPECT_EQ(Hits("shared", 0, 0, 4), (Pages{1, 2, 3, 1}));
    // The offset counts from the start of the hit's page.
    std::string file = ReadFileText(Data("three_pages.fpg"));
    EXPECT_EQ(doc.GetFindOffset(), static_cast<long long>(file.find("Shared")));
    EXPECT_STREQ(doc.GetLastFind(), "shared");
    EXPECT_EQ(Setting("LastFind"), "shared");

    CPageFile up;
    up.Open(Data("three_pages.fpg").c_str());
    CTxt err;
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) pages.push_back(up.Find("Shared word", 1, 1, err));
    EXPECT_EQ(pages, (Pages{1, 3, 2, 1}));
}

TEST_F(PageFindTest, SearchesTheRawBytesSoMarkupMatchesToo) {
    Show(Data("three_pages.fpg"));
    EXPECT_EQ(Hits("courier NEW", 0, 0, 1), Pages{1});
    EXPECT_EQ(doc.GetFindOffset(), 27);
    EXPECT_EQ(Hits("@newpage@<BR>", 0, 0, 3), (Pages{1, 2, 1}));
    EXPECT_EQ(Hits("courier NEW", 0, 1, 1), Pages{0});  // with matching case
}

TEST_F(PageFindTest, AHitEarlierOnTheOnlyPageIsFoundAroundTheEnd) {
    Show(WritePages("one.fpg", {"apple one<br>", "pear<br>", "apple two<br>"}));
    EXPECT_EQ(Hits("apple", 0, 0, 3), (Pages{1, 1, 1}));
    EXPECT_EQ(doc.GetFindOffset(), 0);
    EXPECT_EQ(Hits("apple", 1, 0, 1), Pages{1});
    EXPECT_EQ(doc.GetFindOffset(), 25);
    // The text at the very start of the file is found by the first search.
    CPageFile fresh;
    fresh.Open(home.File("one.fpg").c_str());
    CTxt err;
    EXPECT_EQ(fresh.Find("apple one", 0, 1, err), 1);
}

TEST_F(PageFindTest, PagesLargerThanOneReadAreSearchedInPieces) {
    // One page of 3 MB in lines of 80 bytes, read 1 MB and the text's length - 1 at a time:
    // one text lies across the end of the first read going down, the other across the
    // start of the first read going up.
    const long long mb = 1 << 20;
    std::vector<std::string> lines(3 * mb / 80 + 1, std::string(78, 'x'));
    const long long size = static_cast<long long>(lines.size()) * 80;
    const long long first = mb + 2, second = size - mb - 8;
    for (long long at : {first, second}) {
        ASSERT_LE(at % 80, 72);  // within one line
        lines[static_cast<size_t>(at / 80)].replace(static_cast<size_t>(at % 80), 6, "NEEDLE");
    }
    Show(WritePages("big.fpg", lines));
    for (int up : {0, 1}) {
        CPageFile fresh;
        fresh.Open(home.File("big.fpg").c_str());
        CTxt err;
        std::vector<long long> offsets;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(fresh.Find("needle", up, 0, err), 1) << up;
            offsets.push_back(fresh.GetFindOffset());
        }
        EXPECT_EQ(offsets, up ? (std::vector<long long>{second, first})
                              : (std::vector<long long>{first, second}));
    }
    // The last hit itself is no new hit: with case, the only other match is that one.
    EXPECT_EQ(Hits("NEEDLE", 0, 1, 1), Pages{1});
    EXPECT_EQ(Hits("NEEDLE", 0, 1, 1), Pages{1});
    lines[static_cast<size_t>(second / 80)].replace(static_cast<size_t>(second % 80), 6, "needle");
    Show(WritePages("big2.fpg", lines));
    EXPECT_EQ(Hits("NEEDLE", 0, 1, 2), (Pages{1, 0}));
}

TEST_F(PageFindTest, FindNextJumpsToTheHitOrSaysWhyNot) {
    Show(Data("three_pages.fpg"));
    EXPECT_EQ(doc.FindCommand("beta", 0, 0), 2);
    EXPECT_EQ(doc.GetCurrentPage(), 2);
    EXPECT_GT(doc.GetScrollOffset(), 0);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), doc.GetFindY());
    // The hit's place is its share of the page's bytes.
    long long size = doc.GetPageOffset(3) - doc.GetPageOffset(2);
    EXPECT_DOUBLE_EQ(doc.GetFindY(), 9.0 * 11 / static_cast<double>(size));

    // On the screen the drawn piece holding the hit gets an orange mark to its left, two
    // characters (2 x 6 pixels) wide and one line high, and a yellow ground; never on paper.
    doc.SetScrollOffset(0);
    CRecordingDrawContext screen(LetterWindow());
    doc.Paint(screen);
    EXPECT_EQ(Calls(screen, {"SelectBrush", "Ellipse", "SetBkColor 255,235,0"}),
              (std::vector<std::string>{"SetBkColor 255,235,0", "SelectBrush 0|255,140,0",
                                        "Ellipse -12,0,0,12", "SelectBrush 0|255,255,255"}));
    doc.BeginPrinting();
    CRecordingDrawContext paper(LetterWindow());
    doc.PrintPage(paper, 2);
    EXPECT_TRUE(Calls(paper, {"Ellipse"}).empty());
    doc.EndPrinting();

    EXPECT_EQ(doc.FindCommand("delta", 0, 0), 0);
    EXPECT_EQ(doc.FindCommand("DELTA", 0, 0), 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot find 'delta'");
    EXPECT_EQ(ui.boxes[1].text, "Cannot find 'DELTA' again");
    EXPECT_EQ(ui.boxes[1].type & MB_ICONMASK, MB_ICONINFORMATION);
    // After "again" the view is back at the last hit.
    EXPECT_EQ(doc.GetCurrentPage(), 2);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), doc.GetFindY());
}

TEST_F(PageFindTest, FilesThatVanishOrShrinkAreReported) {
    std::string path =
        WritePages("gone.fpg", {"a<br>", "@NEWPAGE@<br>", "b<br>", "@NEWPAGE@<br>", "c<br>"});
    Show(path);
    // The page trace is off unless asked for.
    CTxt none;
    EXPECT_EQ(doc.Find("zzz", 0, 0, none), 0);
    EXPECT_FALSE(Logged("Find: Page    1 =         0, By=    22"));
    SetSetting("FindTrace", "YES");
    doc.LoadSettings();
    ASSERT_EQ(truncate(path.c_str(), 30), 0);  // page 2 (bytes 22 to 44) now ends beyond it
    CTxt err;
    EXPECT_EQ(doc.Find("zzz", 0, 0, err), -2);
    EXPECT_EQ(std::string(err), "ReadError Off=22");

    unlink(path.c_str());
    EXPECT_EQ(doc.FindCommand("zzz", 0, 0), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cannot open " + path + " (No such file or directory)");
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(Logged("Find: Page    1 =         0, By=    22"));
}

// A hit low on a long page is scrolled into view by where its line is drawn, not by its share
// of the page's bytes; it is marked apart from the other lines that hold the text (blue).
TEST_F(PageFindTest, AHitLowOnAPageIsScrolledIntoViewAndMarkedApart) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) {
        std::string text = "line " + std::to_string(i);
        if (i == 5 || i == 50 || i == 52) text += " needle";
        // Long mark-up on the first lines puts most of the page's bytes above the hit.
        if (i < 40) text = "<Font face=\"Courier New\" size=12>" + text + "</Font>";
        lines.push_back(text + "<br>");
    }
    Show(WritePages("long.fpg", lines));
    EXPECT_EQ(doc.FindCommand("needle", 0, 0), 1);
    EXPECT_EQ(doc.FindCommand("needle", 0, 0), 1);  // line 50

    CDeviceCaps caps = LetterWindow();
    caps.height = 400;  // a window of about four inches
    CRecordingDrawContext dc(caps);
    doc.Paint(dc);
    std::vector<std::string> drawn = Calls(dc, {"TextOut", "SelectBrush 0|"});
    auto at = [&](const std::string& text) {
        for (const std::string& c : drawn)
            if (c.size() > text.size() && c.compare(c.size() - text.size(), text.size(), text) == 0)
                return std::stoi(c.substr(c.find(',') + 1));
        return -1;
    };
    int hitY = at("|line 50 needle");
    EXPECT_GE(hitY, 0);
    EXPECT_LE(hitY, 400 - 12);
    EXPECT_GT(at("|line 52 needle"), hitY);
    EXPECT_EQ(at("|line 5 needle"), -1);  // above the view
    EXPECT_EQ(Calls(dc, {"SelectBrush 0|255,140,0"}).size(), 1u);
    EXPECT_EQ(Calls(dc, {"SelectBrush 0|0,0,255"}).size(), 1u);

    // Once in view, the page scrolls where the user takes it.
    doc.ScrollDown();
    double offset = doc.GetScrollOffset();
    doc.Paint(dc);
    EXPECT_DOUBLE_EQ(doc.GetScrollOffset(), offset);
}

TEST_F(PageFindTest, FindWithoutAFileSaysSo) {
    EXPECT_EQ(doc.FindCommand("x", 0, 0), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "No page file is open.");
}
