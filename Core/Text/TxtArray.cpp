// CTxtArray: elements, sorting and name|value search.

#include "Core/Text/TxtArray.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// Reads a slot as a CTxt. A null slot left by SetAtGrow and an element without a buffer both give
// null, which every caller here treats as "no text".
const char* TextOf(const void* slot) {
    const CTxt* t = static_cast<const CTxt*>(slot);
    return t ? t->GetData() : nullptr;
}

// A new element holding s (s null: without text); null when out of memory.
CTxt* NewTxt(const char* s) {
    return new (std::nothrow) CTxt(s);
}

}  // namespace

CTxtArray::CTxtArray() = default;

// The array owns its elements. RemoveAll deletes each CTxt before the base releases the slot
// array, so nothing leaks.
CTxtArray::~CTxtArray() {
    RemoveAll();
}

// When the base array cannot grow, the new element is deleted again and the base's negative result
// is passed back.
int CTxtArray::Add(const char* s) {
    CTxt* t = NewTxt(s);
    if (!t) return -1;
    int i = SPtrArray::Add(t);
    if (i < 0) delete t;
    return i;
}

// An element that cannot be made is dropped silently. One the base rejects is deleted.
void CTxtArray::Insert(int i, const char* s) {
    if (i < 0) return;
    CTxt* t = NewTxt(s);
    if (t && SPtrArray::InsertAt(i, t, 1) < 0) delete t;
}

// An existing element is reused and only its text is replaced. An index past the end, or a null
// slot, gets a fresh element through SetAtGrow. For example, SetAt(4, "x") on a two-element array
// leaves slots 2 and 3 null.
int CTxtArray::SetAt(int i, const char* s) {
    if (i < 0) return -1;
    if (i < m_size && m_data[i]) {
        static_cast<CTxt*>(m_data[i])->SetTxt(s);
        return 0;
    }
    CTxt* t = NewTxt(s);
    if (!t) return -1;
    if (SPtrArray::SetAtGrow(i, t) < 0) {
        delete t;
        return -1;
    }
    return 0;
}

// The element is deleted first because the base only removes the pointer and shifts the later
// slots down.
int CTxtArray::RemoveAt(int i) {
    if (i < 0 || i >= m_size) return -1;
    delete static_cast<CTxt*>(m_data[i]);
    SPtrArray::RemoveAt(i, 1);
    return 0;
}

void CTxtArray::RemoveAll() {
    for (int i = 0; i < m_size; i++) delete static_cast<CTxt*>(m_data[i]);
    SPtrArray::RemoveAll();
}

CTxt* CTxtArray::GetAt(int i) const {
    if (i < 0 || i >= m_size) return nullptr;
    return static_cast<CTxt*>(m_data[i]);
}

const char* CTxtArray::GetAtTxt(int i) const {
    if (i < 0 || i >= m_size) return nullptr;
    return TextOf(m_data[i]);
}

// The delimiter follows every element, the last one included: "a", "b", "c" with ',' give
// "a,b,c,". A zero delimiter just concatenates. An element without text adds only its delimiter.
// The result is the element count, not the text length.
int CTxtArray::GetDelimTxt(CTxt& out, char delim) const {
    std::string all;
    for (int i = 0; i < m_size; i++) {
        if (const char* s = TextOf(m_data[i])) all += s;
        if (delim) all += delim;
    }
    out.SetTxt(all.c_str());
    return m_size;
}

// Missing texts compare as empty, so a null slot equals an empty element.
int CTxtArray::Compare(CTxtArray* other) const {
    if (!other || other->m_size != m_size) return -1;
    for (int i = 0; i < m_size; i++) {
        const char* a = TextOf(m_data[i]);
        const char* b = TextOf(other->m_data[i]);
        if (CompareNoCase(a ? a : "", b ? b : "", 1) != 0) return -2;
    }
    return 0;
}

// Sorts the element pointers instead of copying every text into fixed-size records: the
// order is the same (case-insensitive, lower-case folding) and no text is copied. Elements
// without text become empty texts, as a record copy would make them.
void CTxtArray::Sort() {
    for (int i = 0; i < m_size; i++) {
        CTxt* t = static_cast<CTxt*>(m_data[i]);
        if (!t) {
            t = NewTxt("");
            if (!t) return;
            m_data[i] = t;
        } else if (!t->GetData()) {
            t->MakeEmpty();
        }
    }
    // The check comes after the normalising loop, so even a one-element array has its null slot
    // replaced.
    if (m_size < 2) return;
    // Every slot now holds a text, so strcasecmp never sees null. The stable sort keeps texts that
    // differ only in case in their earlier order, so "b" then "B" stay that way.
    std::stable_sort(m_data, m_data + m_size, [](const void* a, const void* b) {
        return strcasecmp(TextOf(a), TextOf(b)) < 0;
    });
}

// Finds the first element equal to s, ignoring case. Elements without text are skipped.
int CTxtArray::FindString(const char* s) const {
    if (!s) return -1;
    for (int i = 0; i < m_size; i++) {
        const char* t = TextOf(m_data[i]);
        if (t && CompareNoCase(t, s, 1) == 0) return i;
    }
    return -1;
}

// Returns 0 when a matching element exists and 1 after trying to add s. A null s is never found,
// so it is added as an element without text.
int CTxtArray::AddIfNew(const char* s) {
    if (FindString(s) >= 0) return 0;
    Add(s);
    return 1;
}

// Returns the index of the match or of the new element, or -1 when Add fails.
int CTxtArray::AddIfNewIdx(const char* s) {
    int i = FindString(s);
    return i >= 0 ? i : Add(s);
}

// Unlike FindString, this match is case-sensitive. An empty prefix matches the first element that
// has text.
int CTxtArray::FindStringStart(const char* prefix) const {
    if (!prefix) return -1;
    size_t n = strlen(prefix);
    for (int i = 0; i < m_size; i++) {
        const char* t = TextOf(m_data[i]);
        if (t && strncmp(t, prefix, n) == 0) return i;
    }
    return -1;
}

// Case-insensitive substring search, returning the first element containing seg.
int CTxtArray::FindStringSegment(const char* seg) const {
    if (!seg) return -1;
    for (int i = 0; i < m_size; i++) {
        const char* t = TextOf(m_data[i]);
        if (t && strcasestr(t, seg)) return i;
    }
    return -1;
}

// The name must be followed by '|' or by the end of the element, ignoring case. So "ab" matches
// "AB|1" and "ab" but not "abc|1".
int CTxtArray::FindPair(const char* name) const {
    // A name is the text before the first '|', so a name holding '|' never matches.
    if (!name || strchr(name, '|')) return -1;
    size_t n = strlen(name);
    for (int i = 0; i < m_size; i++) {
        const char* t = TextOf(m_data[i]);
        if (t && strncasecmp(t, name, n) == 0 && (t[n] == '|' || t[n] == 0)) return i;
    }
    return -1;
}

// On a miss, value is left untouched unless report is 1. On a hit, strfld copies the text after
// the name's '|' into a buffer of kMaxValue+1 bytes, so longer values are cut.
int CTxtArray::FindValue(const char* name, CTxt& value, int report) const {
    int i = FindPair(name);
    if (i < 0) {
        if (report == 1) value.Format("%s to found", name ? name : "");
        return -1;
    }
    char buf[kMaxValue + 1];
    strfld(TextOf(m_data[i]), '|', 2, 99, buf, sizeof buf);
    value.SetTxt(buf);
    return i;
}

// Emptying value first means a miss without a report leaves it empty rather than stale.
int CTxtArray::FindValueReset(const char* name, CTxt& value, int report) const {
    value.Empty();
    return FindValue(name, value, report);
}

// A null value removes the pair and returns its former index, or -1. Otherwise the pair
// "name|value" replaces the match or is appended. For example, SetValue("a", "1") on ["a|0"] gives
// ["a|1"] and returns 0.
int CTxtArray::SetValue(const char* name, const char* value) {
    if (!name) return -1;
    int i = FindPair(name);
    if (!value) {
        if (i >= 0) RemoveAt(i);
        return i;
    }
    std::string pair = std::string(name) + "|" + value;
    if (i < 0) return Add(pair.c_str());
    SetAt(i, pair.c_str());
    return i;
}
