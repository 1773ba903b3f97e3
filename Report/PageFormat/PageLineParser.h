#pragma once
// CPageLineParser: reads one line of a page file (the report engine's output, shown by the
// viewer) and reports what it holds, in order, to a sink: runs of text and the tag events.
//
// The mark-up, as read:
//   text                 drawn at the current position; a tab and "&nbsp;" read as one blank,
//                        every other '&' is text; each visible character counts
//   <...>                a tag, up to the next '>' (the rest of the line when there is none);
//                        tag names compare without case; unknown tags are ignored
//   <FontDefault size=12 face="Arial">   current and default font
//   <Font size= face="" Bold= UL= Italic=>   current font; Bold/UL/Italic switch on when
//                        present, whatever their value
//   </Font>  <B> </B> <U> </U> <I> </I>  <br>
//   <Orient Name="Landscape">            anything but "Landscape" is portrait
//   <!-- Position X=1.5  Y=2  -->  <!-- Move X=0.5 -->   (each coordinate optional)
//   <Rect,x1,y1,x2,y2>  <Line,x1,y1,x2,y2>  <Pic,x1,y1,x2,y2,file>  (inches)
//   <Func1>              custom function by number
//   <Binary27,112,0>     raw bytes
//   @...@                skipped; an '@' followed later on the line by "NEWPAGE@" ends the
//                        page after this line and the rest of the line is not read
//
// A line beginning with "@NEWPAGE@" is a page break line; callers check it with
// IsNewPageLine before parsing.

#include <cstddef>
#include <string>

inline constexpr size_t PAGE_FACE_MAX = 31;  // characters kept of a font face
// Font sizes beyond this (either sign) are read as this: no page is ten inches of one letter,
// and the widths of a line's text in such a font would not fit an int on any device.
inline constexpr int PAGE_FONT_SIZE_MAX = 960;

// Attributes of a Font or FontDefault tag; has* tell which were present.
struct CPageFontTag {
    int hasSize = 0;
    int size = 0;  // 1/96 inch, within +-PAGE_FONT_SIZE_MAX
    int hasFace = 0;
    std::string face;  // at most PAGE_FACE_MAX characters
    int bold = 0;      // attribute present
    int underline = 0;
    int italic = 0;
};

// Coordinates of a Position or Move tag (inches); has* tell which were given.
struct CPagePlace {
    int hasX = 0;
    double x = 0;
    int hasY = 0;
    double y = 0;
};

// Receives the events of a line. Every handler does nothing unless overridden.
class CPageLineSink {
  public:
    virtual ~CPageLineSink() = default;

    // A run of text (not NUL-terminated): everything between two tags, or before the end.
    virtual void OnText(const char* text, int length);
    virtual void OnBreak();
    virtual void OnFontDefault(const CPageFontTag& font);
    virtual void OnFont(const CPageFontTag& font);
    virtual void OnFontEnd();
    virtual void OnBold(int on);
    virtual void OnUnderline(int on);
    virtual void OnItalic(int on);
    // 1 portrait, 2 landscape.
    virtual void OnOrient(int orientation);
    virtual void OnPosition(const CPagePlace& place);
    virtual void OnMove(const CPagePlace& place);
    // Corners (x1, y1, x2, y2) in inches.
    virtual void OnRect(const double c[4]);
    virtual void OnLine(const double c[4]);
    virtual void OnPic(const double c[4], const char* file);
    // number: the digits after "Func" (0 when none); tag: the tag's text between '<' and '>'.
    virtual void OnFunc(int number, const char* tag);
    virtual void OnBinary(const char* bytes, int length);
};

enum {
    PAGE_BREAK_NONE = 0,
    PAGE_BREAK_AFTER = 1,  // an '@' ... "NEWPAGE@" inside the line: the next line starts a page
};

struct CPageLineInfo {
    int visible = 0;  // visible characters of the line
    int pageBreak = PAGE_BREAK_NONE;
    int textSinceBreak = 0;  // text was reported after the line's last <br>
};

class CPageLineParser {
  public:
    // Parses line (length bytes, or up to its NUL when length < 0) and reports its events to
    // sink (may be null: only counts). Returns the visible character count.
    int ParseLine(const char* line, int length, CPageLineSink* sink, CPageLineInfo* info = nullptr);
    // The same reading for an index: the same visible count and page break, but only the
    // events that change what outlives the line reach the sink (FontDefault, Font, </Font>,
    // bold, underline, italic, Orient, Func); text, breaks, places and graphics are skipped.
    // textSinceBreak is not set.
    int ScanLine(const char* line, int length, CPageLineSink* sink, CPageLineInfo* info = nullptr);

    // Whether the line begins with "@NEWPAGE@".
    static int IsNewPageLine(const char* line);

  private:
    void FlushText(CPageLineSink* sink);
    // Reports the tag's event (with stateOnly, only a state event); true for a line break.
    bool ParseTag(const char* tag, int length, CPageLineSink* sink, bool stateOnly = false);

    std::string m_pending;  // text not yet reported
    std::string m_tag;      // NUL-terminated copy of the tag being read
};
