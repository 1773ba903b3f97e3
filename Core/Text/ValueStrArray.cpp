// CValueStrArray: name|value lookup on a string array.

#include "Core/Text/ValueStrArray.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "Core/Text/TxtArray.h"

int CValueStrArray::FindPair(const char* name) const {
    // A name is the text before the first '|', so a name holding '|' never matches.
    if (!name || strchr(name, '|')) return -1;
    size_t n = strlen(name);
    for (int i = 0; i < GetSize(); i++) {
        const char* t = GetAt(i);
        // The character after the prefix must be '|' or the end, so "ab" skips "abc|1" but matches
        // "AB|2" or a bare "ab".
        if (strncasecmp(t, name, n) == 0 && (t[n] == '|' || t[n] == 0)) return i;
    }
    return -1;
}

int CValueStrArray::FindValue(const char* name, CTxt& value, int report) const {
    int i = FindPair(name);
    if (i < 0) {
        // With report other than 1, value is left untouched on a miss.
        if (report == 1) value.Format("%s to found", name ? name : "");
        return -1;
    }
    char buf[CTxtArray::kMaxValue + 1];
    strfld(GetAt(i), '|', 2, 99, buf, sizeof buf);
    value.SetTxt(buf);
    return i;
}

int CValueStrArray::SetValue(const char* name, const char* value) {
    // A name holding '|' is never found, so each call with one appends a new pair.
    if (!name) return -1;
    int i = FindPair(name);
    if (!value) {
        if (i >= 0) RemoveAt(i);
        return i;
    }
    std::string pair = std::string(name) + "|" + value;
    if (i < 0) return Add(pair.c_str());
    CStringArray::SetAt(i, pair.c_str());
    return i;
}
