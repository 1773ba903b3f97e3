/*
 * Checks how CPageFile turns page mark-up into drawing calls. Each test opens pages written with
 * WritePages, then paints or prints them into a CRecordingDrawContext, and Calls filters the
 * recorded calls by name. The window from LetterWindow maps an inch to 96 pixels, as the expected
 * numbers show: a Position of X=3 lands at x 288, and a 0.125-inch line is 12 pixels high. Each
 * test opens its own CPageFile, so no page state carries from one test to the next.
 */
#include <string>
#include <vector>

#include "Viewer/PageFile.h"
#include "tests/Viewer/ViewerTestSupport.h"

namespace {

class PageDrawTest : public ViewerTest {};

using Lines = std::vector<std::string>;

// Holds a font default, a bold run, a larger underlined font closed by </Font>, a line without
// <br> and a Position comment, each on its own line, so their effect on x, y and the selected font
// shows in order.
const Lines kStyledPage = {
    "<FontDefault size=12 face=\"Courier New\">",
    "Hello<br>",
    "<B>Bold</B> text<br>",
    "<Font size=24 UL=1>Big<br></Font>",
    "tail",
    "<!-- Position X=3.0  Y=2.0  -->At three<br>",
    "Next<br>",
};

}  // namespace

// The recording context's fonts: a size of s pixels is s high, s / 2 wide per character
// (one more when bold).
TEST_F(PageDrawTest, DrawsTextRunsAtTheirPositionsFontsAndLineHeights) {
    CPageFile doc;
    doc.Open(WritePages("p.fpg", kStyledPage).c_str());
    CRecordingDrawContext dc(LetterWindow());
    doc.Paint(dc);
    // " text" starts at 28 because "Bold" is four characters of 12 / 2 + 1 = 7 pixels. "Big" in
    // size 24 takes 24 pixels, so the next line is at 24 + 24 = 48. Y=2 gives 2 * 96 = 192.
    EXPECT_EQ(Calls(dc, {"SelectFont", "TextOut"}), (Lines{
                                                        "SelectFont Courier New|12|400|0|0",
                                                        "SelectFont Courier New|12|400|0|0",
                                                        "TextOut 0,0|Hello",
                                                        "SelectFont Courier New|12|700|0|0",
                                                        "TextOut 0,12|Bold",
                                                        "SelectFont Courier New|12|400|0|0",
                                                        "TextOut 28,12| text",
                                                        "SelectFont Courier New|24|400|0|1",
                                                        "TextOut 0,24|Big",
                                                        "SelectFont Courier New|12|400|0|0",
                                                        // a line without <br> ends with one
                                                        "TextOut 0,48|tail",
                                                        "TextOut 288,192|At three",
                                                        // lines after a Position keep its x
                                                        "TextOut 288,204|Next",
                                                    }));
    // These are the 12-pixel default font in inches: 12 / 96 = 0.125 high and 6 / 96 = 0.0625
    // wide. The page is 11 inches high.
    EXPECT_DOUBLE_EQ(doc.GetDevice().lineHeight, 0.125);
    EXPECT_DOUBLE_EQ(doc.GetDevice().charWidth, 0.0625);
    EXPECT_DOUBLE_EQ(doc.GetPageHeight(), 11);
}

TEST_F(PageDrawTest, PrinterPagesMapFromThePrintableCornerAtTheirResolution) {
    CPageFile doc;
    doc.Open(WritePages("p.fpg", {"<FontDefault size=12 face=\"Arial\">", "Hello<br>",
                                  "<!-- Position X=3.0  Y=2.0  -->At<Line,1,1,2,1><br>"})
                 .c_str());
    // A Letter sheet of 8.5 by 11 inches at 600 by 300 dpi, whose printable area starts a quarter
    // inch in from each edge.
    CDeviceCaps printer;
    printer.dpiX = 600;
    printer.dpiY = 300;
    printer.physicalWidth = 5100;
    printer.physicalHeight = 3300;
    printer.offsetX = 150;  // a quarter inch each way
    printer.offsetY = 75;
    printer.isPrinter = 1;
    CRecordingDrawContext dc(printer);
    // Text at x of 3 inches is 3 * 600 - 150 = 1650, and at y of 2 inches is 2 * 300 - 75 = 525.
    // The line's x from 1 to 2 inches maps to 300 - 75 = 225 and 600 - 75 = 525, since the quarter
    // inch is taken at 300 dpi on that axis too.
    doc.BeginPrinting();
    doc.PrintPage(dc, 1);
    // 12/96 inch at 300 dpi is 37.5 pixels, rounded to 38; text x uses 600 dpi, graphics
    // use the vertical resolution on both axes.
    EXPECT_EQ(
        Calls(dc, {"SelectFont", "TextOut", "MoveTo", "LineTo"}),
        (Lines{"SelectFont Arial|38|400|0|0", "SelectFont Arial|38|400|0|0", "TextOut 0,0|Hello",
               "TextOut 1650,525|At", "MoveTo 225,225", "LineTo 525,225"}));
    EXPECT_DOUBLE_EQ(doc.GetPageHeight(), 11);
    // The single printed page is logged as page 1 of 1.
    EXPECT_TRUE(Logged("FolioView: OnPrint: Page: 1 of 1"));
}

TEST_F(PageDrawTest, ScrolledDownLinesAboveTheOffsetAreSkippedButStillTakeTheirHeight) {
    Lines lines = {"<FontDefault size=12 face=\"Arial\">"};
    for (int i = 1; i <= 12; ++i) lines.push_back("Line " + std::to_string(i) + "<br>");
    CPageFile doc;
    doc.Open(WritePages("p.fpg", lines).c_str());
    doc.SetScrollOffset(1.0);
    CRecordingDrawContext dc(LetterWindow());
    doc.Paint(dc);
    // Lines are 0.125 inch high: the ninth starts at one inch, the top of the window.
    EXPECT_EQ(Calls(dc, {"TextOut"}), (Lines{"TextOut 0,0|Line 9", "TextOut 0,12|Line 10",
                                             "TextOut 0,24|Line 11", "TextOut 0,36|Line 12"}));
}

TEST_F(PageDrawTest, DrawsGraphicsTagsAndAlwaysTheFirstPicture) {
    std::string logo = Data("logo.bmp");
    CPageFile doc;
    // The second line holds a rectangle from (1,1) to (2,2) inches and a rule across the page at
    // half an inch. The third holds two pictures, the second naming another file. The Binary tag's
    // numbers come out as the bytes of one text run.
    doc.Open(WritePages(
                 "p.fpg",
                 {"<FontDefault size=12 face=\"Arial\">", "<Rect,1,1,2,2><Line,0,0.5,8.5,0.5><br>",
                  "<Pic,1,3,2,4," + logo + "><Pic,3,3,4,4,other.bmp><br>", "<Binary27,112,65>"})
                 .c_str());
    CRecordingDrawContext dc(LetterWindow());
    doc.Paint(dc);
    // A rectangle is a MoveTo and four LineTo calls back to its first corner. A picture's far
    // corner is one pixel past the inch mark, 2 * 96 + 1 = 193. The picture that names other.bmp
    // is drawn with the first picture's file.
    EXPECT_EQ(
        Calls(dc, {"MoveTo", "LineTo", "StretchPicture", "TextOut"}),
        (Lines{"MoveTo 96,96", "LineTo 192,96", "LineTo 192,192", "LineTo 96,192", "LineTo 96,96",
               "MoveTo 0,48", "LineTo 816,48", "StretchPicture 96,288,193,385|" + logo,
               "StretchPicture 288,288,385,385|" + logo, "TextOut 0,0|\x1bpA"}));

    // A picture that fails once is never tried again, whatever later tags name.
    CPageFile failing;
    failing.Open(
        WritePages("f.fpg", {"<Pic,1,1,2,2,missing.bmp>", "<Pic,1,1,2,2," + logo + ">"}).c_str());
    CRecordingDrawContext first(LetterWindow()), second(LetterWindow());
    failing.Paint(first);
    failing.Paint(second);
    // The failed attempt is recorded with the missing name and "|failed". The later tag naming a
    // real file is not drawn in that paint either.
    EXPECT_EQ(Calls(first, {"StretchPicture"}),
              Lines{"StretchPicture 96,96,193,193|missing.bmp|failed"});
    EXPECT_TRUE(Calls(second, {"StretchPicture"}).empty());
}

// Page 1 sets a position and a bold size-20 font; page 2 must show neither.
TEST_F(PageDrawTest, EachPageStartsAtTheTopInTheDefaultFont) {
    CPageFile doc;
    doc.Open(
        WritePages("p.fpg", {"<FontDefault size=12 face=\"Courier New\">",
                             "<!-- Position X=2  Y=5  --><Font size=20 Bold=1>one<br>",
                             "@NEWPAGE@<br>", "two<br>", "Sum @x NEWPAGE@ hidden<br>", "three<br>"})
            .c_str());
    CRecordingDrawContext dc(LetterWindow());
    doc.Paint(dc);
    doc.GoToPage(2, 0, 0);
    CRecordingDrawContext page2(LetterWindow());
    doc.Paint(page2);
    // Page 2 ends after the line with the inner break, whose rest is not drawn.
    EXPECT_EQ(Calls(page2, {"SelectFont", "TextOut"}),
              (Lines{"SelectFont Courier New|12|400|0|0", "TextOut 0,0|two", "TextOut 0,12|Sum "}));
    // The line with "@x NEWPAGE@" still counts as a break, so the six lines make three pages.
    EXPECT_EQ(doc.GetPageCount(), 3);
}
