/*
 * Reads one line of a page file's mark-up and reports it to a CPageLineSink as text runs, breaks,
 * style, font and orientation tags, Position and Move comments, drawing commands and raw bytes.
 * ParseLine gathers text in m_pending, turning tabs and &nbsp; into blanks, and flushes it before
 * each tag and at the line's end, so the sink sees events in line order. ScanLine counts visible
 * characters the same way but builds no text, and passes tags on only for their lasting state.
 * Both drop @...@ fields and stop at the first '@' when a NEWPAGE@ follows it. m_pending and m_tag
 * are buffers reused on every call.
 */
#include "Report/PageFormat/PageLineParser.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "Report/PageFormat/ByteScan.h"

// Every callback does nothing by default, so a sink overrides only the events it wants.
void CPageLineSink::OnText(const char*, int) {}
void CPageLineSink::OnBreak() {}
void CPageLineSink::OnFontDefault(const CPageFontTag&) {}
void CPageLineSink::OnFont(const CPageFontTag&) {}
void CPageLineSink::OnFontEnd() {}
void CPageLineSink::OnBold(int) {}
void CPageLineSink::OnUnderline(int) {}
void CPageLineSink::OnItalic(int) {}
void CPageLineSink::OnOrient(int) {}
void CPageLineSink::OnPosition(const CPagePlace&) {}
void CPageLineSink::OnMove(const CPagePlace&) {}
void CPageLineSink::OnRect(const double*) {}
void CPageLineSink::OnLine(const double*) {}
void CPageLineSink::OnPic(const double*, const char*) {}
void CPageLineSink::OnFunc(int, const char*) {}
void CPageLineSink::OnBinary(const char*, int) {}

namespace {

// Bytes that interrupt a run of plain text.
struct SpecialTable {
    // Zero-initialised and built once as a static, so the text loop needs one lookup per byte.
    bool is[256] = {};
    SpecialTable() {
        for (unsigned char c : {'<', '&', '@', '\t'}) is[c] = true;
    }
};
const SpecialTable kSpecial;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the word [p, p + n) equals name without case.
bool WordIs(const char* p, size_t n, const char* name) {
    for (size_t i = 0; i < n; ++i, ++name)
        if (!*name || (p[i] | 0x20) != (*name | 0x20)) return false;
    return *name == 0;
}

// Whether "NEWPAGE@" occurs in [p, end): looked for at each '@', which is rare in text.
bool NewPageAfter(const char* p, const char* end) {
    // Starting 7 bytes in keeps at - 7 inside [p, end). For "@NEWPAGE@", called at the N, the
    // first '@' found is the closing one and the 7 bytes before it match.
    for (const char* q = p + 7; q < end;) {
        const char* at = static_cast<const char*>(std::memchr(q, '@', end - q));
        if (!at) return false;
        if (std::memcmp(at - 7, "NEWPAGE", 7) == 0) return true;
        q = at + 1;
    }
    return false;
}

// Walks the name=value attributes of a tag (values quoted with '"' or up to a blank).
// Calls fn(name, nameLen, value, valueLen) for each.
template <typename Fn>
void ForEachAttribute(const char* p, Fn fn) {
    // Relies on attrs being NUL-terminated; a value with no closing quote runs to the end.
    while (*p) {
        while (IsBlank(*p)) ++p;
        const char* name = p;
        while (*p && *p != '=' && !IsBlank(*p)) ++p;
        size_t nameLen = static_cast<size_t>(p - name);
        if (*p != '=') {
            // A bare word: an attribute without value.
            if (nameLen) fn(name, nameLen, p, size_t{0});
            continue;
        }
        ++p;
        const char* value = p;
        if (*p == '"') {
            value = ++p;
            while (*p && *p != '"') ++p;
            fn(name, nameLen, value, static_cast<size_t>(p - value));
            if (*p) ++p;
        } else {
            while (*p && !IsBlank(*p)) ++p;
            fn(name, nameLen, value, static_cast<size_t>(p - value));
        }
    }
}

CPageFontTag ReadFontTag(const char* attrs) {
    CPageFontTag font;
    ForEachAttribute(attrs, [&](const char* n, size_t nl, const char* v, size_t vl) {
        if (WordIs(n, nl, "size")) {
            font.hasSize = 1;
            // A value that is not a number reads as 0; the result is clamped to plus or minus
            // PAGE_FONT_SIZE_MAX.
            const long size = std::strtol(std::string(v, vl).c_str(), nullptr, 10);
            font.size = static_cast<int>(size > PAGE_FONT_SIZE_MAX    ? PAGE_FONT_SIZE_MAX
                                         : size < -PAGE_FONT_SIZE_MAX ? -PAGE_FONT_SIZE_MAX
                                                                      : size);
        } else if (WordIs(n, nl, "face")) {
            font.hasFace = 1;
            font.face.assign(v, vl < PAGE_FACE_MAX ? vl : PAGE_FACE_MAX);
        } else if (WordIs(n, nl, "Bold")) {
            font.bold = 1;
        } else if (WordIs(n, nl, "UL")) {
            font.underline = 1;
        } else if (WordIs(n, nl, "Italic")) {
            font.italic = 1;
        }
    });
    return font;
}

// " X=1.5  Y=2 " of a Position or Move comment.
CPagePlace ReadPlace(const char* p) {
    CPagePlace place;
    for (; *p; ++p) {
        // Only a letter with a blank before it and '=' after it counts. Since p starts right after
        // the command word, the first X needs a blank before it; a later X or Y replaces an
        // earlier one.
        if (p[1] != '=' || !IsBlank(p[-1])) continue;
        if (*p == 'X' || *p == 'x') {
            place.hasX = 1;
            place.x = std::strtod(p + 2, nullptr);
        } else if (*p == 'Y' || *p == 'y') {
            place.hasY = 1;
            place.y = std::strtod(p + 2, nullptr);
        }
    }
    return place;
}

// The comma-separated parts after a command word ("Rect,1,2,3,4" -> p at ",1,2,3,4").
// Fills up to max parts; returns how many there were. The last part runs to the end
// when keepRest is set (a file name may hold commas).
int SplitParts(const char* p, std::string* parts, int max, bool keepRest) {
    while (IsBlank(*p) || *p == ',') ++p;
    if (!*p) return 0;
    int n = 0;
    while (n < max) {
        // With keepRest the last part takes everything left, commas included: "1,2,3,4,a,b.png"
        // gives "a,b.png" as part five.
        const char* end = (keepRest && n == max - 1) ? p + std::strlen(p) : std::strchr(p, ',');
        if (!end) end = p + std::strlen(p);
        parts[n++].assign(p, static_cast<size_t>(end - p));
        if (!*end) return n;
        p = end + 1;
    }
    // Without keepRest, any text after the max-th part, even a lone trailing comma, makes the
    // count exceed max, which callers reject.
    return n + 1;  // more parts than wanted
}

bool ReadCorners(const std::string* parts, double c[4]) {
    for (int i = 0; i < 4; ++i) {
        const char* s = parts[i].c_str();
        char* end = nullptr;
        c[i] = std::strtod(s, &end);
        // strtod skips leading blanks and stops at the first byte it cannot use, so "1.5px" reads
        // 1.5 while an empty part fails.
        if (end == s) return false;
    }
    return true;
}

// The tags most lines hold, <br>, <B>, </B>, <U>, </U>, <I> and </I>, told without copying;
// false for any other tag (as ParseTag reads these too).
bool ShortTag(const char* t, int length, CPageLineSink* sink) {
    if (length == 2 && WordIs(t, 2, "br")) return true;
    const bool closing = length == 2 && t[0] == '/';
    if (length != 1 && !closing) return false;
    // The letter is the last byte folded to lower case: "/U" gives 'u' and OnUnderline(0).
    const char c = static_cast<char>(t[length - 1] | 0x20);
    if (c != 'b' && c != 'u' && c != 'i') return false;
    if (sink) {
        const int on = closing ? 0 : 1;
        if (c == 'b')
            sink->OnBold(on);
        else if (c == 'u')
            sink->OnUnderline(on);
        else
            sink->OnItalic(on);
    }
    return true;
}

// Characters of a run of text: a well-formed UTF-8 sequence counts once, any other byte
// (ASCII, a single-byte code page) once each.
int CountChars(const char* p, const char* end) {
    int n = 0;
    while (p < end) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        ++n;
        if (b < 0xC2 || b > 0xF4) continue;
        // A lead byte from 0xC2 to 0xF4 expects 1, 2 or 3 continuation bytes. C3 A9 counts one,
        // while C3 followed by 'a' counts two, since the lead then counts alone.
        const int follow = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        if (end - p < follow) continue;
        int i = 0;
        while (i < follow && (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80) ++i;
        if (i == follow) p += follow;
    }
    return n;
}

}  // namespace

int CPageLineParser::IsNewPageLine(const char* line) {
    // Returns 1 only when the line starts with "@NEWPAGE@"; strncmp stops at a shorter line's NUL.
    return line && std::strncmp(line, "@NEWPAGE@", 9) == 0 ? 1 : 0;
}

void CPageLineParser::FlushText(CPageLineSink* sink) {
    if (m_pending.empty()) return;
    // The sink gets a pointer into m_pending, which is cleared at once and refilled later, so it
    // must copy what it keeps; with no sink the text is dropped.
    if (sink) sink->OnText(m_pending.data(), static_cast<int>(m_pending.size()));
    m_pending.clear();
}

int CPageLineParser::ParseLine(const char* line, int length, CPageLineSink* sink,
                               CPageLineInfo* info) {
    CPageLineInfo local;
    CPageLineInfo& out = info ? *info : local;
    out = CPageLineInfo();
    if (!line) return 0;
    size_t n = length < 0 ? std::strlen(line) : static_cast<size_t>(length);
    const char* p = line;
    const char* end = line + n;
    m_pending.clear();

    // Only the first '@' needs the look for a later "NEWPAGE@": when there is none after it,
    // there is none after any later '@' either.
    bool atSeen = false;
    // Set when text is flushed before a tag and cleared by a tag that breaks: "a<br>b" ends with
    // 1, "a<br>" with 0.
    bool textSinceBreak = false;

    while (p < end) {
        // Gathers the longest run without '<', '&', '@' or tab and counts its characters in one
        // go.
        const char* q = p;
        while (q < end && !kSpecial.is[static_cast<unsigned char>(*q)]) ++q;
        if (q > p) {
            m_pending.append(p, static_cast<size_t>(q - p));
            out.visible += CountChars(p, q);
            p = q;
            continue;
        }
        char c = *p;
        if (c == '\t') {
            m_pending += ' ';
            ++out.visible;
            ++p;
        } else if (c == '&') {
            // Only &nbsp; is decoded: "&amp;" yields a literal '&' and then "amp;" as text, five
            // visible characters in all.
            if (end - p >= 6 && std::memcmp(p, "&nbsp;", 6) == 0) {
                m_pending += ' ';
                p += 6;
            } else {
                m_pending += '&';
                ++p;
            }
            ++out.visible;
        } else if (c == '<') {
            if (!m_pending.empty()) textSinceBreak = true;
            // Text before the tag goes to the sink first, so events arrive in line order.
            FlushText(sink);
            const char* close = static_cast<const char*>(std::memchr(p + 1, '>', end - p - 1));
            const char* tagEnd = close ? close : end;
            // Tag bytes lie between '<' and '>', both left out. A tag with no '>' runs to the
            // line's end, and "<>" gives length 0, which ParseTag ignores.
            int tagLen = static_cast<int>(tagEnd - p - 1);
            if (tagLen == 2 && WordIs(p + 1, 2, "br")) {
                textSinceBreak = false;  // the common case, without copying
                if (sink) sink->OnBreak();
            } else if (ParseTag(p + 1, tagLen, sink)) {
                textSinceBreak = false;
            }
            p = close ? close + 1 : end;
        } else {  // '@'
            if (!atSeen) {
                atSeen = true;
                // Text gathered before this '@' is still flushed after the loop; nothing after it
                // is read.
                if (NewPageAfter(p + 1, end)) {
                    out.pageBreak = PAGE_BREAK_AFTER;
                    break;
                }
            }
            const char* next = static_cast<const char*>(std::memchr(p + 1, '@', end - p - 1));
            // Bytes up to the matching '@' are neither text nor counted, so "a@x@b" shows 2
            // characters; with no second '@' the rest of the line goes.
            p = next ? next + 1 : end;
        }
    }
    if (!m_pending.empty()) textSinceBreak = true;
    FlushText(sink);
    out.textSinceBreak = textSinceBreak ? 1 : 0;
    return out.visible;
}

int CPageLineParser::ScanLine(const char* line, int length, CPageLineSink* sink,
                              CPageLineInfo* info) {
    CPageLineInfo local;
    CPageLineInfo& out = info ? *info : local;
    out = CPageLineInfo();
    if (!line) return 0;
    const char* p = line;
    const char* end = line + (length < 0 ? std::strlen(line) : static_cast<size_t>(length));
    bool atSeen = false;  // as in ParseLine
    long long visible = 0;

    while (p < end) {
        // A tab counts as one visible character like any other character of text.
        const char* q = pagescan::FindAny(p, end, '<', '&', '@');
        visible += CountChars(p, q);
        p = q;
        if (p == end) break;
        if (*p == '&') {
            p += end - p >= 6 && std::memcmp(p, "&nbsp;", 6) == 0 ? 6 : 1;
            ++visible;
        } else if (*p == '<') {
            // FindByte returns end when there is no '>', so an unclosed tag runs to the line's
            // end.
            const char* close = pagescan::FindByte(p + 1, end, '>');
            const int tagLen = static_cast<int>(close - p - 1);
            // Short style tags go straight to the sink; others are read in stateOnly mode, and
            // nothing is sent for text or <br>.
            if (!ShortTag(p + 1, tagLen, sink)) ParseTag(p + 1, tagLen, sink, true);
            p = close < end ? close + 1 : end;
        } else {  // '@'
            if (!atSeen) {
                atSeen = true;
                if (NewPageAfter(p + 1, end)) {
                    out.pageBreak = PAGE_BREAK_AFTER;
                    break;
                }
            }
            const char* next = pagescan::FindByte(p + 1, end, '@');
            p = next < end ? next + 1 : end;
        }
    }
    out.visible = static_cast<int>(visible);
    return out.visible;
}

bool CPageLineParser::ParseTag(const char* tag, int length, CPageLineSink* sink, bool stateOnly) {
    if (length <= 0) return false;
    // The copy gives the tag a closing NUL, which ForEachAttribute, ReadPlace, SplitParts and
    // strtol rely on to stop. t stays valid only until the next call.
    m_tag.assign(tag, static_cast<size_t>(length));
    const char* t = m_tag.c_str();

    if (std::strncmp(t, "!--", 3) == 0) {
        if (stateOnly) return false;  // Position and Move act within a page only
        const char* p = t + 3;
        while (IsBlank(*p)) ++p;
        const char* word = p;
        while (IsAlpha(*p)) ++p;
        size_t wl = static_cast<size_t>(p - word);
        if (!sink) return false;
        if (WordIs(word, wl, "Position"))
            sink->OnPosition(ReadPlace(p));
        else if (WordIs(word, wl, "Move"))
            sink->OnMove(ReadPlace(p));
        return false;
    }

    bool closing = *t == '/';
    const char* word = closing ? t + 1 : t;
    const char* p = word;
    while (IsAlpha(*p)) ++p;
    // The word is the run of letters, so "br/" and "br clear=all" are both breaks, and "Font" does
    // not match the word of "FontDefault".
    size_t wl = static_cast<size_t>(p - word);

    if (WordIs(word, wl, "br") && !closing) {
        if (sink) sink->OnBreak();
        // The only true result, which ParseLine uses to reset textSinceBreak.
        return true;
    }
    if (!sink) return false;
    if (closing) {
        if (WordIs(word, wl, "Font"))
            sink->OnFontEnd();
        else if (WordIs(word, wl, "B"))
            sink->OnBold(0);
        else if (WordIs(word, wl, "U"))
            sink->OnUnderline(0);
        else if (WordIs(word, wl, "I"))
            sink->OnItalic(0);
        return false;
    }

    if (WordIs(word, wl, "B")) {
        sink->OnBold(1);
    } else if (WordIs(word, wl, "U")) {
        sink->OnUnderline(1);
    } else if (WordIs(word, wl, "I")) {
        sink->OnItalic(1);
    } else if (WordIs(word, wl, "Font")) {
        sink->OnFont(ReadFontTag(p));
    } else if (WordIs(word, wl, "FontDefault")) {
        sink->OnFontDefault(ReadFontTag(p));
    } else if (WordIs(word, wl, "Orient")) {
        int orientation = 1;
        ForEachAttribute(p, [&](const char* n, size_t nl, const char* v, size_t vl) {
            // Orientation is 2 for Name=Landscape, else 1, also when Name is absent; a later Name
            // wins.
            if (WordIs(n, nl, "Name")) orientation = WordIs(v, vl, "Landscape") ? 2 : 1;
        });
        sink->OnOrient(orientation);
    } else if (WordIs(word, wl, "Func")) {
        // atoi skips blanks, so "Func 12 ..." passes 12, and 0 when no number follows; the whole
        // tag text goes along.
        sink->OnFunc(std::atoi(p), t);
    } else if (stateOnly) {
        // Graphics and raw bytes draw, and change nothing else.
    } else if (WordIs(word, wl, "Rect") || WordIs(word, wl, "Line")) {
        std::string parts[4];
        double c[4];
        // Exactly four numbers are needed; anything else drops the tag without a call.
        if (SplitParts(p, parts, 4, false) == 4 && ReadCorners(parts, c)) {
            if (WordIs(word, wl, "Rect"))
                sink->OnRect(c);
            else
                sink->OnLine(c);
        }
    } else if (WordIs(word, wl, "Pic")) {
        std::string parts[5];
        double c[4];
        if (SplitParts(p, parts, 5, true) == 5 && ReadCorners(parts, c)) {
            // The file name, read with keepRest so it may hold commas, is trimmed of blanks at
            // both ends.
            std::string& file = parts[4];
            while (!file.empty() && IsBlank(file.back())) file.pop_back();
            size_t start = 0;
            while (start < file.size() && IsBlank(file[start])) ++start;
            sink->OnPic(c, file.c_str() + start);
        }
    } else if (WordIs(word, wl, "Binary")) {
        std::string bytes;
        const char* s = p;
        while (*s) {
            while (IsBlank(*s) || *s == ',') ++s;
            if (!*s) break;
            char* next = nullptr;
            long v = std::strtol(s, &next, 10);
            if (next == s) break;  // not a number: the list ends
            // Each number is kept modulo 256, so 256 gives 0 and -1 gives 255; the list stops at
            // the first non-number.
            bytes += static_cast<char>(v & 0xFF);
            s = next;
        }
        if (!bytes.empty()) sink->OnBinary(bytes.data(), static_cast<int>(bytes.size()));
    }
    return false;
}
