// CPageFile: the page index built by several threads. The file is cut into pieces; each thread
// takes the next piece in turn, reads the lines that start in it, block by block, and scans them
// with a parser of the piece's own, noting page starts, the longest line and, in order, what
// changes the document (fonts, orientation, custom functions). The notes are then applied piece
// by piece, so the index and the document end up exactly as a single pass over the lines leaves
// them.
//
// Lines are scanned where they lie in the block; only a line holding a CR before its end, or
// one cut by the block's end, is copied (CRs dropped, at most 9,999 characters kept).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Report/PageFormat/ByteScan.h"
#include "Viewer/PageFileSink.h"

namespace {

using pagescan::FindLineEnd;
using pagescan::IsLineEnd;

constexpr size_t kLineKeep = 9999;               // characters kept of a line, as NextLine
constexpr long long kBytesPerWorker = 16 << 10;  // smaller files take fewer workers and pieces

// Appends the bytes of [p, e) but CRs to line while it holds fewer than kLineKeep.
void AppendKept(std::string& line, const char* p, const char* e) {
    for (; p < e && line.size() < kLineKeep; ++p)
        if (*p != '\r') line += *p;
}

// Reads up to want bytes at from into buf; the count read, fewer at the end of the file (or
// when it shrank), 0 at its end or on an error.
long long ReadAt(int fd, long long from, char* buf, long long want) {
    long long got = 0;
    while (got < want) {
        const ssize_t n = pread(fd, buf + got, static_cast<size_t>(want - got), from + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    return got;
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

// One piece's lines and notes.
struct Run : CPageLineSink {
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

    // A whole line (CRs dropped, at most kLineKeep characters); next: offset of the line after.
    void Line(const char* line, size_t n, long long next) {
        bool breaks = n >= 9 && std::memcmp(line, "@NEWPAGE@", 9) == 0;
        if (!breaks) {
            parser.ScanLine(line, static_cast<int>(n), this, &info);
            longest = std::max(longest, info.visible);
            if (maxPortraitLen > 0 && info.visible > maxPortraitLen && !longSeen) {
                Push(Step::LONG_LINE);
                longSeen = true;
            }
            breaks = info.pageBreak != PAGE_BREAK_NONE;
        }
        if (breaks) offsets.push_back(next);
    }

    // Scans the lines that start in [from, to) of the file (size bytes), the last one to its
    // end, reading readSize bytes at once into block. A line starts at 0 and after each line
    // end.
    void Scan(int fd, long long from, long long to, long long size, char* block,
              long long readSize) {
        std::string cut;           // a line cut by the block's end: its kept characters so far
        bool inCut = false;        // cut is open: the block read next goes on with that line
        bool lookBack = from > 0;  // the byte before from tells whether a line starts at from
        bool skip = false;         // in the rest of a line that started before from
        long long at = lookBack ? from - 1 : 0;
        while (at < size) {
            const long long got = ReadAt(fd, at, block, std::min(readSize, size - at));
            if (got <= 0) break;
            const char* const buf = block;
            const char* p = buf;
            const char* const end = buf + got;
            const long long base = at;  // offset of buf[0]
            at += got;
            if (lookBack) {
                lookBack = false;
                skip = !IsLineEnd(*p++);
            }
            if (skip || inCut) {
                const char* e = FindLineEnd(p, end);
                if (inCut) AppendKept(cut, p, e);
                if (e == end) continue;
                p = e + 1;
                if (inCut) Line(cut.data(), cut.size(), base + (p - buf));
                skip = inCut = false;
            }
            while (p < end) {
                if (base + (p - buf) >= to) return;
                if (*p == 26) {
                    textEnd = true;
                    return;
                }
                const char* e = pagescan::FindAny(p, end, '\n', '\0', 26, '\r');
                const char* stop = e;  // the end of the line's characters
                if (e < end && *e == '\r') {
                    if (e + 1 < end && e[1] == '\n') {
                        ++e;  // CR LF, the usual end
                    } else {
                        // A CR within the line, or at the block's end: copy without CRs.
                        e = FindLineEnd(e + 1, end);
                        cut.clear();
                        AppendKept(cut, p, e);
                        if (e == end) {
                            inCut = true;
                            break;
                        }
                        p = e + 1;
                        Line(cut.data(), cut.size(), base + (p - buf));
                        continue;
                    }
                }
                if (e == end) {
                    cut.clear();
                    AppendKept(cut, p, e);
                    inCut = true;
                    break;
                }
                const size_t n = std::min(static_cast<size_t>(stop - p), kLineKeep);
                const char* line = p;
                p = e + 1;
                Line(line, n, base + (p - buf));
            }
        }
        // The last line of the file, without a line end.
        if (inCut) Line(cut.data(), cut.size(), at);
    }

    CPageLineParser parser;
    CPageLineInfo info;
};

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
    const long long most = m_indexWorkers > 0
                               ? m_indexWorkers
                               : std::clamp<long long>(std::thread::hardware_concurrency(), 1, 8);
    const long long workers = std::clamp<long long>(size / kBytesPerWorker, 1, most);
    // Up to eight pieces a thread, taken in turn: a thread the machine runs less often takes
    // fewer, instead of the others waiting for its fixed share.
    const long long pieces = std::clamp<long long>(size / kBytesPerWorker, workers, workers * 8);
    const long long readSize = std::min(m_indexReadSize, size);
    std::vector<Run> runs(static_cast<size_t>(pieces));
    std::atomic<long long> next{0};
    auto work = [&] {
        std::unique_ptr<char[]> block(new char[static_cast<size_t>(readSize)]);
        for (long long i; (i = next.fetch_add(1)) < pieces;) {
            Run& r = runs[static_cast<size_t>(i)];
            r.maxPortraitLen = m_maxPortraitLen;
            r.Scan(fd, size * i / pieces, size * (i + 1) / pieces, size, block.get(), readSize);
        }
    };
    std::vector<std::thread> threads;
    for (long long i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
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
