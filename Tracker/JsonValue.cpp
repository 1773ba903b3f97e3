// The JSON reader: recursive descent with a depth limit, so hostile nesting cannot exhaust
// the stack.

#include "Tracker/JsonValue.h"

#include <cstdlib>

namespace {

// A value more than 200 levels below the document's top fails instead of recursing further.
constexpr int kMaxDepth = 200;

class CJsonParser {
  public:
    explicit CJsonParser(const std::string& text) : m_s(text) {}

    bool Document(CJsonValue& out) {
        if (!Value(out, 0)) return false;
        Blanks();
        // After the value only blanks may follow; any other text makes the document fail.
        return m_at == m_s.size() || Fail("text after the value");
    }
    std::string error;

  private:
    // Only the first failure is recorded, so the reported offset is where the innermost problem
    // was found.
    bool Fail(const char* why) {
        if (error.empty()) error = "offset " + std::to_string(m_at) + ": " + why;
        return false;
    }
    void Blanks() {
        while (m_at < m_s.size() &&
               (m_s[m_at] == ' ' || m_s[m_at] == '\t' || m_s[m_at] == '\n' || m_s[m_at] == '\r'))
            ++m_at;
    }
    // Matches the literal exactly; text such as "tru" at the end fails here.
    bool Word(const char* w) {
        const std::string word(w);
        if (m_s.compare(m_at, word.size(), word) != 0) return Fail("unknown word");
        m_at += word.size();
        return true;
    }
    // One to four bytes by range: U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    static void PutUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Exactly four digits of either case are consumed; fewer than four characters left fails
    // before reading.
    bool Hex4(unsigned& out) {
        if (m_at + 4 > m_s.size()) return Fail("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_s[m_at++];
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                out |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                out |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return Fail("bad \\u escape");
            }
        }
        return true;
    }
    // Starts on the opening quote and appends to out; bytes of 0x20 and above are copied
    // unchanged, so UTF-8 text passes through.
    bool String(std::string& out) {
        ++m_at;  // the opening quote
        while (m_at < m_s.size()) {
            const char c = m_s[m_at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the text's last character falls through to the unterminated-string
            // failure.
            if (m_at >= m_s.size()) break;
            const char e = m_s[m_at++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && m_s.compare(m_at, 2, "\\u") == 0) {
                        m_at += 2;
                        unsigned low = 0;
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Fail("bad surrogate pair");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    PutUtf8(out, cp);
                    break;
                }
                default:
                    return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }
    bool Value(CJsonValue& out, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deeply");
        Blanks();
        // Empty text, or text ending where a value is due, fails here.
        if (m_at >= m_s.size()) return Fail("value missing");
        const char c = m_s[m_at];
        if (c == '{') {
            out.kind = CJsonValue::Object;
            ++m_at;
            Blanks();
            // An empty object ends at once, before a member name is required.
            if (m_at < m_s.size() && m_s[m_at] == '}') return ++m_at, true;
            for (;;) {
                Blanks();
                if (m_at >= m_s.size() || m_s[m_at] != '"') return Fail("member name missing");
                std::string name;
                if (!String(name)) return false;
                Blanks();
                if (m_at >= m_s.size() || m_s[m_at] != ':') return Fail("':' missing");
                ++m_at;
                // Members go into a std::map, so they are kept sorted by name, not in file order.
                if (!Value(out.members[name], depth + 1)) return false;
                Blanks();
                if (m_at < m_s.size() && m_s[m_at] == ',') {
                    ++m_at;
                    continue;
                }
                if (m_at < m_s.size() && m_s[m_at] == '}') return ++m_at, true;
                return Fail("',' or '}' missing");
            }
        }
        if (c == '[') {
            out.kind = CJsonValue::Array;
            ++m_at;
            Blanks();
            if (m_at < m_s.size() && m_s[m_at] == ']') return ++m_at, true;
            for (;;) {
                // The element is appended before it is parsed, so a failed element stays in items;
                // Parse then reports failure.
                out.items.emplace_back();
                if (!Value(out.items.back(), depth + 1)) return false;
                Blanks();
                if (m_at < m_s.size() && m_s[m_at] == ',') {
                    ++m_at;
                    continue;
                }
                if (m_at < m_s.size() && m_s[m_at] == ']') return ++m_at, true;
                return Fail("',' or ']' missing");
            }
        }
        if (c == '"') {
            out.kind = CJsonValue::String;
            return String(out.text);
        }
        if (c == 't' || c == 'f') {
            out.kind = CJsonValue::Bool;
            out.boolean = c == 't';
            return Word(c == 't' ? "true" : "false");
        }
        // null keeps the default kind Null.
        if (c == 'n') return Word("null");
        // strtod reads as far as a number extends, stopping at the text's terminating zero at
        // worst; when it consumes nothing the character is unexpected.
        const char* begin = m_s.c_str() + m_at;
        char* end = nullptr;
        out.number = std::strtod(begin, &end);
        if (end == begin) return Fail("unexpected character");
        out.kind = CJsonValue::Number;
        m_at += static_cast<size_t>(end - begin);
        return true;
    }

    // Holds a reference to the text, so the parser must not outlive it; Parse uses it only within
    // the call.
    const std::string& m_s;
    size_t m_at = 0;
};

}  // namespace

// A missing name, or any value that is not an object, yields one shared static null whose
// reference stays valid.
const CJsonValue& CJsonValue::operator[](const std::string& name) const {
    static const CJsonValue kNull;
    const auto it = members.find(name);
    return it == members.end() ? kNull : it->second;
}

bool CJsonValue::Parse(const std::string& textIn, CJsonValue& out, std::string& error) {
    // Reset first, so a reused value carries nothing over from an earlier parse.
    out = CJsonValue();
    CJsonParser parser(textIn);
    const bool ok = parser.Document(out);
    // Copied even on success, when it is empty.
    error = parser.error;
    return ok;
}
