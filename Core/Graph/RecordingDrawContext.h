#pragma once
// CRecordingDrawContext: a drawing context that paints nothing and writes down every drawing
// call as one line of text, so tests can compare what was drawn. Queries (extents, metrics,
// device measures) are answered from a fixed model and not recorded.
//
// Lines ('|' between arguments, colours as "r,g,b", rectangles as "l,t,r,b"):
//   "SelectPen style|width|r,g,b"      "SelectBrush style|r,g,b"
//   "SelectFont face|size|weight|italic|underline"
//   "SetTextColor r,g,b"  "SetBkColor r,g,b"  "SetBkMode mode"
//   "MoveTo x,y"  "LineTo x,y"  "Rectangle l,t,r,b"  "RoundRect l,t,r,b|w|h"  "Ellipse l,t,r,b"
//   "FillRect l,t,r,b|style|r,g,b"  "TextOut x,y|text"
//   "StretchPicture l,t,r,b|path" (and "|failed" when the file is no picture)
//   "SetClipRect l,t,r,b"  "SetClipRect none"
//
// Font model for a selected size s (pixels): height s, descent s / 5, external leading s / 8,
// average character width max(1, s / 2), one more when the weight is 700 or above. A text's
// extent is (characters x average width, height), counting UTF-8 characters.

#include <string>
#include <vector>

#include "Core/Graph/DrawContext.h"

class CRecordingDrawContext : public CDrawContext {
  public:
    // A window of 800 x 600 pixels at 96 pixels per inch.
    CRecordingDrawContext();
    explicit CRecordingDrawContext(const CDeviceCaps& caps);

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

    // What is selected now.
    const CPenDesc& Pen() const { return m_pen; }
    const CBrushDesc& Brush() const { return m_brush; }
    const CFontDesc& Font() const { return m_font; }
    COLORREF TextColor() const { return m_textColor; }
    POINT Position() const { return m_pos; }

    std::vector<std::string> calls;  // one line per drawing call, in order

  private:
    void Record(std::string line) { calls.push_back(std::move(line)); }

    CDeviceCaps m_caps;
    CPenDesc m_pen;
    CBrushDesc m_brush{0xFFFFFF, BS_SOLID};
    CFontDesc m_font;
    COLORREF m_textColor = 0;
    POINT m_pos;
};
