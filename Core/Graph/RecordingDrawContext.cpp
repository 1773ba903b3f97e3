/*
 * Implements a drawing context that paints nothing. Each drawing call stores the pen, brush, font,
 * text colour or position it sets, where it sets one, and then appends one text line to calls
 * through Record. Small helpers print colours as r,g,b, rectangles as l,t,r,b and points as x,y,
 * so tests can compare the lines as plain strings. Text extents and metrics are computed by
 * GetTextMetrics from the size and weight of the last selected font, and are never recorded.
 * StretchPicture only checks the first bytes of the file to decide whether it succeeds.
 */
#include "Core/Graph/RecordingDrawContext.h"

#include <cstdio>
#include <cstring>

namespace {

// Prints each channel of the COLORREF in decimal, for example RGB(255, 0, 16) gives "255,0,16".
// The buffer has room for the longest case, "255,255,255".
std::string Color(COLORREF c) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d,%d,%d", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

std::string Rect(const RECT& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return buf;
}

std::string Point(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// A null text gives an empty string. A negative length takes the text up to its terminating zero;
// any other length takes exactly that many bytes.
std::string Text(const char* text, int length) {
    if (!text) return std::string();
    return length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
}

// Whether the file starts like a picture file (bitmap, PNG, JPEG, GIF).
bool IsPictureFile(const char* path) {
    // Reads at most four bytes. n counts how many bytes arrived, so a file shorter than a
    // signature cannot match that signature. A null, empty, missing or unreadable path counts as
    // no picture.
    if (!path || !*path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char head[4] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n >= 2 && head[0] == 'B' && head[1] == 'M') return true;
    if (n >= 4 && std::memcmp(head, "\x89PNG", 4) == 0) return true;
    if (n >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return true;
    return n >= 4 && std::memcmp(head, "GIF8", 4) == 0;
}

}  // namespace

// Only the width and height are set here; every other capability keeps its CDeviceCaps default.
CRecordingDrawContext::CRecordingDrawContext() {
    m_caps.width = 800;
    m_caps.height = 600;
}

CRecordingDrawContext::CRecordingDrawContext(const CDeviceCaps& caps) : m_caps(caps) {}

void CRecordingDrawContext::SelectPen(const CPenDesc& pen) {
    m_pen = pen;
    Record("SelectPen " + std::to_string(pen.style) + "|" + std::to_string(pen.width) + "|" +
           Color(pen.color));
}

void CRecordingDrawContext::SelectBrush(const CBrushDesc& brush) {
    m_brush = brush;
    Record("SelectBrush " + std::to_string(brush.style) + "|" + Color(brush.color));
}

void CRecordingDrawContext::SelectFont(const CFontDesc& font) {
    // Stored so that later GetTextMetrics and GetTextExtent calls use this font's size and weight.
    m_font = font;
    Record("SelectFont " + font.face + "|" + std::to_string(font.size) + "|" +
           std::to_string(font.weight) + "|" + std::to_string(font.italic) + "|" +
           std::to_string(font.underline));
}

void CRecordingDrawContext::SetTextColor(COLORREF color) {
    m_textColor = color;
    Record("SetTextColor " + Color(color));
}

// The background colour and mode are only recorded; no member keeps them.
void CRecordingDrawContext::SetBkColor(COLORREF color) {
    Record("SetBkColor " + Color(color));
}

void CRecordingDrawContext::SetBkMode(int mode) {
    Record("SetBkMode " + std::to_string(mode));
}

void CRecordingDrawContext::MoveTo(int x, int y) {
    // MoveTo and LineTo both move the point that Position() returns.
    m_pos = {x, y};
    Record("MoveTo " + Point(x, y));
}

void CRecordingDrawContext::LineTo(int x, int y) {
    m_pos = {x, y};
    Record("LineTo " + Point(x, y));
}

void CRecordingDrawContext::Rectangle(const RECT& rect) {
    Record("Rectangle " + Rect(rect));
}

void CRecordingDrawContext::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) {
    Record("RoundRect " + Rect(rect) + "|" + std::to_string(ellipseWidth) + "|" +
           std::to_string(ellipseHeight));
}

void CRecordingDrawContext::Ellipse(const RECT& rect) {
    Record("Ellipse " + Rect(rect));
}

// The brush passed in is used only for the record; m_brush and Brush() stay unchanged.
void CRecordingDrawContext::FillRect(const RECT& rect, const CBrushDesc& brush) {
    Record("FillRect " + Rect(rect) + "|" + std::to_string(brush.style) + "|" + Color(brush.color));
}

void CRecordingDrawContext::TextOut(int x, int y, const char* text, int length) {
    Record("TextOut " + Point(x, y) + "|" + Text(text, length));
}

// Width is the character count times the average width. Example: with a size 12 normal font the
// average width is 6. "héllo" is 6 bytes in UTF-8, the second byte of é is a continuation byte, so
// 5 characters give {30, 12}.
SIZE CRecordingDrawContext::GetTextExtent(const char* text, int length) {
    CTextMetrics tm;
    GetTextMetrics(tm);
    int chars = 0;
    for (unsigned char c : Text(text, length))
        if ((c & 0xC0) != 0x80) ++chars;  // UTF-8 continuation bytes belong to their character
    return {chars * tm.aveCharWidth, tm.height};
}

int CRecordingDrawContext::GetTextMetrics(CTextMetrics& metrics) {
    // A negative font size is taken as its magnitude. For s = 12: descent 2, ascent 10, external
    // leading 1, width 6, or 7 when bold. For s = 1 and s = 0, s / 2 is 0, so the width is raised
    // to 1.
    int s = m_font.size < 0 ? -m_font.size : m_font.size;
    metrics.height = s;
    metrics.descent = s / 5;
    metrics.ascent = s - metrics.descent;
    metrics.externalLeading = s / 8;
    metrics.aveCharWidth = (s / 2 > 1 ? s / 2 : 1) + (m_font.weight >= FW_BOLD ? 1 : 0);
    return 0;
}

// The call is recorded whether or not the file is a picture; a null path is recorded as empty.
// Nothing is drawn either way, and -1 reports a file that is not a picture.
int CRecordingDrawContext::StretchPicture(const char* path, const RECT& rect) {
    bool ok = IsPictureFile(path);
    Record("StretchPicture " + Rect(rect) + "|" + (path ? path : "") + (ok ? "" : "|failed"));
    return ok ? 0 : -1;
}

// A null rectangle is recorded as "none".
void CRecordingDrawContext::SetClipRect(const RECT* rect) {
    Record("SetClipRect " + (rect ? Rect(*rect) : std::string("none")));
}
