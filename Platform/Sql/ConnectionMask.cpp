#include <cctype>
#include <string>

#include "Platform/Sql/SqlTypes.h"

namespace {

const char kMask[] = "***";  // fixed length, so the mask tells nothing about the password

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Length of the key at text[pos] followed by blanks and '=', including the '='; 0 when none.
size_t MatchKey(const std::string& text, size_t pos) {
    static const char* const keys[] = {"PASSWORD", "PWD"};
    if (pos > 0 && IsWordChar(text[pos - 1])) return 0;
    for (const char* key : keys) {
        size_t n = 0;
        while (key[n] && pos + n < text.size() &&
               std::toupper(static_cast<unsigned char>(text[pos + n])) == key[n])
            ++n;
        if (key[n]) continue;
        size_t end = pos + n;
        while (end < text.size() && text[end] == ' ') ++end;
        if (end < text.size() && text[end] == '=') return end + 1 - pos;
    }
    return 0;
}

// End of the value starting at pos: a braced value runs to its closing brace ("}}" stands for
// one brace inside), any other to the next ';' or line break.
size_t ValueEnd(const std::string& text, size_t pos) {
    size_t i = pos;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '{') {
        for (++i; i < text.size(); ++i) {
            if (text[i] != '}') continue;
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
                continue;
            }
            return i + 1;
        }
        return text.size();
    }
    while (i < text.size() && text[i] != ';' && text[i] != '\r' && text[i] != '\n') ++i;
    return i;
}

}  // namespace

std::string MaskConnectionPassword(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t keyLen = MatchKey(text, i);
        if (keyLen == 0) {
            out += text[i++];
            continue;
        }
        out.append(text, i, keyLen);
        size_t end = ValueEnd(text, i + keyLen);
        if (end > i + keyLen) out += kMask;
        i = end;
    }
    return out;
}
