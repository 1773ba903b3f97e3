// CTxt whole-text conversions: XML escaping, URL/HTML decoding, CR/LF escapes, hexadecimal.
// Each builds its result in a temporary buffer and sets it once.

#include <cstring>
#include <string>

#include "Core/Text/Txt.h"

namespace {

// Upper-case digits indexed by a four-bit nibble.
const char kHexDigits[] = "0123456789ABCDEF";

// The byte written by two characters read as hexadecimal.
char PairValue(char a, char b) {
    // HexValue takes a C string, so the two characters are terminated here and only the low byte
    // of the result is kept.
    char pair[3] = {a, b, 0};
    return static_cast<char>(HexValue(pair) & 0xFF);
}

// Only p is folded to lower case, so word must already be lower-case. The avail check keeps the
// comparison inside the text.
bool StartsNoCase(const char* p, int avail, const char* word) {
    int n = static_cast<int>(std::strlen(word));
    if (avail < n) return false;
    for (int i = 0; i < n; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

// Reserving six bytes per input byte covers the longest output, "&apos;" or "&quot;". A byte
// outside 32..126 becomes "&#xHH;", so a tab (9) turns into "&#x09;". Returns the new length, or 0
// for an empty text.
int CTxt::ConvTxt2XML() {
    if (m_length < 1) return 0;
    std::string out;
    out.reserve(static_cast<size_t>(m_length) * 6);
    for (int i = 0; i < m_length; ++i) {
        unsigned char u = static_cast<unsigned char>(m_data[i]);
        switch (u) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (u < 32 || u > 126) {
                    out += "&#x";
                    out += kHexDigits[u >> 4];
                    out += kHexDigits[u & 15];
                    out += ';';
                } else {
                    out += static_cast<char>(u);
                }
        }
    }
    Assign(out.data(), out.size());
    return m_length;
}

int CTxt::ConvXML2Txt() {
    return 0;
}

// Decodes "&nbsp;" as a space, '\' as quoting the next character and '+' as a space. "%%" becomes
// '%' and "%XX" becomes the hexadecimal byte. For example, "a+b%41" becomes "a bA". A '%' with
// fewer than two characters after it is copied as it is.
int CTxt::ConvHTM2TXT() {
    if (m_length < 1) return 0;
    std::string out;
    out.reserve(static_cast<size_t>(m_length));
    const char* p = m_data;
    int i = 0;
    while (i < m_length) {
        int left = m_length - i;
        char c = p[i];
        if (c == '&' && StartsNoCase(p + i, left, "&nbsp;")) {
            out += ' ';
            i += 6;
        } else if (c == '\\') {
            if (left > 1) out += p[i + 1];
            i += 2;  // a backslash at the very end has nothing to quote
        } else if (c == '+') {
            out += ' ';
            ++i;
        } else if (c == '%' && left > 1 && p[i + 1] == '%') {
            out += '%';
            i += 2;
        } else if (c == '%' && left > 2) {
            // "%00" would cut the text short where callers read it as a C string.
            char b = PairValue(p[i + 1], p[i + 2]);
            if (b != 0) out += b;
            i += 3;
        } else {
            out += c;
            ++i;
        }
    }
    Assign(out.data(), out.size());
    return m_length;
}

// With decode 0, CR, LF and tab become the escapes "\r", "\n" and "\t". Otherwise those escapes
// are turned back into the bytes. A trailing lone backslash is dropped, because e is then 0.
int CTxt::ConvCRLF(int decode) {
    if (m_length < 1) return 0;
    std::string out;
    out.reserve(static_cast<size_t>(m_length) * (decode ? 1 : 2));
    for (int i = 0; i < m_length; ++i) {
        char c = m_data[i];
        if (!decode) {
            if (c == '\r') {
                out += "\\r";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\t') {
                out += "\\t";
            } else {
                out += c;
            }
            continue;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        char e = i + 1 < m_length ? m_data[i + 1] : 0;
        if (e == 'n') {
            out += '\n';
        } else if (e == 'r') {
            out += '\r';
        } else if (e == 't') {
            out += '\t';
        }
        ++i;  // any other escape drops both characters
    }
    Assign(out.data(), out.size());
    return m_length;
}

// Encoding writes two upper-case digits per byte, so "A" becomes "41". Decoding reads the text in
// pairs. An empty text returns -1 in both directions.
int CTxt::ConvHex(int encode) {
    if (m_length < 1) return -1;
    std::string out;
    if (encode) {
        out.reserve(static_cast<size_t>(m_length) * 2);
        for (int i = 0; i < m_length; ++i) {
            unsigned char u = static_cast<unsigned char>(m_data[i]);
            out += kHexDigits[u >> 4];
            out += kHexDigits[u & 15];
        }
    } else {
        if (m_length % 2) return -2;  // not a sequence of pairs: left as it is
        out.reserve(static_cast<size_t>(m_length) / 2);
        for (int i = 0; i < m_length; i += 2) out += PairValue(m_data[i], m_data[i + 1]);
    }
    Assign(out.data(), out.size());
    return m_length;
}
