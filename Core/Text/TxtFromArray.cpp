// CTxt::LoadFromArray: the elements of a text array as CR LF lines.

#include <string>

#include "Core/Text/Txt.h"
#include "Core/Text/TxtArray.h"

// Built in one piece: appending element by element would reallocate the text every time.
int CTxt::LoadFromArray(CTxtArray* a) {
    std::string all;
    int n = a ? a->GetSize() : 0;
    for (int i = 0; i < n; i++) {
        if (const char* s = a->GetAtTxt(i)) all += s;
        all += "\r\n";
    }
    SetTxt(all.c_str());
    return n;
}
