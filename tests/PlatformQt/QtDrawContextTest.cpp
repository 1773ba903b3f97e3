#include "Platform/Qt/QtDrawContext.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <regex>
#include <string>

#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// A white image of w x h pixels with a drawing context on it.
struct Canvas {
    QImage image;
    QPainter painter;
    CQtDrawContext dc;
    Canvas(int w, int h)
        : image(w, h, QImage::Format_RGB32), painter(&Fill(image)), dc(painter, Caps(w, h)) {}
    static QImage& Fill(QImage& img) {
        img.fill(kWhite);
        return img;
    }
    static CDeviceCaps Caps(int w, int h) {
        CDeviceCaps caps;
        caps.width = w;
        caps.height = h;
        return caps;
    }
    // The raster engine paints into the image at once, so pixels read while it is active.
    QRgb At(int x, int y) const { return image.pixel(x, y); }
    // Pixels that are not white inside [x0, x1) x [y0, y1).
    int Inked(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.pixel(x, y) != kWhite) ++n;
        return n;
    }
};

std::string RunOutput(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

// Shapes keep the right and bottom edges outside, fill with the brush, and clipping holds.
TEST(QtDrawContext, ShapesFillsAndClipping) {
    Canvas c(200, 100);
    c.dc.SelectPen(CPenDesc{PS_SOLID, 1, RGB(255, 0, 0)});
    c.dc.SelectBrush(CBrushDesc{RGB(0, 0, 255), BS_SOLID});
    c.dc.Rectangle(RECT{10, 10, 50, 40});
    EXPECT_EQ(c.At(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(c.At(49, 39), qRgb(255, 0, 0));
    EXPECT_EQ(c.At(50, 40), kWhite);
    EXPECT_EQ(c.At(30, 25), qRgb(0, 0, 255));

    c.dc.SelectBrush(CBrushDesc{0, BS_NULL});
    c.dc.Ellipse(RECT{60, 10, 100, 50});
    EXPECT_EQ(c.At(80, 30), kWhite);  // outline only
    EXPECT_EQ(c.At(61, 11), kWhite);  // corner outside the ellipse
    EXPECT_GT(c.Inked(60, 10, 100, 50), 0);

    c.dc.MoveTo(0, 95);
    c.dc.LineTo(199, 95);
    EXPECT_EQ(c.At(120, 95), qRgb(255, 0, 0));

    RECT clip{0, 0, 150, 100};
    c.dc.SetClipRect(&clip);
    c.dc.FillRect(RECT{140, 60, 160, 70}, CBrushDesc{RGB(0, 128, 0), BS_SOLID});
    EXPECT_EQ(c.At(145, 65), qRgb(0, 128, 0));
    EXPECT_EQ(c.At(155, 65), kWhite);
    c.dc.SetClipRect(nullptr);
    c.dc.FillRect(RECT{140, 60, 160, 70}, CBrushDesc{RGB(0, 128, 0), BS_SOLID});
    EXPECT_EQ(c.At(155, 65), qRgb(0, 128, 0));
}

// Text sits in its cell from the top-left corner, the extent bounds the ink, sizes are pixel
// heights, bold is wider, and the opaque background fills the cell.
TEST(QtDrawContext, TextCellsExtentsAndSizes) {
    Canvas c(400, 200);
    c.dc.SelectFont(CFontDesc{"DejaVu Sans", 40, 400, 0, 0});
    SIZE big = c.dc.GetTextExtent("ABC", -1);
    CTextMetrics m;
    ASSERT_EQ(c.dc.GetTextMetrics(m), 0);
    EXPECT_EQ(m.height, big.cy);
    EXPECT_GE(big.cy, 40);
    EXPECT_LT(big.cy, 60);
    EXPECT_EQ(m.ascent + m.descent, m.height);

    c.dc.SetBkMode(BKMODE_TRANSPARENT);
    c.dc.TextOut(20, 30, "ABCDEF", 3);  // only "ABC"
    EXPECT_GT(c.Inked(20, 30, 20 + big.cx, 30 + big.cy), 50);
    EXPECT_EQ(c.Inked(0, 0, 400, 30), 0);
    EXPECT_EQ(c.Inked(20 + big.cx + 2, 0, 400, 200), 0);

    c.dc.SelectFont(CFontDesc{"DejaVu Sans", 20, 400, 0, 0});
    SIZE small = c.dc.GetTextExtent("ABC", -1);
    EXPECT_NEAR(small.cy * 2, big.cy, 4);
    c.dc.SelectFont(CFontDesc{"DejaVu Sans", 20, 700, 0, 0});
    EXPECT_GT(c.dc.GetTextExtent("ABC", -1).cx, small.cx);

    c.dc.SetBkMode(BKMODE_OPAQUE);
    c.dc.SetBkColor(RGB(255, 255, 0));
    c.dc.SetTextColor(RGB(0, 0, 255));
    c.dc.TextOut(20, 120, "i", 1);
    SIZE cell = c.dc.GetTextExtent("i", 1);
    EXPECT_EQ(c.At(20, 120), qRgb(255, 255, 0));
    EXPECT_EQ(c.At(20 + cell.cx - 1, 120 + cell.cy - 1), qRgb(255, 255, 0));
    EXPECT_EQ(c.At(20 + cell.cx + 1, 120), kWhite);
}

// A picture file is stretched into the rectangle; a file that is no picture draws nothing.
TEST(QtDrawContext, StretchPicture) {
    CTempHome home;
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(pic.save(QString::fromStdString(home.File("p.png"))));
    WriteFileText(home.File("bad.png"), "not a picture");

    Canvas c(200, 100);
    EXPECT_EQ(c.dc.StretchPicture(home.File("p.png").c_str(), RECT{100, 50, 140, 90}), 0);
    EXPECT_EQ(c.At(100, 50), qRgb(10, 200, 30));
    EXPECT_EQ(c.At(139, 89), qRgb(10, 200, 30));
    EXPECT_EQ(c.At(140, 90), kWhite);
    EXPECT_EQ(c.dc.StretchPicture(home.File("bad.png").c_str(), RECT{0, 0, 50, 50}), -1);
    EXPECT_EQ(c.dc.StretchPicture(home.File("none.png").c_str(), RECT{0, 0, 50, 50}), -1);
    EXPECT_EQ(c.Inked(0, 0, 50, 50), 0);
}

// On a PDF page the context speaks printer pixels from the printable corner: text placed one
// inch from the paper's corner in a 24-point font reads back there, as text, at that size.
TEST(QtDrawContext, PdfPageInPrinterPixels) {
    CTempHome home;
    std::string pdf = home.File("out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0.5, 0.25, 0.5, 0.25), QPageLayout::Inch);
    CDeviceCaps caps = CQtDrawContext::PrinterCaps(printer);
    EXPECT_EQ(caps.isPrinter, 1);
    EXPECT_EQ(caps.physicalWidth, caps.dpiX * 17 / 2);
    EXPECT_EQ(caps.physicalHeight, caps.dpiY * 11);
    EXPECT_EQ(caps.offsetX, caps.dpiX / 2);
    EXPECT_EQ(caps.offsetY, caps.dpiY / 4);
    EXPECT_EQ(caps.width, caps.physicalWidth - caps.dpiX);

    {
        QPainter painter(&printer);
        CQtDrawContext dc(painter, caps);
        dc.SelectFont(CFontDesc{"DejaVu Sans", caps.dpiY * 24 / 72, 400, 0, 0});
        dc.TextOut(caps.dpiX - caps.offsetX, caps.dpiY - caps.offsetY, "Quarterly totals first",
                   -1);
    }
    std::string box = RunOutput("pdftotext -bbox '" + pdf + "' -");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        box, m,
        std::regex(
            R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">Quarterly)re")))
        << box;
    double xMin = std::stod(m[1]), yMin = std::stod(m[2]), yMax = std::stod(m[3]);
    EXPECT_NEAR(xMin, 72, 3);  // one inch, in points
    EXPECT_NEAR(yMin, 72, 3);
    EXPECT_NEAR(yMax - yMin, 24 * 1.17, 5);  // the font's line height at 24 points
    EXPECT_NE(box.find(">totals<"), std::string::npos);
    EXPECT_NE(box.find(">first<"), std::string::npos);  // no "fi" ligature
}
