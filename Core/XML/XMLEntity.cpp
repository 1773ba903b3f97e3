// CXML's entity decoding, in text content and attribute values.

#include <cstring>

#include "Core/XML/XML.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedEntity {
    const char* text;  // after the '&', with its ';'
    size_t len;
    char value;
};

const NamedEntity kNamed[] = {
    {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp;", 4, '&'}, {"apos;", 5, '\''}, {"quot;", 5, '"'},
};

}  // namespace

// Called with the '&' just read. "&#xHH;" gives the byte HH (the ';' is taken on trust);
// the five named entities give their character; anything else drops the '&' and the
// character after it, so "&#65;" leaves "65;" and "&foo;" leaves "oo;".
void CXML::DecodeEntity() {
    // Text outside every element is never delivered, so it is not kept.
    bool keep = !(m_content && m_depth == 0);
    const char* p = m_p;
    if (p[0] == '#' && (p[1] == 'x' || p[1] == 'X') && p[2] && p[3]) {
        int value = 0;
        for (int i = 2; i < 4; i++) {
            int d = HexDigit(p[i]);
            if (d < 0) break;
            value = value * 16 + d;
        }
        for (int i = 0; i < 5 && *m_p; i++) Next();
        if (keep) AppendValue(static_cast<char>(value));
        return;
    }
    for (const NamedEntity& e : kNamed) {
        if (strncmp(p, e.text, e.len) == 0) {
            for (size_t i = 0; i < e.len; i++) Next();
            if (keep) AppendValue(e.value);
            return;
        }
    }
    if (*m_p) Next();
}
