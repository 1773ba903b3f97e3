#pragma once
// CFontDesc: a toolkit-neutral font description, as the font chooser of the UI host and the
// settings rows of fonts carry it.

#include <string>

struct CFontDesc {
    std::string face = "Arial";
    int size = 12;      // points, positive
    int weight = 400;   // 100 (thin) to 900 (heavy); 400 normal, 700 bold
    int italic = 0;     // non-zero: italic
    int underline = 0;  // non-zero: underlined

    bool operator==(const CFontDesc&) const = default;
};
