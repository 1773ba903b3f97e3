/*
 * Keeps the process-wide registry of named colours, pens and fonts in three owned pointer lists,
 * searched by name without case. Add calls cut the name to HLX_NAME_MAX and then either update a
 * matching entry in place or append a new one, so pointers handed out earlier stay valid until the
 * lists are emptied. Lookups with create can fill an empty list through InitObjects(0) and make
 * missing colours and pens from the name read as a colour text. Fonts are measured on the screen
 * context given to SetScreenContext whenever they are added or changed.
 */
#include "Core/Graph/HLXGraph.h"

#include <cstdlib>
#include <string>

#include "Core/Graph/DrawContext.h"
#include "Core/Runtime/Log.h"

namespace {

// The single registry, made by Instance and deleted by Release(1). g_screen is not owned.
CHLXGraph* g_instance = nullptr;
CDrawContext* g_screen = nullptr;

bool SameName(const char* a, const char* b) {
    return CompareNoCase(a, b, 1) == 0;
}

// Names and faces longer than their limit are cut.
std::string Cut(const char* s, int max) {
    // A null text counts as empty.
    std::string out = s ? s : "";
    if (out.size() > static_cast<size_t>(max)) out.resize(static_cast<size_t>(max));
    return out;
}

template <class T>
T* FindIn(const SPtrArray& list, const char* name) {
    // The search is linear, and the first entry whose name matches without case wins.
    if (!name) return nullptr;
    for (int i = 0; i < list.GetSize(); ++i) {
        T* e = static_cast<T*>(list[i]);
        if (SameName(e->name, name)) return e;
    }
    return nullptr;
}

template <class T>
void DeleteAll(SPtrArray& list) {
    // Deletes each entry through its concrete type, since the list holds untyped pointers.
    // Pointers from earlier lookups dangle afterwards.
    for (int i = 0; i < list.GetSize(); ++i) delete static_cast<T*>(list[i]);
    list.RemoveAll();
}

// Appends an owned entry; false (entry deleted) when the list cannot grow.
template <class T>
bool Append(SPtrArray& list, T* e) {
    // Add gives a non-negative index on success.
    if (list.Add(e) >= 0) return true;
    delete e;
    return false;
}

// Selects the font on the screen context, where it stays selected. With height 16, external
// leading 2 and average width 7, lineStep is 16 + 2 + 1 = 19 and charStep is 7 × 4 / 3 = 9.
// Without a screen, or when the metrics fail, the steps are 9 and 20.
void MeasureFont(CHLX_Font& f) {
    CTextMetrics tm;
    if (g_screen) {
        g_screen->SelectFont(f.font);
        if (g_screen->GetTextMetrics(tm) >= 0) {
            f.lineStep = tm.height + tm.externalLeading + 1;
            f.charStep = tm.aveCharWidth * 4 / 3;
            return;
        }
    }
    f.lineStep = 9;
    f.charStep = 20;
}

}  // namespace

CHLXGraph* CHLXGraph::Instance() {
    if (!g_instance) g_instance = new CHLXGraph();
    return g_instance;
}

// Release(0) keeps the object, empties its lists and marks it uninitialized.
void CHLXGraph::Release(int destroy) {
    if (!g_instance) return;
    if (destroy) {
        delete g_instance;
        g_instance = nullptr;
        return;
    }
    g_instance->ClearColors();
    g_instance->ClearPens();
    g_instance->ClearFonts();
    g_instance->m_initialized = 0;
}

CHLXGraph::~CHLXGraph() {
    ClearColors();
    ClearPens();
    ClearFonts();
}

void CHLXGraph::ClearColors() {
    DeleteAll<CHLX_Color>(m_colors);
}
void CHLXGraph::ClearPens() {
    DeleteAll<CHLX_Pen>(m_pens);
}
void CHLXGraph::ClearFonts() {
    DeleteAll<CHLX_Font>(m_fonts);
}

CHLX_Color* CHLXGraph::FindColor(const char* name) const {
    return FindIn<CHLX_Color>(m_colors, name);
}
CHLX_Pen* CHLXGraph::FindPen(const char* name) const {
    return FindIn<CHLX_Pen>(m_pens, name);
}
CHLX_Font* CHLXGraph::FindFont(const char* name) const {
    return FindIn<CHLX_Font>(m_fonts, name);
}

int CHLX_Font::IsSame(const CHLX_Font& other) const {
    const CFontDesc& a = font;
    const CFontDesc& b = other.font;
    // Sizes are compared as stored, which is positive. Faces are compared without case.
    return a.size == b.size && a.weight == b.weight && a.italic == b.italic &&
                   a.underline == b.underline && SameName(a.face.c_str(), b.face.c_str())
               ? 1
               : 0;
}

// An entry of the same name and colour is kept as it is; another colour replaces its brush.
CHLX_Color* CHLXGraph::AddColor(const char* name, COLORREF color) {
    if (!name) return nullptr;
    // The name is cut before the lookup, so two names that differ only beyond 100 characters share
    // one entry.
    std::string cut = Cut(name, HLX_NAME_MAX);
    CHLX_Color* e = FindColor(cut.c_str());
    if (e) {
        if (e->color != color) {
            e->color = color;
            e->brush = CBrushDesc{color, BS_SOLID};
        }
        return e;
    }
    e = new CHLX_Color();
    e->name = cut.c_str();
    e->color = color;
    e->brush = CBrushDesc{color, BS_SOLID};
    return Append(m_colors, e) ? e : nullptr;
}

CHLX_Pen* CHLXGraph::AddPen(const char* name, COLORREF color, int width, int style) {
    if (!name) return nullptr;
    // A style outside PS_SOLID..PS_INSIDEFRAME is refused, and a width below 1 becomes 1.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        LOGTRACE("Graph", 1, "Cannot create Pen");
        return nullptr;
    }
    CHLX_Pen fresh;
    fresh.pen = CPenDesc{style, width < 1 ? 1 : width, color};
    std::string cut = Cut(name, HLX_NAME_MAX);
    CHLX_Pen* e = FindPen(cut.c_str());
    if (e) {
        if (!e->IsSame(fresh)) e->pen = fresh.pen;
        return e;
    }
    e = new CHLX_Pen();
    e->name = cut.c_str();
    e->pen = fresh.pen;
    return Append(m_pens, e) ? e : nullptr;
}

CHLX_Font* CHLXGraph::AddFont(const char* name, const char* face, int size, int weight, int italic,
                              int underline) {
    if (!name) return nullptr;
    // Weights run from 0 to 1000; beyond that no font can be made.
    if (weight < 0 || weight > 1000) {
        LOGTRACE("Graph", 1, "Cannot create Font");
        return nullptr;
    }
    CHLX_Font fresh;
    fresh.font.face = Cut(face, HLX_FACE_MAX);
    // The size is stored positive whatever its sign, and GetHeight negates it. An existing font is
    // measured again only when its description changes.
    fresh.font.size = std::abs(size);
    fresh.font.weight = weight;
    fresh.font.italic = italic;
    fresh.font.underline = underline;
    std::string cut = Cut(name, HLX_NAME_MAX);
    CHLX_Font* e = FindFont(cut.c_str());
    if (e) {
        if (!e->IsSame(fresh)) {
            e->font = fresh.font;
            MeasureFont(*e);
        }
        return e;
    }
    e = new CHLX_Font();
    e->name = cut.c_str();
    e->font = fresh.font;
    MeasureFont(*e);
    return Append(m_fonts, e) ? e : nullptr;
}

CHLX_Color* CHLXGraph::GetColorObject(const char* name, int create) {
    if (!name) return nullptr;
    CHLX_Color* e = FindColor(name);
    // Without create, a missing name gives null. With create, a list that is still empty after
    // InitObjects(0) gets an entry whose colour comes from GetColorRef, which is black for a text
    // that means nothing.
    if (e || !create) return e;
    if (m_colors.GetSize() == 0) {
        InitObjects(0);
        if ((e = FindColor(name))) return e;
    }
    return AddColor(name, GetColorRef(name));
}

CHLX_Pen* CHLXGraph::GetPenObject(const char* name, int create) {
    if (!name) return nullptr;
    CHLX_Pen* e = FindPen(name);
    if (e || !create) return e;
    if (m_pens.GetSize() == 0) {
        InitObjects(0);
        if ((e = FindPen(name))) return e;
    }
    return AddPen(name, GetColorRef(name), 1, PS_SOLID);
}

CHLX_Font* CHLXGraph::GetFontObject(const char* name, int create) {
    if (!name) return nullptr;
    CHLX_Font* e = FindFont(name);
    if (e || !create) return e;
    // With no fonts, the lists are filled and this call returns null. Otherwise a missing name
    // falls back to the first font.
    if (m_fonts.GetSize() == 0) {
        InitObjects(0);
        LOGTRACE("Graph", 1, "Fonts not defined");
        return nullptr;
    }
    return GetFontAt(0);
}

const CBrushDesc* CHLXGraph::GetColor(const char* name, int create) {
    CHLX_Color* e = GetColorObject(name, create);
    return e ? &e->brush : nullptr;
}

const CPenDesc* CHLXGraph::GetPen(const char* name, int create) {
    CHLX_Pen* e = GetPenObject(name, create);
    return e ? &e->pen : nullptr;
}

const CFontDesc* CHLXGraph::GetFont(const char* name, int create) {
    CHLX_Font* e = GetFontObject(name, create);
    return e ? &e->font : nullptr;
}

// Searches by value, and the first entry of that colour wins whatever its name. A new entry is
// named "r,g,b", so 0x0080FF becomes "255,128,0".
const CBrushDesc* CHLXGraph::GetColorRGB(COLORREF color, int create) {
    for (int i = 0; i < m_colors.GetSize(); ++i)
        if (GetColorAt(i)->color == color) return &GetColorAt(i)->brush;
    if (!create) return nullptr;
    // An empty list is only filled here, and this call returns null.
    if (m_colors.GetSize() == 0) {
        InitObjects(0);
        return nullptr;
    }
    CTxt name;
    name.Format("%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
    CHLX_Color* e = AddColor(name, color);
    return e ? &e->brush : nullptr;
}

// Does nothing and returns 0.
int CHLXGraph::AdjustFonts(CDrawContext*) {
    return 0;
}

void CHLXGraph::SetScreenContext(CDrawContext* screen) {
    g_screen = screen;
}

// Colour texts may name registered entries; the lookup creates nothing, not even the registry.
int CHLXGraph::FindRegisteredColor(const char* name, COLORREF& color) {
    // Reads g_instance directly rather than calling Instance, so parsing a colour text before the
    // registry exists creates nothing. color is left untouched when no entry matches.
    CHLX_Color* e = g_instance ? g_instance->FindColor(name) : nullptr;
    if (!e) return 0;
    color = e->color;
    return 1;
}
