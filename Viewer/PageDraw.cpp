// CPageFile: drawing a page - device measures, positions, fonts, text and graphics tags.

#include <strings.h>

#include <cmath>
#include <cstring>

#include <string>

#include "Core/Text/Cp1252.h"
#include "Core/Text/Txt.h"
#include "Viewer/PageFileSink.h"

namespace {

// Blue marks for every line holding the find text except the current hit's line.
const COLORREF kHighlight = RGB(0, 0, 255);
// The current hit: an orange mark and the piece on yellow, apart from the other lines.
const COLORREF kCurrentMark = RGB(255, 140, 0);
const COLORREF kCurrentBack = RGB(255, 235, 0);

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) {
    return static_cast<int>(std::lround(v));
}

// First occurrence of what (length wl) in text (length tl), optionally without case.
bool Contains(const char* text, int tl, const char* what, int wl, bool matchCase) {
    // Answers only whether a match exists, not where. An empty what, or one longer than text,
    // never matches.
    if (wl <= 0 || wl > tl) return false;
    for (int i = 0; i + wl <= tl; ++i) {
        // Tries every start offset; without case, "Total" holds "TAL" at offset 2.
        if (matchCase ? std::memcmp(text + i, what, static_cast<size_t>(wl)) == 0
                      : strncasecmp(text + i, what, static_cast<size_t>(wl)) == 0)
            return true;
    }
    return false;
}

// Only the fields the tag carries change. Bold, underline and italic can only be switched on here;
// OnBold, OnUnderline and OnItalic turn them off.
void ApplyFontTag(CFontDesc& font, const CPageFontTag& tag) {
    if (tag.hasSize) font.size = tag.size;
    if (tag.hasFace) font.face = tag.face;
    if (tag.bold) font.weight = 700;
    if (tag.underline) font.underline = 1;
    if (tag.italic) font.italic = 1;
}

}  // namespace

void CPageFile::MeasureDevice(CDrawContext& dc) {
    CDeviceCaps caps = dc.GetDeviceCaps();
    // A zero or negative dpi falls back to 96. Offsets turn from pixels into inches, so 50 pixels
    // at 300 dpi is 1/6 inch.
    m_dev.resX = caps.dpiX > 0 ? caps.dpiX : 96;
    m_dev.resY = caps.dpiY > 0 ? caps.dpiY : 96;
    m_dev.offsetX = static_cast<double>(caps.offsetX) / m_dev.resX;
    m_dev.offsetY = static_cast<double>(caps.offsetY) / m_dev.resY;
    // The physical paper size wins over the printable area. When both are zero the previous paper
    // size stays.
    int w = caps.physicalWidth > 0 ? caps.physicalWidth : caps.width;
    int h = caps.physicalHeight > 0 ? caps.physicalHeight : caps.height;
    if (w > 0) m_dev.paperWidth = static_cast<double>(w) / m_dev.resX;
    if (h > 0) m_dev.paperHeight = static_cast<double>(h) / m_dev.resY;
    // A viewHeight of 0 makes ScrollToHit fall back to the paper height.
    m_dev.viewHeight = caps.height > 0 ? static_cast<double>(caps.height) / m_dev.resY : 0;
}

void CPageFile::ScrollToHit(CDrawContext& dc) {
    // The request is cleared first, so it applies once even when the hit is not on this page.
    m_scrollToHit = 0;
    if (!m_findHasHit || m_findPage != m_curPage) return;
    m_hitLineY = -1;
    // A measuring pass: CSink notes the top and height of the hit's line. ParsePage keeps the
    // screen runs and does not clear them.
    m_measuring = 1;
    ParsePage(&dc, PARSE_DRAW);
    m_measuring = 0;
    if (m_hitLineY < 0) return;
    double view = m_dev.viewHeight > 0 ? m_dev.viewHeight : GetPageHeight();
    // A line already fully in view leaves the scroll as it is. Otherwise, with a 9-inch view and
    // the hit at 20 inches, the scroll becomes 17.
    if (m_hitLineY >= m_scroll && m_hitLineY + m_hitLineHeight <= m_scroll + view) return;
    // Out of view: a third down the window, where the eye looks first.
    m_scroll = m_hitLineY - view / 3;
    if (m_scroll < 0) m_scroll = 0;
}

void CPageFile::SelectFont(CDrawContext& dc) {
    CFontDesc font = m_curFont;
    // Sizes are 1/96 inch; the context wants the character height in device pixels.
    font.size = Round(m_curFont.size * static_cast<double>(m_dev.resY) / 96.0);
    if (font.size < 1) font.size = 1;
    dc.SelectFont(font);
    // "TEST" is measured at each font change: its height becomes the line height, a quarter of its
    // width the character width, both in inches.
    SIZE test = dc.GetTextExtent("TEST", 4);
    m_dev.lineHeight = static_cast<double>(test.cy) / m_dev.resY;
    m_dev.charWidth = static_cast<double>(test.cx) / m_dev.resX * 0.25;
}

void CPageFile::Paint(CDrawContext& dc) {
    MeasureDevice(dc);
    int drawn = -1;
    if (!m_fileName.IsEmpty()) {
        // The first paint of a file builds its index, then draws the current page.
        if (m_indexed || ParsePage(&dc, PARSE_INDEX) >= 0) {
            if (m_scrollToHit && !m_printing) ScrollToHit(dc);
            drawn = ParsePage(&dc, PARSE_DRAW);
        }
        // The error text goes at device pixel (10, 10), unaffected by scroll or offsets.
        if (drawn < 0) dc.TextOut(10, 10, m_openError, m_openError.GetLength());
    }
    // The printer follows the document; a running print job keeps the printer it started on.
    if (drawn >= 0 && !m_printing) ChoosePrinter();
    UpdateStatus();
}

CPageFile::CSink::CSink(CPageFile& doc, CDrawContext* dc, int mode)
    : m_doc(doc), m_dc(dc), m_mode(mode), m_scroll(doc.m_printing ? 0 : doc.m_scroll) {}

void CPageFile::CSink::BeginPage() {
    const CPageDevice& dev = m_doc.m_dev;
    // Lines start at the printable top-left corner, so the first one is printed too.
    m_x = m_left = dev.offsetX;
    m_y = dev.offsetY;
    // Each page starts from the default font, so a Font tag never carries over from the previous
    // page.
    m_doc.m_curFont = m_doc.m_defFont;
    FontChanged();
}

void CPageFile::CSink::EndLine(const CPageLineInfo& info) {
    // Only a line that drew text since its last break moves down here, by the height of "ABC" in
    // the current font.
    if (!Drawing() || !info.textSinceBreak) return;
    SIZE abc = m_dc->GetTextExtent("ABC", 3);
    m_y += static_cast<double>(abc.cy) / m_doc.m_dev.resY;
}

void CPageFile::CSink::FontChanged() {
    if (!Drawing()) return;
    m_doc.SelectFont(*m_dc);
    m_lineHeight = m_doc.m_dev.lineHeight;
}

POINT CPageFile::CSink::MapText(double x, double y) const {
    const CPageDevice& dev = m_doc.m_dev;
    // Inches to device pixels, relative to the printable corner and the scroll: x 1.5 with offsetX
    // 0.25 at 300 dpi gives 375.
    return {Round((x - dev.offsetX) * dev.resX), Round((y - m_scroll - dev.offsetY) * dev.resY)};
}

POINT CPageFile::CSink::MapGraphic(double x, double y) const {
    const CPageDevice& dev = m_doc.m_dev;
    return {Round((x - dev.offsetX) * dev.resY), Round((y - m_scroll - dev.offsetY) * dev.resY)};
}

void CPageFile::CSink::OnText(const char* text, int length) {
    if (!Drawing()) return;
    std::string decoded;
    // Bytes that are not valid UTF-8 are read as Windows-1252 and converted, so the context always
    // gets UTF-8.
    if (!IsValidUtf8(text, length)) {
        decoded = Cp1252ToUtf8(text, length);
        text = decoded.c_str();
        length = static_cast<int>(decoded.size());
    }
    const CPageDevice& dev = m_doc.m_dev;
    SIZE ext = m_dc->GetTextExtent(text, length);
    // In a measuring pass the first piece of the hit's line fixes its top and height; later pieces
    // leave them.
    if (m_hitLine && m_doc.m_measuring && m_doc.m_hitLineY < 0) {
        m_doc.m_hitLineY = m_y;
        m_doc.m_hitLineHeight = static_cast<double>(ext.cy) / dev.resY;
    }
    // Runs for selection come only from screen paints of the current page, never from printing or
    // a page drawn below.
    if (Output() && !m_doc.m_printing && !m_doc.m_pageBelow)
        m_doc.m_runs.push_back({m_x, m_y, static_cast<double>(ext.cx) / dev.resX,
                                static_cast<double>(ext.cy) / dev.resY, std::string(text, length)});
    // A piece whose top lies above the scroll position is not drawn, though x still advances past
    // it.
    if (Output() && m_y >= m_scroll) {
        POINT at = MapText(m_x, m_y);
        // On the hit's line, a piece holding the find text is drawn on yellow, and the background
        // goes back to white afterwards.
        const bool current = m_hitLine && Marked(text, length);
        if (current) m_dc->SetBkColor(kCurrentBack);
        m_dc->TextOut(at.x, at.y, text, length);
        if (current) m_dc->SetBkColor(RGB(255, 255, 255));
        Highlight(text, length, at, ext.cy);
    }
    m_x += static_cast<double>(ext.cx) / dev.resX;
    // The height of the last piece becomes the step OnBreak moves down by.
    m_lineHeight = static_cast<double>(ext.cy) / dev.resY;
}

bool CPageFile::CSink::Marked(const char* text, int length) const {
    const CPageFile& d = m_doc;
    // No mark while printing, with a mark width of 0 or with no find text.
    if (d.m_printing || d.m_highlightWidth <= 0 || d.m_findText.IsEmpty()) return false;
    return Contains(text, length, d.m_findText, d.m_findText.GetLength(), d.m_findMatchCase);
}

void CPageFile::CSink::Highlight(const char* text, int length, POINT at, int height) {
    const CPageFile& d = m_doc;
    if (!Marked(text, length)) return;
    const COLORREF color = m_hitLine ? kCurrentMark : kHighlight;
    m_dc->SelectPen({PS_SOLID, 1, color});
    m_dc->SelectBrush({color, BS_SOLID});
    // The mark is an ellipse m_highlightWidth pixels wide, just left of the text and as tall as
    // it.
    m_dc->Ellipse({at.x - d.m_highlightWidth, at.y, at.x, at.y + height});
    // Back to the tools a context starts with, which Rect and Line draw with.
    m_dc->SelectPen(CPenDesc());
    m_dc->SelectBrush({RGB(255, 255, 255), BS_SOLID});
}

void CPageFile::CSink::OnBreak() {
    // A break returns to the left margin, which Position and Move tags can shift.
    m_x = m_left;
    m_y += m_lineHeight;
}

void CPageFile::CSink::OnFontDefault(const CPageFontTag& font) {
    ApplyFontTag(m_doc.m_curFont, font);
    // FontDefault changes the default font too, so a later FontEnd returns to it.
    m_doc.m_defFont = m_doc.m_curFont;
    FontChanged();
}

void CPageFile::CSink::OnFont(const CPageFontTag& font) {
    ApplyFontTag(m_doc.m_curFont, font);
    FontChanged();
}

void CPageFile::CSink::OnFontEnd() {
    // FontEnd restores the whole default font, not the font in use before the last Font tag.
    m_doc.m_curFont = m_doc.m_defFont;
    FontChanged();
}

void CPageFile::CSink::OnBold(int on) {
    m_doc.m_curFont.weight = on ? 700 : 400;
    FontChanged();
}

void CPageFile::CSink::OnUnderline(int on) {
    m_doc.m_curFont.underline = on ? 1 : 0;
    FontChanged();
}

void CPageFile::CSink::OnItalic(int on) {
    m_doc.m_curFont.italic = on ? 1 : 0;
    FontChanged();
}

void CPageFile::CSink::OnOrient(int orientation) {
    // Any value but landscape counts as portrait. Fixing it stops indexing from switching to
    // landscape for long lines.
    m_doc.m_orientation = orientation == ORIENT_LANDSCAPE ? ORIENT_LANDSCAPE : ORIENT_PORTRAIT;
    m_doc.m_orientFixed = 1;
}

void CPageFile::CSink::OnPosition(const CPagePlace& place) {
    // An absolute X also becomes the left margin for later breaks.
    if (place.hasX) m_x = m_left = place.x;
    if (place.hasY) m_y = place.y;
}

void CPageFile::CSink::OnMove(const CPagePlace& place) {
    if (place.hasX) {
        // A relative X shifts both the position and the left margin.
        m_x += place.x;
        m_left += place.x;
    }
    if (place.hasY) m_y += place.y;
}

void CPageFile::CSink::OnRect(const double c[4]) {
    if (!Output()) return;
    POINT a = MapGraphic(c[0], c[1]);
    POINT b = MapGraphic(c[2], c[3]);
    // An outline of four lines back to the start corner; nothing is filled.
    m_dc->MoveTo(a.x, a.y);
    m_dc->LineTo(b.x, a.y);
    m_dc->LineTo(b.x, b.y);
    m_dc->LineTo(a.x, b.y);
    m_dc->LineTo(a.x, a.y);
}

void CPageFile::CSink::OnLine(const double c[4]) {
    if (!Output()) return;
    POINT a = MapGraphic(c[0], c[1]);
    POINT b = MapGraphic(c[2], c[3]);
    m_dc->MoveTo(a.x, a.y);
    m_dc->LineTo(b.x, b.y);
}

void CPageFile::CSink::OnPic(const double c[4], const char* file) {
    if (!Output() || m_doc.m_picFailed) return;
    // The first picture met serves every Pic tag until the program ends.
    if (m_doc.m_picPath.empty()) m_doc.m_picPath = file ? file : "";
    POINT a = MapGraphic(c[0], c[1]);
    POINT b = MapGraphic(c[2], c[3]);
    RECT r{a.x, a.y, b.x + 1, b.y + 1};  // both corners included
    // One failure sets m_picFailed, which skips every later Pic tag for the life of the object.
    if (m_dc->StretchPicture(m_doc.m_picPath.c_str(), r) != 0) m_doc.m_picFailed = 1;
}

void CPageFile::CSink::OnFunc(int number, const char* tag) {
    // Only output passes reach OnPageFunc, which decides whether the function runs for this page.
    if (Output()) m_doc.OnPageFunc(number, tag);
}

void CPageFile::CSink::OnBinary(const char* bytes, int length) {
    // Binary bytes go to device pixel (0, 0), whatever the current position.
    if (Output()) m_dc->TextOut(0, 0, bytes, length);
}
