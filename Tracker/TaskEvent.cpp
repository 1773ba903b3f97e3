#include "Tracker/TaskEvent.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Core/Text/Txt.h"

namespace {

// The interned texts: stored back to back in large blocks that are never freed or moved,
// so the pointers handed out stay valid for the life of the process.
class CTextPool {
  public:
    const char* Intern(std::string_view s) {
        if (s.empty()) return "";
        // Threads that load a history together ask for the same few texts a million times:
        // each keeps the answers it had (the copies never move) and takes the lock only for
        // a text new to it.
        thread_local std::unordered_map<std::string_view, const char*> seen;
        auto hit = seen.find(s);
        if (hit != seen.end()) return hit->second;
        const char* p = Locked(s);
        if (seen.size() < kMaxSeen) seen.emplace(std::string_view(p, s.size()), p);
        return p;
    }

  private:
    const char* Locked(std::string_view s) {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_texts.find(s);
        if (it != m_texts.end()) return it->data();
        char* copy = Store(s);
        m_texts.insert(std::string_view(copy, s.size()));
        return copy;
    }

    char* Store(std::string_view s) {
        const size_t need = s.size() + 1;
        if (need > kBlock / 4) {  // a long text gets a block of its own
            m_large.emplace_back(new char[need]);
            char* p = m_large.back().get();
            std::memcpy(p, s.data(), s.size());
            p[s.size()] = 0;
            return p;
        }
        if (m_blocks.empty() || m_used + need > kBlock) {
            m_blocks.emplace_back(new char[kBlock]);
            m_used = 0;
        }
        char* p = m_blocks.back().get() + m_used;
        std::memcpy(p, s.data(), s.size());
        p[s.size()] = 0;
        m_used += need;
        return p;
    }

    static constexpr size_t kBlock = 64 * 1024;
    static constexpr size_t kMaxSeen = 4096;  // per thread
    std::mutex m_mutex;
    std::unordered_set<std::string_view> m_texts;
    std::vector<std::unique_ptr<char[]>> m_blocks;  // the last one is being filled
    std::vector<std::unique_ptr<char[]>> m_large;
    size_t m_used = 0;
};

CTextPool& Pool() {
    static CTextPool* pool = new CTextPool;  // never destroyed: texts outlive static objects
    return *pool;
}

// Whether the text must be quoted or cleaned before it becomes a field.
bool NeedsQuotes(const char* s) {
    for (; *s; ++s)
        if (*s == ',' || *s == '"' || IsControlChar(*s)) return true;
    return false;
}

bool HasQuoteOrComma(const char* s) {
    for (; *s; ++s)
        if (*s == ',' || *s == '"') return true;
    return false;
}

}  // namespace

const char* CSharedText::Intern(const char* s, int len) {
    if (!s) return "";
    return Pool().Intern(len < 0 ? std::string_view(s)
                                 : std::string_view(s, static_cast<size_t>(len)));
}

int CSharedText::GetLength() const {
    return static_cast<int>(std::strlen(m_p));
}

CTaskItem* SystemEventItem(int which) {
    return reinterpret_cast<CTaskItem*>(static_cast<uintptr_t>(which));
}

int GetSystemEvent(const CTaskItem* item) {
    const uintptr_t v = reinterpret_cast<uintptr_t>(item);
    return v <= EVT_LOGOUT ? static_cast<int>(v) : -1;
}

int SplitEventLine(char* line, char** fields, int maxFields) {
    if (!line || maxFields < 1) return 0;
    int n = 0;
    char* p = line;
    for (;;) {
        char* field = p;
        if (*p == '"') {
            // Quoted: "" stands for one quote; unquote in place (never longer).
            char* w = p;
            ++p;
            for (;;) {
                if (*p == 0) break;
                if (*p == '"') {
                    if (p[1] == '"') {
                        *w++ = '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                *w++ = *p++;
            }
            // Anything between the closing quote and the next comma is kept as written.
            while (*p && *p != ',') *w++ = *p++;
            const bool more = *p == ',';
            *w = 0;
            if (n < maxFields) fields[n++] = field;
            if (!more) break;
            ++p;
        } else {
            while (*p && *p != ',') ++p;
            const bool more = *p == ',';
            *p = 0;
            if (n < maxFields) fields[n++] = field;
            if (!more) break;
            ++p;
        }
    }
    return n;
}

void AppendEventField(CTxt& out, const char* text) {
    if (!text) return;
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    const bool quoted = HasQuoteOrComma(text);
    if (quoted) out.Add('"');
    for (const char* s = text; *s; ++s) {
        if (*s == '"') out.Add('"');
        out.Add(IsControlChar(*s) ? ' ' : *s);
    }
    if (quoted) out.Add('"');
}

int ReplaceControlChars(char* text) {
    int n = 0;
    for (char* s = text; s && *s; ++s)
        if (IsControlChar(*s)) {
            *s = ' ';
            ++n;
        }
    return n;
}

namespace {

// Reads a number of 1 to maxDigits digits; false when there is none.
bool ReadNumber(const char*& p, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (*p >= '0' && *p <= '9' && n < maxDigits) {
        v = v * 10 + (*p++ - '0');
        ++n;
    }
    out = v;
    return n > 0;
}

// The history's own form "m/d/yyyy hh:mm:ss" read directly; anything else goes to the
// general date-time parser.
bool ParseStamp(const char* text, CHLXDateTime& out) {
    const char* p = text;
    int mo, d, y, h, mi, s;
    if (ReadNumber(p, 2, mo) && *p++ == '/' && ReadNumber(p, 2, d) && *p++ == '/' &&
        ReadNumber(p, 4, y) && *p++ == ' ' && ReadNumber(p, 2, h) && *p++ == ':' &&
        ReadNumber(p, 2, mi) && *p++ == ':' && ReadNumber(p, 2, s) && *p == 0) {
        out.Reset();
        if (out.SetDT(static_cast<unsigned>(y * 10000 + mo * 100 + d),
                      static_cast<unsigned>(h * 10000 + mi * 100 + s)) == 0 &&
            out.IsValid())
            return true;
    }
    out.Reset();
    return out.SetDT(text) == 0 && out.IsValid();
}

// Blanks off both ends, in place.
char* TrimField(char* s) {
    while (*s == ' ') ++s;
    char* e = s + std::strlen(s);
    while (e > s && e[-1] == ' ') --e;
    *e = 0;
    return s;
}

}  // namespace

bool ReadEventLine(char* line, CTaskEvent& ev) {
    char* f[12];
    const int n = SplitEventLine(line, f, 12);
    if (n < 11) return false;
    ev.userId = TrimField(f[0]);
    ev.category = TrimField(f[1]);
    char* start = TrimField(f[3]);
    if (!*start || !ParseStamp(start, ev.start)) return false;
    char* end = TrimField(f[4]);
    ev.end.Reset();
    if (*end && !ParseStamp(end, ev.end)) ev.end.Reset();
    ev.level = atoi(f[7]) - 1;
    // No end (a Login): no duration, rather than the time elapsed until the line is read.
    ev.durationSeconds = ev.end.IsEmpty() ? 0 : ev.start.GetDiffSec(&ev.end);
    ev.rate = static_cast<float>(atof(f[9]));
    ev.itemPath = f[10];
    return true;
}
