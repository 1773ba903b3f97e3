/*
 * Checks CRecordingDrawContext, a drawing context that records each drawing call as one text line
 * in calls, keeps the selected pen, brush, font, colors and position, measures text from the
 * selected font and checks picture files before recording them. Queries such as GetTextExtent
 * leave no line.
 */
#include "Core/Graph/RecordingDrawContext.h"

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using RecordingDrawContextTest = HomeTest;

TEST_F(RecordingDrawContextTest, RecordsEveryDrawingCallInOrder) {
    CDeviceCaps printer;
    printer.dpiX = printer.dpiY = 600;
    printer.width = 4800;
    printer.height = 6400;
    printer.physicalWidth = 5100;
    printer.physicalHeight = 6600;
    printer.offsetX = 150;
    printer.offsetY = 100;
    printer.isPrinter = 1;
    CRecordingDrawContext dc(printer);
    // The device caps given to the constructor come back unchanged.
    EXPECT_EQ(dc.GetDeviceCaps(), printer);

    dc.SelectPen({PS_DOT, 3, RGB(255, 0, 0)});
    dc.SelectBrush({RGB(0, 0, 255), BS_SOLID});
    dc.SelectFont({"Courier New", 14, FW_BOLD, 1, 0});
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetBkColor(RGB(4, 5, 6));
    dc.SetBkMode(BKMODE_TRANSPARENT);
    dc.MoveTo(1, 2);
    dc.LineTo(30, 40);
    dc.Rectangle({0, 0, 10, 20});
    dc.RoundRect({5, 5, 50, 50}, 8, 6);
    dc.Ellipse({1, 1, 9, 9});
    dc.FillRect({0, 0, 800, 100}, {RGB(192, 192, 192), BS_SOLID});
    dc.TextOut(7, 8, "Work [1:00]", -1);
    dc.TextOut(7, 8, "Work [1:00]", 4);
    RECT clip{0, 0, 100, 100};
    dc.SetClipRect(&clip);
    dc.SetClipRect(nullptr);
    dc.GetTextExtent("x", -1);  // queries are not drawing

    // Each line is the call name, a space, then arguments split by |; colors show as r,g,b, and
    // pen style, brush style and background mode as their numeric values. TextOut with a length of
    // 4 records only the first four characters.
    const std::vector<std::string> expected = {
        "SelectPen 2|3|255,0,0",
        "SelectBrush 0|0,0,255",
        "SelectFont Courier New|14|700|1|0",
        "SetTextColor 1,2,3",
        "SetBkColor 4,5,6",
        "SetBkMode 1",
        "MoveTo 1,2",
        "LineTo 30,40",
        "Rectangle 0,0,10,20",
        "RoundRect 5,5,50,50|8|6",
        "Ellipse 1,1,9,9",
        "FillRect 0,0,800,100|0|192,192,192",
        "TextOut 7,8|Work [1:00]",
        "TextOut 7,8|Work",
        "SetClipRect 0,0,100,100",
        "SetClipRect none",
    };
    EXPECT_EQ(dc.calls, expected);
    EXPECT_EQ(dc.Pen().width, 3);
    EXPECT_EQ(dc.Brush().color, RGB(0, 0, 255)) << "FillRect leaves the selected brush";
    EXPECT_EQ(dc.Font().face, "Courier New");
    EXPECT_EQ(dc.TextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.Position(), (POINT{30, 40}));
}

TEST_F(RecordingDrawContextTest, MeasuresFromTheSelectedFont) {
    CRecordingDrawContext dc;
    // With no caps given the context uses an 800-pixel wide, 96 dpi device.
    EXPECT_EQ(dc.GetDeviceCaps().width, 800);
    EXPECT_EQ(dc.GetDeviceCaps().dpiY, 96);

    dc.SelectFont({"Arial", 20, FW_NORMAL, 0, 0});
    CTextMetrics tm;
    ASSERT_EQ(dc.GetTextMetrics(tm), 0);
    EXPECT_EQ(tm.height, 20);
    EXPECT_EQ(tm.ascent + tm.descent, tm.height);
    EXPECT_EQ(tm.externalLeading, 2);
    // Each character is half the font height wide: 4 at height 20 give 40. Bold makes each 11, so
    // TEST is 44; at height 1 each still takes 1 pixel.
    EXPECT_EQ(dc.GetTextExtent("TEST", -1), (SIZE{40, 20}));
    EXPECT_EQ(dc.GetTextExtent("TESTING", 4), (SIZE{40, 20}));
    EXPECT_EQ(dc.GetTextExtent("h\xC3\xA9llo", -1), (SIZE{50, 20})) << "characters, not bytes";

    dc.SelectFont({"Arial", 20, FW_BOLD, 0, 0});
    EXPECT_EQ(dc.GetTextExtent("TEST", -1).cx, 44) << "bold is wider";
    dc.SelectFont({"Arial", 1, FW_NORMAL, 0, 0});
    EXPECT_EQ(dc.GetTextExtent("ab", -1).cx, 2) << "never narrower than a pixel";
}

TEST_F(RecordingDrawContextTest, PicturesMustBeReadablePictureFiles) {
    // logo.bmp gets a short binary header and is accepted; notes.bmp holds plain text and is
    // refused, as are a missing file and a null name.
    WriteFileText(home.File("logo.bmp"), std::string("BM\x36\x00\x00\x00", 6));
    WriteFileText(home.File("notes.bmp"), "not a picture");
    CRecordingDrawContext dc;
    EXPECT_EQ(dc.StretchPicture(home.File("logo.bmp").c_str(), {0, 0, 96, 48}), 0);
    EXPECT_EQ(dc.StretchPicture(home.File("notes.bmp").c_str(), {0, 0, 96, 48}), -1);
    EXPECT_EQ(dc.StretchPicture(home.File("missing.bmp").c_str(), {0, 0, 96, 48}), -1);
    EXPECT_EQ(dc.StretchPicture(nullptr, {0, 0, 1, 1}), -1);
    // Each call is recorded, the failed ones too, with |failed at the end of those that fail.
    ASSERT_EQ(dc.calls.size(), 4u);
    EXPECT_EQ(dc.calls[0], "StretchPicture 0,0,96,48|" + home.File("logo.bmp"));
    EXPECT_EQ(dc.calls[2], "StretchPicture 0,0,96,48|" + home.File("missing.bmp") + "|failed");
}
