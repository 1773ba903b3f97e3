// Colour texts, colour arithmetic, style and weight words, the desktop palette.

#include <cstdlib>

#include "Core/Graph/HLXGraph.h"

namespace {

// The colours behind "MENU", "BORDER" and "TITLE". SetSystemPalette replaces all three together.
CSystemPalette g_palette;

bool SameName(const char* a, const char* b) {
    return CompareNoCase(a, b, 1) == 0;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One "r,g,b" component: outside 0..255 or missing counts as 0.
int Component(const char* text, int n) {
    char field[32];
    // Fields are numbered from 1. For example, "300,128" gives red 0 (out of range), green 128 and
    // blue 0 (missing).
    if (strfld(text, ',', n, n, field, sizeof field) <= 0) return 0;
    long v = std::strtol(field, nullptr, 10);
    return v < 0 || v > 255 ? 0 : static_cast<int>(v);
}

// Used by ShiftColor to keep each shifted component within 0..255.
int Clamp(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

struct NamedColor {
    const char* name;
    COLORREF color;
};

// These names are checked after MENU, BORDER and TITLE and before registered entries, so
// GetColorRef never reaches a registered colour that shares one of these names.
const NamedColor kColors[] = {
    {"BLACK", RGB(0, 0, 0)},          {"RED", RGB(255, 0, 0)},
    {"GREEN", RGB(0, 255, 0)},        {"OLIVE", RGB(0, 178, 0)},
    {"BLUE", RGB(0, 0, 255)},         {"YELLOW", RGB(255, 255, 0)},
    {"CYAN", RGB(0, 255, 255)},       {"LIGHTCYAN", RGB(192, 255, 255)},
    {"DARKCYAN", RGB(64, 128, 128)},  {"MAGENTA", RGB(255, 0, 255)},
    {"DARKMAGENTA", RGB(128, 0, 64)}, {"WHITE", RGB(255, 255, 255)},
    {"GREY", RGB(192, 192, 192)},     {"ORANGE", RGB(255, 128, 0)},
    {"BROWN", RGB(128, 128, 0)},
};

struct Word {
    const char* word;
    int value;
};

const Word kPenStyles[] = {
    {"SOLID", PS_SOLID},
    {"DASH", PS_DASH},
    {"DOT", PS_DOT},
    {"DASHDOT", PS_DASHDOT},
    {"DASHDOTDOT", PS_DASHDOTDOT},
    {"NULL", PS_NULL},
    {"INSIDEFRAME", PS_INSIDEFRAME},
};

const Word kWeights[] = {
    {"THIN", FW_THIN},           {"LIGHT", FW_LIGHT},       {"NORMAL", FW_NORMAL},
    {"MEDIUM", FW_MEDIUM},       {"SEMIBOLD", FW_SEMIBOLD}, {"BOLD", FW_BOLD},
    {"EXTRABOLD", FW_EXTRABOLD}, {"HEAVY", FW_HEAVY},
};

// Words are compared without case, and a null or unknown word gives def.
template <size_t N>
int FindWord(const Word (&words)[N], const char* word, int def) {
    if (!word) return def;
    for (const Word& w : words)
        if (SameName(w.word, word)) return w.value;
    return def;
}

}  // namespace

COLORREF CHLXGraph::GetColorRef(const char* text) {
    if (!text) return 0;
    // Hex digits are read up to the first character that is not one. "0x" alone gives 0, and
    // "0x0000FF" is red, since red is the low byte.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        COLORREF v = 0;
        for (const char* p = text + 2; HexDigitValue(*p) >= 0; ++p)
            v = v * 16 + static_cast<COLORREF>(HexDigitValue(*p));
        return v & 0xFFFFFF;  // only the red, green and blue bytes make a colour
    }
    // Any other text starting with a digit is read as "r,g,b". For example, "255" alone gives
    // RGB(255, 0, 0).
    if (*text >= '0' && *text <= '9')
        return RGB(Component(text, 1), Component(text, 2), Component(text, 3));
    if (SameName(text, "MENU")) return g_palette.menu;
    if (SameName(text, "BORDER")) return g_palette.border;
    if (SameName(text, "TITLE")) return g_palette.title;
    for (const NamedColor& c : kColors)
        if (SameName(c.name, text)) return c.color;
    // Registered entries are checked last, and a text matching nothing gives black.
    COLORREF registered = 0;
    return FindRegisteredColor(text, registered) ? registered : 0;
}

// For example, ShiftColor(RGB(250, 10, 128), 10, -20, 0) gives RGB(255, 0, 128).
COLORREF CHLX_Color::ShiftColor(COLORREF color, int red, int green, int blue) {
    return RGB(Clamp(GetRValue(color) + red), Clamp(GetGValue(color) + green),
               Clamp(GetBValue(color) + blue));
}

// For example, RGB(255, 128, 0) becomes RGB(0, 127, 255).
COLORREF CHLX_Color::InvertColor(COLORREF color) {
    return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
}

int CHLXGraph::GetPenStyle(const char* word) {
    return FindWord(kPenStyles, word, PS_SOLID);
}

int CHLXGraph::GetFontWeight(const char* word) {
    return FindWord(kWeights, word, FW_NORMAL);
}

void CHLXGraph::SetSystemPalette(const CSystemPalette& palette) {
    g_palette = palette;
}

const CSystemPalette& CHLXGraph::GetSystemPalette() {
    return g_palette;
}
