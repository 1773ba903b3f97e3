// CPageFile: the page index built by several threads. The file is cut into one stretch per
// worker; each worker reads the lines that start in its stretch and parses them with a parser of
// its own, noting page starts, the longest line and, in order, what changes the document (fonts,
// orientation, custom functions). The notes are then applied run by run, so the index and the
// document end up exactly as a single pass over the lines leaves them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Viewer/PageFileSink.h"

namespace {

constexpr int kLineMax = 10000;               // 9,999 characters and the NUL, as NextLine
constexpr long long kBytesPerWorker = 16 << 10;  // smaller files take fewer workers

inline bool IsLineEnd(char c) {
    return c == '\n' || c == '\0' || c == 26;
}

// The net change of a series of font events to the current font (the default font does not
// change in between).
struct FontChange {
    bool toDefault = false;
    bool hasSize = false, hasFace = false;
    int size = 0, weight = -1, underline = -1, italic = -1;
    std::string face;

    void Tag(const CPageFontTag& t) {
        if (t.hasSize) hasSize = true, size = t.size;
        if (t.hasFace) hasFace = true, face = t.face;
        if (t.bold) weight = 700;
        if (t.underline) underline = 1;
        if (t.italic) italic = 1;
    }
    void Apply(CFontDesc& cur, const CFontDesc& def) const {
        if (toDefault) cur = def;
        if (hasSize) cur.size = size;
        if (hasFace) cur.face = face;
        if (weight >= 0) cur.weight = weight;
        if (underline >= 0) cur.underline = underline;
        if (italic >= 0) cur.italic = italic;
    }
};

// An event that reads or sets more than the current font, after the font changes before it.
struct Step {
    enum Kind { FONT_DEFAULT, ORIENT, FUNC, LONG_LINE } kind;
    FontChange before;
    CPageFontTag tag;
    int number = 0;
    std::string text;
};

// One worker's lines and notes.
struct Run : CPageLineSink {
    const char* begin = nullptr;
    const char* end = nullptr;
    long long base = 0;  // file offset of begin
    int maxPortraitLen = 0;
    std::vector<long long> offsets;  // starts of the pages that begin in this run
    std::vector<Step> steps;
    FontChange tail;  // font changes after the last step
    bool longSeen = false;
    bool textEnd = false;  // a Ctrl-Z at a line start ends the text here
    int longest = 0;

    void Push(Step::Kind kind) {
        Step s;
        s.kind = kind;
        s.before = std::move(tail);
        tail = FontChange();
        steps.push_back(std::move(s));
    }
    void OnFontDefault(const CPageFontTag& font) override {
        Push(Step::FONT_DEFAULT);
        steps.back().tag = font;
    }
    void OnFont(const CPageFontTag& font) override { tail.Tag(font); }
    void OnFontEnd() override {
        tail = FontChange();
        tail.toDefault = true;
    }
    void OnBold(int on) override { tail.weight = on ? 700 : 400; }
    void OnUnderline(int on) override { tail.underline = on ? 1 : 0; }
    void OnItalic(int on) override { tail.italic = on ? 1 : 0; }
    void OnOrient(int orientation) override {
        Push(Step::ORIENT);
        steps.back().number = orientation;
        longSeen = false;  // a long line counts again only until the next Orient
    }
    void OnFunc(int number, const char* tag) override {
        Push(Step::FUNC);
        steps.back().number = number;
        steps.back().text = tag ? tag : "";
    }

    void Parse() {
        CPageLineParser parser;
        CPageLineInfo info;
        std::unique_ptr<char[]> line(new char[kLineMax]);
        const char* p = begin;
        while (p < end) {
            if (*p == 26) {
                textEnd = true;
                break;
            }
            const char* e = p;
            while (e < end && !IsLineEnd(*e)) ++e;
            int n = 0;
            for (const char* q = p; q < e && n < kLineMax - 1; ++q)
                if (*q != '\r') line[n++] = *q;
            line[n] = 0;
            p = e < end ? e + 1 : e;
            bool breaks = CPageLineParser::IsNewPageLine(line.get());
            if (!breaks) {
                parser.ParseLine(line.get(), n, this, &info);
                longest = std::max(longest, info.visible);
                if (maxPortraitLen > 0 && info.visible > maxPortraitLen && !longSeen) {
                    Push(Step::LONG_LINE);
                    longSeen = true;
                }
                breaks = info.pageBreak != PAGE_BREAK_NONE;
            }
            if (breaks) offsets.push_back(base + (p - begin));
        }
    }
};

// Reads [from, to) of the file into buf (fewer bytes when the file is shorter now).
void ReadAt(int fd, long long from, long long to, std::vector<char>& buf) {
    buf.resize(static_cast<size_t>(to - from));
    size_t got = 0;
    while (got < buf.size()) {
        const ssize_t n =
            pread(fd, buf.data() + got, buf.size() - got, from + static_cast<long long>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    buf.resize(got);
}

// Worker: reads the lines that start in [from, to) (the last one up to its end) and parses
// them into r.
void ReadAndParse(int fd, long long from, long long to, long long size, Run& r,
                  std::vector<char>& buf) {
    const long long readFrom = from > 0 ? from - 1 : 0;
    ReadAt(fd, readFrom, to, buf);
    // The line that ends past to is this worker's to finish.
    if (!buf.empty() && to < size && !IsLineEnd(buf.back())) {
        std::vector<char> more;
        for (long long at = to; at < size;) {
            const long long next = std::min(size, at + (64 << 10));
            ReadAt(fd, at, next, more);
            if (more.empty()) break;
            const auto e = std::find_if(more.begin(), more.end(), IsLineEnd);
            buf.insert(buf.end(), more.begin(), e == more.end() ? e : e + 1);
            if (e != more.end()) break;
            at += static_cast<long long>(more.size());
        }
    }
    const char* begin = buf.data();
    const char* end = buf.data() + buf.size();
    if (from > 0) {
        // Skip the byte before from, and the rest of a line that started before from.
        if (begin == end) return;
        const char* p = begin + 1;
        if (!IsLineEnd(*begin)) {
            while (p < end && !IsLineEnd(*p)) ++p;
            if (p < end) ++p;
        }
        if (p - begin > to - readFrom) p = end;  // no line starts in [from, to)
        r.base = readFrom + (p - begin);
        begin = p;
    }
    r.begin = begin;
    r.end = end;
    r.Parse();
}

}  // namespace

int CPageFile::BuildIndexParallel() {
    const int fd = ::open(m_fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return -1;
    }
    const long long size = st.st_size;
    const long long most =
        m_indexWorkers > 0 ? m_indexWorkers
                           : std::clamp<long long>(std::thread::hardware_concurrency(), 1, 8);
    const long long workers = std::clamp<long long>(size / kBytesPerWorker, 1, most);
    std::vector<Run> runs(static_cast<size_t>(workers));
    std::vector<std::vector<char>> bufs(static_cast<size_t>(workers));
    std::vector<std::thread> threads;
    for (long long i = workers - 1; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i);
        runs[k].maxPortraitLen = m_maxPortraitLen;
        const long long from = size * i / workers, to = size * (i + 1) / workers;
        if (i == 0)
            ReadAndParse(fd, from, to, size, runs[k], bufs[k]);
        else
            threads.emplace_back(ReadAndParse, fd, from, to, size, std::ref(runs[k]),
                                 std::ref(bufs[k]));
    }
    for (std::thread& t : threads) t.join();
    ::close(fd);

    // The notes in file order, up to the end of the text.
    CSink sink(*this, nullptr, PARSE_INDEX);
    for (Run& r : runs) {
        for (const Step& s : r.steps) {
            s.before.Apply(m_curFont, m_defFont);
            switch (s.kind) {
                case Step::FONT_DEFAULT:
                    sink.OnFontDefault(s.tag);
                    break;
                case Step::ORIENT:
                    sink.OnOrient(s.number);
                    break;
                case Step::FUNC:
                    sink.OnFunc(s.number, s.text.c_str());
                    break;
                case Step::LONG_LINE:
                    if (!m_orientFixed) m_orientation = ORIENT_LANDSCAPE;
                    break;
            }
        }
        r.tail.Apply(m_curFont, m_defFont);
        m_longestLine = std::max(m_longestLine, r.longest);
        m_offsets.insert(m_offsets.end(), r.offsets.begin(), r.offsets.end());
        if (r.textEnd) break;
    }
    m_pageCount = static_cast<int>(m_offsets.size());
    return m_pageCount;
}
