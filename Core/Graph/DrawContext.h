#pragma once
// CDrawContext: the surface all drawing code paints on - a window, a printer page, a PDF
// page or, in tests, a recording. Implementations live with their toolkit; this interface
// knows only the neutral descriptions of GraphTypes.h.
//
// Coordinates are device pixels from the drawable area's top-left corner. Texts are the
// system's bytes (UTF-8). Tools (pen, brush, font, colours) stay selected until the next
// selection; a new context starts with a black solid pen of width 1, a white solid brush,
// the default CFontDesc, black text on an opaque white background and no clipping.

#include "Core/Graph/GraphTypes.h"

// Measures of the device, taken before each paint or printed page.
struct CDeviceCaps {
    int dpiX = 96;  // pixels per inch
    int dpiY = 96;
    int width = 0;  // drawable area: the client area of a window, the printable page of a printer
    int height = 0;
    int physicalWidth = 0;  // the whole paper; 0 when the device has none (a window)
    int physicalHeight = 0;
    int offsetX = 0;  // the drawable area's offset on the paper
    int offsetY = 0;
    int isPrinter = 0;  // 1 for a printer page or a PDF page
    bool operator==(const CDeviceCaps&) const = default;
};

// Metrics of the selected font, in pixels.
struct CTextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;  // extra space the font asks for between lines
    int aveCharWidth = 0;
};

enum { BKMODE_TRANSPARENT = 1, BKMODE_OPAQUE = 2 };

class CDrawContext {
  public:
    virtual ~CDrawContext() = default;

    virtual CDeviceCaps GetDeviceCaps() const = 0;

    // Tools. A font's size is its character height in device pixels (callers scale sizes
    // for printers); weight, italic, underline and face as described.
    virtual void SelectPen(const CPenDesc& pen) = 0;
    virtual void SelectBrush(const CBrushDesc& brush) = 0;
    virtual void SelectFont(const CFontDesc& font) = 0;
    virtual void SetTextColor(COLORREF color) = 0;
    // The colour behind text in BKMODE_OPAQUE.
    virtual void SetBkColor(COLORREF color) = 0;
    virtual void SetBkMode(int mode) = 0;

    // Lines with the pen: LineTo draws from the current position and moves it.
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Shapes: outline with the pen, inside with the brush. RoundRect's corners are
    // ellipses ellipseWidth by ellipseHeight pixels.
    virtual void Rectangle(const RECT& rect) = 0;
    virtual void RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) = 0;
    virtual void Ellipse(const RECT& rect) = 0;
    // Fills without outline and without changing the selected brush.
    virtual void FillRect(const RECT& rect, const CBrushDesc& brush) = 0;

    // Text with the font and text colour; (x, y) is the top-left corner of the text's cell.
    // length < 0: up to the terminating NUL.
    virtual void TextOut(int x, int y, const char* text, int length) = 0;
    // Width and height of the text in the selected font.
    virtual SIZE GetTextExtent(const char* text, int length) = 0;
    // 0, or a negative number when the device cannot measure.
    virtual int GetTextMetrics(CTextMetrics& metrics) = 0;

    // Draws the picture file stretched to fill rect. 0, or -1 when the file cannot be read
    // as a picture (nothing is drawn then).
    virtual int StretchPicture(const char* path, const RECT& rect) = 0;

    // Limits drawing to rect; null removes the limit.
    virtual void SetClipRect(const RECT* rect) = 0;
};
