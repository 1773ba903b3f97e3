#pragma once
// CQtDrawContext: the drawing context over a QPainter. One class serves a window, a printer
// page and a PDF page: the caller opens the painter on its device and hands in the device's
// measures (WidgetCaps, PrinterCaps). Font sizes arrive as character heights in device pixels,
// so a printer of 1200 pixels per inch gets fonts as large on paper as the screen shows them.

#include <QFont>
#include <QPoint>

#include "Core/Graph/DrawContext.h"

class QPainter;
class QPrinter;
class QWidget;

class CQtDrawContext : public CDrawContext {
  public:
    // painter is active and not owned; it starts with the tools a new context promises.
    CQtDrawContext(QPainter& painter, const CDeviceCaps& caps);

    // A window's client area at the screen's resolution.
    static CDeviceCaps WidgetCaps(const QWidget& widget);
    // A printer's (or PDF's) printable page: the painter's origin is its top-left corner.
    static CDeviceCaps PrinterCaps(const QPrinter& printer);

    CDeviceCaps GetDeviceCaps() const override { return m_caps; }
    void SelectPen(const CPenDesc& pen) override;
    void SelectBrush(const CBrushDesc& brush) override;
    void SelectFont(const CFontDesc& font) override;
    void SetTextColor(COLORREF color) override;
    void SetBkColor(COLORREF color) override;
    void SetBkMode(int mode) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(const RECT& rect) override;
    void RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) override;
    void Ellipse(const RECT& rect) override;
    void FillRect(const RECT& rect, const CBrushDesc& brush) override;
    void TextOut(int x, int y, const char* text, int length) override;
    SIZE GetTextExtent(const char* text, int length) override;
    int GetTextMetrics(CTextMetrics& metrics) override;
    int StretchPicture(const char* path, const RECT& rect) override;
    void SetClipRect(const RECT* rect) override;

    // The Qt font a description gives (pixel size = the description's size, at least 1).
    static QFont MakeFont(const CFontDesc& font);

  private:
    QPainter& m_painter;
    CDeviceCaps m_caps;
    QFont m_font;
    COLORREF m_textColor = 0;
    QPoint m_pos;
};
