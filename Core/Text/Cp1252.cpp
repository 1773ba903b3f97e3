/*
 * Validates counted byte runs as UTF-8 and re-encodes Windows-1252 bytes as UTF-8. Both take a
 * length rather than a terminator, so a zero byte passes through like any other ASCII byte.
 */
#include "Core/Text/Cp1252.h"

namespace {

// Code points of 0x80 .. 0x9F; the rest of the high half is Latin-1.
const unsigned short kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Encodes one code point in one to three bytes, enough for every value its caller passes (all
// below 0x10000); for example, 0xE9 gives 0xC3 0xA9.
void Append(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(const char* text, int length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < length;) {
        unsigned c = s[i];
        int more;
        unsigned cp, min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // A continuation byte (0x80..0xBF) used as a lead, or a lead from 0xF8 up, starts no
            // valid sequence.
            return false;
        }
        // The last continuation byte sits at i + more, so that index must be below length.
        if (i + more >= length) return false;  // cut short
        for (int k = 1; k <= more; ++k) {
            unsigned n = s[i + k];
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        // An overlong form fails the minimum test: 0xC0 0x80 decodes to 0, which is below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

std::string Cp1252ToUtf8(const char* text, int length) {
    std::string out;
    out.reserve(static_cast<size_t>(length) * 2);
    for (int i = 0; i < length; ++i) {
        unsigned c = static_cast<unsigned char>(text[i]);
        // Only 0x80..0x9F go through the table; every other byte equals its own code point.
        Append(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
    }
    return out;
}
