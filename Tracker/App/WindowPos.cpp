/*
 * Stores the main window's rectangle as four comma-separated integers in the KRNMgr/WindowPos
 * setting, and fits a stored rectangle onto a screen area.
 */
#include "Tracker/App/WindowPos.h"

#include <algorithm>
#include <cstdio>

#include "Core/Runtime/Ini.h"
#include "Core/Text/Txt.h"

bool CWindowPos::Parse(const char* text, CWindowPos& out) {
    if (!text) return false;
    CWindowPos pos;
    char tail = 0;
    // The trailing %c must find nothing: "1,2,3,4" gives 4 and passes, while "1,2,3,4x" gives 5
    // and fails. On failure, out is left untouched.
    if (std::sscanf(text, " %d , %d , %d , %d %c", &pos.left, &pos.top, &pos.width, &pos.height,
                    &tail) != 4)
        return false;
    out = pos;
    return true;
}

std::string CWindowPos::Format() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", left, top, width, height);
    return buf;
}

bool CWindowPos::IsUsable() const {
    auto in = [](int v) { return v >= 0 && v <= 4096; };
    return in(left) && in(width) && in(height);
}

CWindowPos CWindowPos::FitWithin(const CWindowPos& area) const {
    CWindowPos fit = *this;
    fit.width = std::clamp(width, 1, std::max(1, area.width));
    fit.height = std::clamp(height, 1, std::max(1, area.height));
    // For example, an area of 0,0,1920,1080 and a window at left 1800 with width 400 give left
    // 1520, the last position where the window still fits.
    fit.left = std::clamp(left, area.left, area.left + area.width - fit.width);
    fit.top = std::clamp(top, area.top, area.top + area.height - fit.height);
    return fit;
}

bool ReadWindowPos(int defaultHeight, CWindowPos& out) {
    char def[64];
    std::snprintf(def, sizeof def, "0,0,%d,%d", 420, defaultHeight);
    CTxt text;
    IniReadTxt("KRNMgr", "WindowPos", def, text);
    IniWriteTxt("KRNMgr", "WindowPos", text);
    return CWindowPos::Parse(text, out);
}

void WriteWindowPos(const CWindowPos& pos) {
    IniWriteTxt("KRNMgr", "WindowPos", pos.Format().c_str());
}
