#pragma once
// The page parser's sink of CPageFile: keeps the drawing position and fonts of one pass over
// a page (or over the whole file while indexing) and draws in drawing mode. Internal to the
// viewer's model.

#include "Viewer/PageFile.h"

class CPageFile::CSink : public CPageLineSink {
  public:
    CSink(CPageFile& doc, CDrawContext* dc, int mode);

    // Page start: position at the printable top-left corner, fonts back to the default.
    void BeginPage();
    // holdsHit: the line holds the current find hit.
    void BeginLine(bool holdsHit = false) {
        m_x = m_left;
        m_hitLine = holdsHit;
    }
    void EndLine(const CPageLineInfo& info);

    void OnText(const char* text, int length) override;
    void OnBreak() override;
    void OnFontDefault(const CPageFontTag& font) override;
    void OnFont(const CPageFontTag& font) override;
    void OnFontEnd() override;
    void OnBold(int on) override;
    void OnUnderline(int on) override;
    void OnItalic(int on) override;
    void OnOrient(int orientation) override;
    void OnPosition(const CPagePlace& place) override;
    void OnMove(const CPagePlace& place) override;
    void OnRect(const double c[4]) override;
    void OnLine(const double c[4]) override;
    void OnPic(const double c[4], const char* file) override;
    void OnFunc(int number, const char* tag) override;
    void OnBinary(const char* bytes, int length) override;

  private:
    bool Drawing() const { return m_dc != nullptr && m_mode == PARSE_DRAW; }
    // Drawing for real: not a pass that only measures.
    bool Output() const { return Drawing() && !m_doc.m_measuring; }
    void FontChanged();
    // Device point of a text position (x with the horizontal resolution).
    POINT MapText(double x, double y) const;
    // Device point of a graphics corner (the vertical resolution on both axes).
    POINT MapGraphic(double x, double y) const;
    // Whether a drawn piece gets the find mark: on the screen, holding the search text.
    bool Marked(const char* text, int length) const;
    void Highlight(const char* text, int length, POINT at, int height);

    CPageFile& m_doc;
    CDrawContext* m_dc;
    int m_mode;
    double m_scroll;                      // 0 while printing
    double m_x = 0, m_y = 0, m_left = 0;  // inches
    double m_lineHeight = 0;              // inches
    bool m_hitLine = false;               // the line being read holds the current find hit
};
