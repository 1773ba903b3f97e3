// Escaping for the writer: SaveTxt2XML, Txt2XML and their reverse XML2Txt.

#include <cstring>

#include "Core/XML/PlainNode.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes the escaped form of one byte; bytes written (at most 6).
int EscapeByte(char* out, unsigned char u) {
    const char* named = nullptr;
    switch (u) {
        case '<':
            named = "&lt;";
            break;
        case '>':
            named = "&gt;";
            break;
        case '&':
            named = "&amp;";
            break;
        case '\'':
            named = "&apos;";
            break;
        case '"':
            named = "&quot;";
            break;
        default:
            break;
    }
    if (named) {
        size_t n = strlen(named);
        memcpy(out, named, n);
        return static_cast<int>(n);
    }
    // The reader copies a backslash in an attribute value together with the character after
    // it, so a raw one would swallow a closing quote ("C:\Reports\"): it is written as a
    // character reference, which reads back as a plain backslash.
    if (u < 32 || u >= 127 || u == '\\') {
        out[0] = '&';
        out[1] = '#';
        out[2] = 'x';
        out[3] = kHex[u >> 4];
        out[4] = kHex[u & 15];
        out[5] = ';';
        return 6;
    }
    out[0] = static_cast<char>(u);
    return 1;
}

// The control character of a backslash sequence, or 0.
char ControlOf(char c) {
    switch (c) {
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        default:
            return 0;
    }
}

}  // namespace

int PlainNode::SaveTxt2XML(char* out, const char* in) {
    int n = 0;
    for (const char* p = in ? in : ""; *p; ++p)
        n += EscapeByte(out + n, static_cast<unsigned char>(*p));
    out[n] = 0;
    return n;
}

int PlainNode::Txt2XML(const char* in, char* out) {
    int n = 0;
    for (const char* p = in ? in : ""; *p; ++p) {
        char c = *p;
        if (c == '\\' && ControlOf(p[1])) c = ControlOf(*++p);
        if (c == '\\') {
            out[n++] = c;  // a backslash before any other character stays as it is
        } else {
            n += EscapeByte(out + n, static_cast<unsigned char>(c));
        }
    }
    out[n] = 0;
    return n;
}

int PlainNode::XML2Txt(const char* in, char* out) {
    static const struct {
        const char* text;
        char value;
    } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};

    int n = 0;
    const char* p = in ? in : "";
    while (*p) {
        if (*p == '\\' && ControlOf(p[1])) {
            out[n++] = ControlOf(p[1]);
            p += 2;
            continue;
        }
        if (*p != '&') {
            out[n++] = *p++;
            continue;
        }
        bool done = false;
        for (const auto& e : kNamed) {
            size_t len = strlen(e.text);
            if (strncmp(p, e.text, len) == 0) {
                out[n++] = e.value;
                p += len;
                done = true;
                break;
            }
        }
        if (done) continue;
        if (p[1] == '#' && (p[2] == 'x' || p[2] == 'X') && HexDigit(p[3]) >= 0 &&
            HexDigit(p[4]) >= 0 && p[5] == ';') {
            out[n++] = static_cast<char>(HexDigit(p[3]) * 16 + HexDigit(p[4]));
            p += 6;
            continue;
        }
        // Not an entity: the '&' goes, and the character after it with it.
        p += p[1] ? 2 : 1;
    }
    out[n] = 0;
    return n;
}
