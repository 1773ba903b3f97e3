#pragma once
// Toolkit-neutral geometry and drawing-tool descriptions. The registry of named resources
// hands these out and every drawing context turns them into its toolkit's own objects.

#include "Core/Runtime/FontDesc.h"
#include "Core/Text/Compat.h"

// Device coordinates in pixels; right and bottom lie just outside the rectangle.
struct POINT {
    int x = 0;
    int y = 0;
    bool operator==(const POINT&) const = default;
};
struct SIZE {
    int cx = 0;
    int cy = 0;
    bool operator==(const SIZE&) const = default;
};
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const RECT&) const = default;
};

inline constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
inline constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// Pen styles, as numbered in the settings rows.
enum {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,  // the outline stays inside the shape's rectangle
};

// Brush styles: a solid fill, or no fill at all (shapes drawn as outlines only).
enum { BS_SOLID = 0, BS_NULL = 1 };

// Font weights.
enum {
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_EXTRABOLD = 800,
    FW_HEAVY = 900,
};

struct CBrushDesc {
    COLORREF color = 0;
    int style = BS_SOLID;
    bool operator==(const CBrushDesc&) const = default;
};

struct CPenDesc {
    int style = PS_SOLID;
    int width = 1;  // pixels
    COLORREF color = 0;
    bool operator==(const CPenDesc&) const = default;
};
