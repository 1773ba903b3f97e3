#pragma once
// CHLXGraph: the process-wide registry of named colours (each with its solid brush), pens and
// fonts. Names and definitions come from the settings sections "COLOR", "PEN" and "FONT"
// (keys "1" to "100", fields separated by '|'), so a user restyles a program by editing rows:
//
//   COLOR  name|colour text
//   PEN    name|colour text or registered colour|width|style word
//   FONT   name|face|size|weight word|italic|underline
//
// A colour text is "0x" and hexadecimal digits (the packed value), "r,g,b" decimals, one of
// the fixed colour names, or the name of a registered colour. Names compare without case.
//
// Brushes, pens and fonts are neutral descriptions; a drawing context turns them into its
// toolkit's objects. Entries belong to the registry: pointers to them and to their
// descriptions stay valid until the lists are emptied (Release, InitObjects(1)).
// Not locked: the user-interface thread and the sample generator share it as described.

#include "Core/Graph/GraphTypes.h"
#include "Core/Text/PtrArray.h"
#include "Core/Text/Txt.h"

class CDrawContext;

enum {
    HLX_NAME_MAX = 100,  // characters of an entry's name
    HLX_FACE_MAX = 31,   // characters of a font's face
    HLX_ROWS_MAX = 100,  // settings rows read per section
};

class CHLX_Color {
  public:
    CTxt name;
    COLORREF color = 0;
    CBrushDesc brush;  // solid, in color

    int IsSame(const CHLX_Color& other) const { return color == other.color ? 1 : 0; }
    // Each of red, green and blue moved by its step and held to 0..255.
    static COLORREF ShiftColor(COLORREF color, int red, int green, int blue);
    // Each component becomes 255 minus itself.
    static COLORREF InvertColor(COLORREF color);
};

class CHLX_Pen {
  public:
    CTxt name;
    CPenDesc pen;

    int IsSame(const CHLX_Pen& other) const { return pen == other.pen ? 1 : 0; }
};

class CHLX_Font {
  public:
    CTxt name;
    CFontDesc font;     // size positive, face at most HLX_FACE_MAX characters
    int lineStep = 9;   // pixels on the screen: text height + external leading + 1
    int charStep = 20;  // pixels on the screen: average character width x 4 / 3

    // The character height of the description (the size, negated).
    int GetHeight() const { return -font.size; }
    // Same size, weight, italic, underline and face (without case).
    int IsSame(const CHLX_Font& other) const;
};

// Colours of the desktop that the names "MENU", "BORDER" and "TITLE" stand for. The UI sets
// them from its style; headless they keep these defaults.
struct CSystemPalette {
    COLORREF menu = RGB(240, 240, 240);
    COLORREF border = RGB(180, 180, 180);
    COLORREF title = RGB(153, 180, 209);
};

class CHLXGraph {
  public:
    // The registry, created on first use.
    static CHLXGraph* Instance();
    // destroy = 1: empties and destroys the registry; 0: only empties its lists.
    static void Release(int destroy);

    // Adds or updates the entry of the name (see the .cpp for the rules). Null when the name is
    // missing or, for pens and fonts, the description cannot be made (traced under "Graph").
    CHLX_Color* AddColor(const char* name, COLORREF color);
    CHLX_Pen* AddPen(const char* name, COLORREF color, int width, int style);
    CHLX_Font* AddFont(const char* name, const char* face, int size, int weight, int italic,
                       int underline);

    // Lookups by name. With create, a missing colour or pen is made from the name read as a
    // colour text (pens solid, width 1), so "255,0,0" or "Red" work as names; a missing font
    // gives the first font ("Default"). An empty list is first filled by InitObjects(0).
    CHLX_Color* GetColorObject(const char* name, int create);
    CHLX_Pen* GetPenObject(const char* name, int create);
    CHLX_Font* GetFontObject(const char* name, int create);
    const CBrushDesc* GetColor(const char* name, int create);
    const CPenDesc* GetPen(const char* name, int create);
    const CFontDesc* GetFont(const char* name, int create);
    // The brush of the first colour entry of that value; with create a new entry "r,g,b".
    const CBrushDesc* GetColorRGB(COLORREF color, int create);

    // The colour of a colour text; black when the text means nothing.
    static COLORREF GetColorRef(const char* text);
    // Style words ("SOLID" ... "INSIDEFRAME") and weight words ("THIN" ... "HEAVY"), any case;
    // an unknown word gives PS_SOLID and FW_NORMAL.
    static int GetPenStyle(const char* word);
    static int GetFontWeight(const char* word);

    // Fills each empty list from the settings, or all lists with reload = 1. 0.
    int InitObjects(int reload);
    // Presets: write the default rows of the tracker window, of forms and of charts into the
    // program's settings file (see HLXGraphIni.cpp). The number of rows written, or -1 when
    // the settings file cannot be written.
    int InitIniKRN(int overwrite);
    int InitIniForm(int overwrite);
    int InitIniCharts(int colorSet, int overwrite);

    // Kept for device changes; fonts are measured once on the screen. 0.
    int AdjustFonts(CDrawContext* device);

    int IsInitialized() const { return m_initialized; }
    int GetColorCount() const { return m_colors.GetSize(); }
    int GetPenCount() const { return m_pens.GetSize(); }
    int GetFontCount() const { return m_fonts.GetSize(); }
    CHLX_Color* GetColorAt(int i) const { return static_cast<CHLX_Color*>(m_colors[i]); }
    CHLX_Pen* GetPenAt(int i) const { return static_cast<CHLX_Pen*>(m_pens[i]); }
    CHLX_Font* GetFontAt(int i) const { return static_cast<CHLX_Font*>(m_fonts[i]); }

    // The desktop colours behind "MENU", "BORDER", "TITLE".
    static void SetSystemPalette(const CSystemPalette& palette);
    static const CSystemPalette& GetSystemPalette();
    // The screen's context, on which new fonts are measured (not owned; null: none, and
    // fonts keep the default steps).
    static void SetScreenContext(CDrawContext* screen);

    CHLXGraph(const CHLXGraph&) = delete;
    CHLXGraph& operator=(const CHLXGraph&) = delete;

  private:
    CHLXGraph() = default;
    ~CHLXGraph();

    static int FindRegisteredColor(const char* name, COLORREF& color);
    void ClearColors();
    void ClearPens();
    void ClearFonts();
    CHLX_Color* FindColor(const char* name) const;
    CHLX_Pen* FindPen(const char* name) const;
    CHLX_Font* FindFont(const char* name) const;
    void LoadColorRows();
    void LoadPenRows();
    void LoadFontRows();

    SPtrArray m_colors;  // of CHLX_Color, owned
    SPtrArray m_pens;    // of CHLX_Pen, owned
    SPtrArray m_fonts;   // of CHLX_Font, owned
    int m_initialized = 0;
};
