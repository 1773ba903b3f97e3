#pragma once
// The main window's place between runs: the setting KRNMgr/WindowPos, "left,top,width,height".

#include <string>

struct CWindowPos {
    int left = 0, top = 0, width = 0, height = 0;

    // Four comma-separated integers (blanks allowed); false when the text is not that.
    static bool Parse(const char* text, CWindowPos& out);
    // "%d,%d,%d,%d".
    std::string Format() const;
    // A place the window may be moved to: left, width and height each within 0..4096 (the
    // top may be anything, as it always could).
    bool IsUsable() const;
    // The place moved and cut to lie within area (the screen's free part): a window stored
    // wider or taller than the screen fills it instead of shrinking to nothing.
    CWindowPos FitWithin(const CWindowPos& area) const;
};

// Reads WindowPos (default "0,0,420,<defaultHeight>") and writes the text back as it was
// read. True with the place in out when the text is four numbers.
bool ReadWindowPos(int defaultHeight, CWindowPos& out);
// Writes the place to WindowPos.
void WriteWindowPos(const CWindowPos& pos);
