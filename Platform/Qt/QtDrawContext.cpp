/*
 * Carries out the drawing context's GDI-style calls on a QPainter. The pen, brush, background
 * colour and background mode are held by the painter itself. The text colour and the current point
 * are kept in members, because Qt draws text with the pen and has no pen position. The font built
 * by MakeFont is kept in m_font, so that text is measured and drawn with the same font on the
 * painter's device. Shape outlines go through OutlineRect, so they stay inside the rectangle's
 * right and bottom edges; fills and pictures cover the full rectangle.
 */
#include "Platform/Qt/QtDrawContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QWidget>

#include "Platform/Qt/MetricFaces.h"

namespace {

// COLORREF holds red, green and blue; the QColor built here is always fully opaque.
QColor ToColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Any other style, PS_SOLID or an unknown value, draws a solid line.
Qt::PenStyle ToPenStyle(int style) {
    switch (style) {
        case PS_DASH:
            return Qt::DashLine;
        case PS_DOT:
            return Qt::DotLine;
        case PS_DASHDOT:
            return Qt::DashDotLine;
        case PS_DASHDOTDOT:
            return Qt::DashDotDotLine;
        case PS_NULL:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

// A negative length means the text runs to its terminating zero, which fromUtf8 takes as -1. Null
// text gives an empty string, which TextOut skips.
QString ToText(const char* text, int length) {
    if (!text) return QString();
    return QString::fromUtf8(text, length < 0 ? -1 : length);
}

// The rectangle a shape's outline runs on: right and bottom lie outside the shape, and Qt
// strokes one pixel beyond a rectangle's size.
QRect OutlineRect(const RECT& r) {
    // Example: left 10 and right 20 give a width of 9, so Qt strokes pixels 10 to 19 and leaves
    // pixel 20, which lies outside the shape, untouched.
    return QRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
}

}  // namespace

CQtDrawContext::CQtDrawContext(QPainter& painter, const CDeviceCaps& caps)
    : m_painter(painter), m_caps(caps) {
    // Antialiasing stays off, so a one-pixel line covers whole pixels instead of being blended
    // across two.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // Starts with a black solid pen, a white solid brush, the default font, black text on an
    // opaque white background and no clipping.
    SelectPen(CPenDesc{});
    SelectBrush(CBrushDesc{0xFFFFFF, BS_SOLID});
    SelectFont(CFontDesc{});
    SetTextColor(0);
    SetBkColor(0xFFFFFF);
    SetBkMode(BKMODE_OPAQUE);
    m_painter.setClipping(false);
}

// Only resolution and size are set; the physical size, the offsets and isPrinter keep their
// defaults.
CDeviceCaps CQtDrawContext::WidgetCaps(const QWidget& widget) {
    CDeviceCaps caps;
    caps.dpiX = widget.logicalDpiX();
    caps.dpiY = widget.logicalDpiY();
    caps.width = widget.width();
    caps.height = widget.height();
    return caps;
}

CDeviceCaps CQtDrawContext::PrinterCaps(const QPrinter& printer) {
    CDeviceCaps caps;
    caps.dpiX = printer.logicalDpiX();
    caps.dpiY = printer.logicalDpiY();
    // Both rectangles are in device pixels. Example: a page starting 150 pixels right of the
    // paper's edge gives an offsetX of 150.
    QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    caps.width = page.width();
    caps.height = page.height();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    caps.offsetX = page.left() - paper.left();
    caps.offsetY = page.top() - paper.top();
    caps.isPrinter = 1;
    return caps;
}

QFont CQtDrawContext::MakeFont(const CFontDesc& desc) {
    // The substitutions must be in place before this QFont resolves its family. The call does its
    // work only once.
    UseMetricCompatibleFaces();
    QFont font(QString::fromUtf8(desc.face.c_str()));
    // A size of zero or less becomes 1 pixel.
    font.setPixelSize(desc.size > 0 ? desc.size : 1);
    int weight = desc.weight;
    // Clamps the weight to 100..900, the scale of QFont::Weight: a weight of 0 becomes 100 and
    // 1000 becomes 900.
    if (weight < 100) weight = 100;
    if (weight > 900) weight = 900;
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(desc.italic != 0);
    font.setUnderline(desc.underline != 0);
    // Text measured on one device is drawn on the same one: no hinting differences.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Plain glyphs as the system always drew them: no ligatures, so "fi" in a PDF reads back
    // as two letters and a search for it finds it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void CQtDrawContext::SelectPen(const CPenDesc& pen) {
    QPen p(ToColor(pen.color));
    p.setStyle(ToPenStyle(pen.style));
    // Widths of 0 and 1 both give a 1-pixel pen. Miter joins keep the corners of rectangles
    // square.
    p.setWidth(pen.width > 1 ? pen.width : 1);
    p.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(p);
}

void CQtDrawContext::SelectBrush(const CBrushDesc& brush) {
    // Any style other than BS_NULL fills solid in the brush's colour.
    if (brush.style == BS_NULL) {
        m_painter.setBrush(Qt::NoBrush);
    } else {
        m_painter.setBrush(ToColor(brush.color));
    }
}

void CQtDrawContext::SelectFont(const CFontDesc& font) {
    // m_font is kept so that QFontMetrics in TextOut, GetTextExtent and GetTextMetrics measure
    // with the selected font.
    m_font = MakeFont(font);
    m_painter.setFont(m_font);
}

void CQtDrawContext::SetTextColor(COLORREF color) {
    // Qt draws text with the pen: TextOut swaps this colour in for the text only.
    m_textColor = color;
}

void CQtDrawContext::SetBkColor(COLORREF color) {
    // This brush is what TextOut fills the text cell with in opaque mode.
    m_painter.setBackground(QBrush(ToColor(color)));
}

void CQtDrawContext::SetBkMode(int mode) {
    // Any mode other than BKMODE_TRANSPARENT is opaque.
    m_painter.setBackgroundMode(mode == BKMODE_TRANSPARENT ? Qt::TransparentMode : Qt::OpaqueMode);
}

void CQtDrawContext::MoveTo(int x, int y) {
    m_pos = QPoint(x, y);
}

// Draws from the current point and moves the point to the end, so successive calls draw a
// connected polyline.
void CQtDrawContext::LineTo(int x, int y) {
    QPoint to(x, y);
    m_painter.drawLine(m_pos, to);
    m_pos = to;
}

void CQtDrawContext::Rectangle(const RECT& rect) {
    m_painter.drawRect(OutlineRect(rect));
}

void CQtDrawContext::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) {
    // The corner ellipse arrives as full width and height, but Qt takes radii, so both are halved:
    // 20 by 10 gives radii of 10 and 5 pixels.
    m_painter.drawRoundedRect(OutlineRect(rect), ellipseWidth / 2.0, ellipseHeight / 2.0,
                              Qt::AbsoluteSize);
}

void CQtDrawContext::Ellipse(const RECT& rect) {
    m_painter.drawEllipse(OutlineRect(rect));
}

void CQtDrawContext::FillRect(const RECT& rect, const CBrushDesc& brush) {
    // Covers the full rectangle, unlike the outlines, and leaves the selected brush unchanged.
    if (brush.style == BS_NULL) return;
    m_painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                       ToColor(brush.color));
}

void CQtDrawContext::TextOut(int x, int y, const char* text, int length) {
    QString s = ToText(text, length);
    if (s.isEmpty()) return;
    // y is the top of the text cell, so the baseline lies at y plus the ascent; an ascent of 12 at
    // y 100 puts it at 112. The pen is swapped for the text colour and then restored, so lines
    // drawn afterwards keep their colour.
    QFontMetrics fm(m_font, m_painter.device());
    QPen pen = m_painter.pen();
    m_painter.setPen(ToColor(m_textColor));
    if (m_painter.backgroundMode() == Qt::OpaqueMode) {
        // In opaque mode, a cell as wide as the text's advance and as tall as the font is filled
        // with the background brush first.
        m_painter.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()),
                           m_painter.background());
    }
    m_painter.drawText(QPoint(x, y + fm.ascent()), s);
    m_painter.setPen(pen);
}

SIZE CQtDrawContext::GetTextExtent(const char* text, int length) {
    QFontMetrics fm(m_font, m_painter.device());
    SIZE size;
    size.cx = fm.horizontalAdvance(ToText(text, length));
    // The height is the font's height whatever the text is; null text gives a width of 0.
    size.cy = fm.height();
    return size;
}

int CQtDrawContext::GetTextMetrics(CTextMetrics& metrics) {
    QFontMetrics fm(m_font, m_painter.device());
    metrics.height = fm.height();
    metrics.ascent = fm.ascent();
    metrics.descent = fm.descent();
    // A negative leading reported by Qt is given as 0. The method always returns 0.
    metrics.externalLeading = fm.leading() > 0 ? fm.leading() : 0;
    metrics.aveCharWidth = fm.averageCharWidth();
    return 0;
}

namespace {

// The bytes of a picture file. Only a regular file is read, and it is opened without
// blocking: a page file may name a FIFO or a device, which would hang the program.
bool ReadPictureFile(const char* path, QByteArray& data) {
    // 64 << 20 is 67,108,864 bytes; a larger file is rejected.
    constexpr off_t kMaxPicture = 64 << 20;
    // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY stops a terminal from
    // becoming the controlling terminal.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    // fstat on the open descriptor checks the file that was actually opened.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxPicture;
    if (ok) {
        data.resize(static_cast<qsizetype>(st.st_size));
        qsizetype got = 0;
        while (got < data.size()) {
            const ssize_t n = read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
            // An interrupted read is retried. End of file or an error stops the loop, and the data
            // is trimmed to the bytes read, while ok still reports success.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        data.resize(got);
    }
    close(fd);
    return ok;
}

}  // namespace

int CQtDrawContext::StretchPicture(const char* path, const RECT& rect) {
    QImage image;
    QByteArray data;
    // Returns -1 for a null or empty path, an unreadable file, or data no image format decodes.
    // The image is stretched to fill the rectangle, and its aspect ratio is not kept.
    if (!path || !*path || !ReadPictureFile(path, data) || !image.loadFromData(data)) return -1;
    m_painter.drawImage(QRect(rect.left, rect.top, rect.Width(), rect.Height()), image);
    return 0;
}

void CQtDrawContext::SetClipRect(const RECT* rect) {
    // A null rectangle turns clipping off; otherwise the rectangle replaces the clip region.
    if (!rect) {
        m_painter.setClipping(false);
        return;
    }
    m_painter.setClipRect(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
}
