// A history's lines, read from its file as far as they are needed.

#include "Tracker/HistoryText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "Core/Runtime/Parts.h"
#include "Core/Text/ByteCount.h"
#include "Core/Text/Txt.h"
#include "Tracker/EventLineParse.h"

namespace {

// A mark every so many line ends: finding a line reads at most this many lines past a mark.
constexpr int kMarkEvery = 4096;
// Chunk size for reads from the file (256 KiB), both when counting line ends and when scanning
// parts.
constexpr size_t kChunk = 256 * 1024;

// Reads exactly len bytes at offset from, so the file position is never moved. It loops over
// partial reads, retries on EINTR, and returns false on an error or when the file ends before len
// bytes are read.
bool ReadAt(int fd, char* to, size_t len, size_t from) {
    while (len > 0) {
        const ssize_t n = pread(fd, to, len, static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        from += static_cast<size_t>(n);
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Fills iv from one line only when the line ends in '\n', the reader accepts it without that '\n',
// its level is not negative and its end time is filled. A line cut short at the end of the file is
// never an interval.
bool IntervalOfLine(CEventLineReader& reader, const char* line, size_t len, int index,
                    CHistoryInterval& iv) {
    // Only whole lines hold intervals.
    if (len == 0 || line[len - 1] != '\n') return false;
    CTaskEvent ev;
    if (!reader.Read(line, len - 1, ev) || ev.level < 0 || !ev.end.IsFilled()) return false;
    iv.line = index;
    iv.user = ev.userId;
    iv.category = ev.category;
    iv.path = ev.itemPath;
    iv.level = ev.level;
    iv.rate = ev.rate;
    iv.start = ev.start;
    iv.end = ev.end;
    return true;
}

// Whether a plain line (no quotes before its end time) is plainly of another user or plainly
// outside [from, to], judged from its first field and its two times alone: most lines of a
// long history are, and reading each whole would cost most of a pass. Anything unusual is
// left to the full reading.
bool OutsideAtAGlance(const char* line, size_t len, const char* user, size_t userLen,
                      const CHLXDateTime& from, const CHLXDateTime& to) {
    // The first five fields are UserID, Category, ItemName, Start and End, so comma[2]..comma[3]
    // bounds Start and comma[3]..comma[4] bounds End. Fewer than five commas means "not sure", and
    // the line is left to the full reader.
    const char* end = line + len;
    const char* comma[5];
    const char* p = line;
    for (int i = 0; i < 5; ++i) {
        comma[i] = static_cast<const char*>(memchr(p, ',', static_cast<size_t>(end - p)));
        if (!comma[i]) return false;
        p = comma[i] + 1;
    }
    // A quote before the end time may hide commas inside a field, which would make the comma
    // positions wrong.
    if (memchr(line, '"', static_cast<size_t>(comma[4] - line))) return false;
    // Another user's name, unless blanks make the bytes differ from it.
    if (user && line[0] != ' ' &&
        (static_cast<size_t>(comma[0] - line) < userLen || memcmp(line, user, userLen) != 0 ||
         (line[userLen] != ',' && line[userLen] != ' ')))
        return true;
    // For user "ann", the line "anna,..." is rejected above because line[3] is 'a', not ',' or '
    // '. The line " ann,..." starts with a blank and falls through here to the time test.
    CHLXDateTime start, stop;
    if (!ParseHistoryStamp(comma[2] + 1, comma[3], start) ||
        !ParseHistoryStamp(comma[3] + 1, comma[4], stop))
        return false;
    // The line is outside when it starts after to or ends before from; touching at either edge
    // still counts as inside.
    return start.Compare(&to) > 0 || from.Compare(&stop) > 0;
}

}  // namespace

// Example: a 10 MiB file on 16 cores gives min(16, 8, 2) = 2 parts. Any file under 4 MiB gives 0,
// which is raised to 1.
size_t CHistoryText::PartCount() const {
    // Below a few megabytes a thread costs more than it saves; reading the page cache scales
    // with the cores up to about eight.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min<size_t>({cores, 8, m_size / (4 << 20)}));
}

// Returns the offset just past the first '\n' at or after at, or m_size when there is none or a
// read fails. This places each part boundary at a line start.
size_t CHistoryText::LineStartFrom(size_t at) const {
    std::string piece;
    while (at < m_size) {
        const size_t len = std::min<size_t>(4096, m_size - at);
        if (!Bytes(at, len, piece)) return m_size;
        const size_t eol = piece.find('\n');
        if (eol != std::string::npos) return at + eol + 1;
        at += len;
    }
    return m_size;
}

CHistoryText::~CHistoryText() {
    if (m_fd >= 0) close(m_fd);
}

void CHistoryText::Reset() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_loaded = false;
    m_text.clear();
    m_lines.clear();
    m_marks.assign(1, Mark{0, 0});
    m_lineEnds = -1;
    m_allRead = false;
    m_intervals.clear();
    m_found.clear();
    m_near = Near();
}

// Only opens and stats the file; bytes are read later, on demand. A missing file reads as empty
// text, loaded and with no lines.
int CHistoryText::Read(const char* path, CTxt& error) {
    Reset();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            SetText(std::string());
            return 0;
        }
        error.Format("Cannot read '%s' (%s)", path, strerror(errno));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error.Format("Cannot read '%s' (%s)", path, strerror(errno));
        close(fd);
        return -1;
    }
    m_fd = fd;
    m_size = static_cast<size_t>(st.st_size);
    return 0;
}

// Text given directly is indexed at once, so every later lookup uses m_text and m_lines instead of
// a file.
void CHistoryText::SetText(std::string text) {
    Reset();
    m_text = std::move(text);
    IndexLines();
}

// m_lines holds the start offset of each line, and a last line without '\n' still counts. Example:
// "h\r\nx\n" gives starts 0 and 3, while empty text gives no lines.
void CHistoryText::IndexLines() const {
    m_size = m_text.size();
    m_lines.clear();
    const char* base = m_text.data();
    for (size_t at = 0; at < m_size;) {
        m_lines.push_back(at);
        const char* eol = static_cast<const char*>(memchr(base + at, '\n', m_size - at));
        at = eol ? static_cast<size_t>(eol - base) + 1 : m_size;
    }
    m_loaded = true;
}

// Reads the whole file once. If the file shrank since Read, the text is cut to the bytes actually
// read before indexing.
void CHistoryText::Load() const {
    if (m_loaded) return;
    m_text.assign(m_size, '\0');
    size_t got = 0;
    while (got < m_size) {
        const ssize_t n = pread(m_fd, &m_text[got], m_size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // shorter than it was: take what is there
        got += static_cast<size_t>(n);
    }
    m_text.resize(got);
    IndexLines();
}

const std::string& CHistoryText::Text() const {
    Load();
    return m_text;
}

// The check is written as len > m_size - from so that from + len cannot overflow.
bool CHistoryText::Bytes(size_t from, size_t len, std::string& out) const {
    if (from > m_size || len > m_size - from) return false;
    if (m_loaded) {
        if (from + len > m_text.size()) return false;
        out.assign(m_text, from, len);
        return true;
    }
    out.resize(len);
    return ReadAt(m_fd, out.data(), len, from);
}

// Finds the offset where line n starts, which is just past the n-th '\n'. It returns false when
// the file has fewer line ends, and it then records the total in m_lineEnds.
bool CHistoryText::AfterLineEnd(int n, size_t& at) const {
    // Far beyond the marks, one pass on several threads marks the whole file first.
    if (m_lineEnds < 0 && m_size - m_marks.back().offset > (8u << 20) && PartCount() > 1 &&
        n > m_marks.back().line + kMarkEvery)
        PassInParts([](size_t, int, const char*, size_t) { return true; });
    // The last mark at or before line n.
    auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), n,
                                 [](int line, const Mark& m) { return line < m.line; });
    // upper_bound always passes at least the first mark {0, 0}, so stepping back lands on the last
    // mark whose line is at or before n.
    --mark;
    int line = mark->line;
    size_t offset = mark->offset;
    if (line == n) {
        at = offset;
        return true;
    }
    // Only when walking past the last mark are new marks added, one every kMarkEvery lines. Walks
    // that start from an earlier mark add none.
    const bool frontier = mark + 1 == m_marks.end();  // beyond it, marks are set on the way
    std::string chunk(std::min(kChunk, m_size), '\0');
    while (offset < m_size) {
        const size_t len = std::min(kChunk, m_size - offset);
        if (!ReadAt(m_fd, chunk.data(), len, offset)) return false;
        const char* p = chunk.data();
        const int stop = frontier ? std::min(n, m_marks.back().line + kMarkEvery) : n;
        const size_t ends = CountByte(p, len, '\n');
        if (line + static_cast<long long>(ends) < stop) {
            line += static_cast<int>(ends);
            offset += len;
            continue;
        }
        // The line end looked for, or a mark, lies in this chunk: walk it line by line.
        for (const char* q = p; (q = static_cast<const char*>(memchr(q, '\n', len - (q - p))));) {
            ++q;
            ++line;
            const size_t after = offset + static_cast<size_t>(q - p);
            if (frontier && line == m_marks.back().line + kMarkEvery)
                m_marks.push_back({line, after});
            if (line == n) {
                at = after;
                return true;
            }
        }
        offset += len;
    }
    // This is reached only after every byte was read without finding line n, so line is the file's
    // total count of line ends.
    m_lineEnds = line;
    return false;
}

// Example: the file "a\nb" has one line end, and the offset after it is 2, which is less than the
// size 3, so the count is 2.
int CHistoryText::LineCount() const {
    if (m_loaded) return static_cast<int>(m_lines.size());
    size_t at = 0;
    if (m_lineEnds < 0) AfterLineEnd(INT_MAX, at);
    if (m_lineEnds < 0) return -1;  // the file became shorter: its lines are not known
    size_t last = 0;
    // A last line without its line end is a line too.
    AfterLineEnd(m_lineEnds, last);
    return m_lineEnds + (last < m_size ? 1 : 0);
}

// Index LineCount() is accepted too and gives the end of the text. This lets a caller take line i
// as the bytes from LineStart(i) to LineStart(i + 1).
bool CHistoryText::LineStart(int index, size_t& at) const {
    if (index < 0) return false;
    if (m_loaded) {
        if (static_cast<size_t>(index) > m_lines.size()) return false;
        at = static_cast<size_t>(index) < m_lines.size() ? m_lines[static_cast<size_t>(index)]
                                                         : m_text.size();
        return true;
    }
    if (AfterLineEnd(index, at)) return true;
    if (index != LineCount()) return false;
    at = m_size;
    return true;
}

// The returned line keeps its '\n', if it has one. Without loaded text, the line is read in
// 4096-byte pieces until its line end or the end of the file.
std::string CHistoryText::Line(int index) const {
    size_t begin = 0, end = 0;
    if (!LineStart(index, begin) || begin >= m_size) return std::string();
    if (m_loaded) {
        end = static_cast<size_t>(index) + 1 < m_lines.size()
                  ? m_lines[static_cast<size_t>(index) + 1]
                  : m_text.size();
        return m_text.substr(begin, end - begin);
    }
    std::string line, piece;
    for (size_t at = begin; at < m_size;) {
        const size_t len = std::min<size_t>(4096, m_size - at);
        if (!Bytes(at, len, piece)) return std::string();
        const size_t eol = piece.find('\n');
        if (eol != std::string::npos) return line + piece.substr(0, eol + 1);
        line += piece;
        at += len;
    }
    return line;
}

void CHistoryText::ForEachLineOf(bool (*visit)(void*, int, const char*, size_t),
                                 void* context) const {
    if (m_loaded) {
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const size_t end = i + 1 < m_lines.size() ? m_lines[i + 1] : m_text.size();
            if (!visit(context, static_cast<int>(i), m_text.data() + m_lines[i], end - m_lines[i]))
                return;
        }
        return;
    }
    // A full pass from offset 0 also rebuilds the marks and the line-end count. This happens only
    // when the pass finished; a visit that stops early returns -1 and leaves them as they were.
    std::vector<Mark> marks;
    const int ends = LinesIn(0, m_size, visit, context, &marks);
    if (ends >= 0) {
        m_marks = std::move(marks);
        m_lineEnds = ends;
    }
}

// Visits each line in [from, to) with an index counted from 0 at from. The return value is the
// number of line ends; a final unended line is visited but not counted. Marks record offsets in
// the file but line numbers relative to from.
int CHistoryText::LinesIn(size_t from, size_t to, bool (*visit)(void*, int, const char*, size_t),
                          void* context, std::vector<Mark>* marks) const {
    // Chunks of the file; a line cut by a chunk's end moves to the front of the next one.
    std::string buf(std::min(kChunk, to - from), '\0');
    size_t kept = 0, offset = from;
    int index = 0;
    if (marks) marks->assign(1, {0, from});
    while (offset < to || kept > 0) {
        // The buffer is full with no line end in it, so it doubles to make room for a line longer
        // than a chunk.
        if (kept == buf.size()) buf.resize(buf.size() * 2);  // a line longer than a chunk
        const size_t len = std::min(buf.size() - kept, to - offset);
        if (len > 0 && !ReadAt(m_fd, buf.data() + kept, len, offset)) return -1;
        offset += len;
        // Example: when kept = 10 bytes carried over and len = 100 bytes just read, the buffer
        // starts 110 bytes before offset.
        const size_t base = offset - kept - len;  // file offset of the buffer's first byte
        const char* p = buf.data();
        const char* end = p + kept + len;
        for (const char* eol; (eol = static_cast<const char*>(memchr(p, '\n', end - p)));
             p = eol + 1) {
            if (!visit(context, index++, p, static_cast<size_t>(eol + 1 - p))) return -1;
            if (marks && index == marks->back().line + kMarkEvery)
                marks->push_back({index, base + static_cast<size_t>(eol + 1 - buf.data())});
        }
        kept = static_cast<size_t>(end - p);
        if (offset >= to) {
            // The last line, without its end.
            if (kept > 0 && !visit(context, index, p, kept)) return -1;
            return index;
        }
        // The unended part of the buffer moves to the front, where the next read completes it.
        memmove(buf.data(), p, kept);
    }
    return index;
}

// Built once and then reused. Index 0 is the header and is skipped. Intervals are pushed in line
// order, which is what lets Find search them with lower_bound.
const std::vector<CHistoryInterval>& CHistoryText::Intervals() const {
    if (!m_allRead) {
        m_intervals.clear();
        CEventLineReader reader;
        CHistoryInterval iv;
        ForEachLine([&](int index, const char* line, size_t len) {
            if (index > 0 && IntervalOfLine(reader, line, len, index, iv))
                m_intervals.push_back(std::move(iv));
            return true;
        });
        m_allRead = true;
    }
    return m_intervals;
}

std::vector<CHistoryInterval> CHistoryText::IntervalsBetween(const char* user,
                                                             const CHLXDateTime& from,
                                                             const CHLXDateTime& to) const {
    // An interval is wanted when it overlaps [from, to], ends included, and, when a user is given,
    // belongs to that user.
    auto wanted = [&](const CHistoryInterval& iv) {
        return (!user || strcmp(iv.user, user) == 0) && iv.start.Compare(&to) <= 0 &&
               from.Compare(&iv.end) <= 0;
    };
    if (m_loaded) Intervals();  // the text is here: every interval costs little more
    // A cached pass can answer this query when it covered this user, or every user, and a span
    // that contains [from, to].
    const bool nearHolds = m_near.valid && (m_near.anyUser || (user && m_near.user == user)) &&
                           m_near.from.Compare(&from) <= 0 && to.Compare(&m_near.to) <= 0;
    if (m_allRead || nearHolds) {
        std::vector<CHistoryInterval> found;
        for (const CHistoryInterval& iv : m_allRead ? m_intervals : m_near.intervals)
            if (wanted(iv)) found.push_back(iv);
        return found;
    }
    Near pass;
    pass.anyUser = !user;
    pass.user = user ? user : "";
    pass.from = from;
    pass.to = to;
    // The pass is widened by 86400 on each side, so nearby later queries fall inside the cached
    // span and need no new pass.
    pass.from.ShiftTime(-86400);
    pass.to.ShiftTime(86400);
    const size_t userLen = pass.user.size();
    std::vector<std::vector<CHistoryInterval>> found(PartCount());
    // Each part has its own reader, so the parts never share one.
    std::vector<CEventLineReader> readers(found.size());
    const std::vector<int> firstLines =
        PassInParts([&](size_t part, int index, const char* line, size_t len) {
            if (OutsideAtAGlance(line, len, user, userLen, pass.from, pass.to)) return true;
            CHistoryInterval iv;
            // In parts after the first, index 0 is a line in the middle of the file, not the
            // header.
            if ((index > 0 || part > 0) && IntervalOfLine(readers[part], line, len, index, iv) &&
                (!user || strcmp(iv.user, user) == 0) && iv.start.Compare(&pass.to) <= 0 &&
                pass.from.Compare(&iv.end) <= 0)
                found[part].push_back(iv);
            return true;
        });
    if (firstLines.empty()) return {};  // the file became shorter: nothing is known
    for (size_t part = 0; part < found.size(); ++part)
        for (CHistoryInterval& iv : found[part]) {
            iv.line += firstLines[part];
            pass.intervals.push_back(std::move(iv));
        }
    pass.valid = true;
    m_near = std::move(pass);
    std::vector<CHistoryInterval> between;
    for (const CHistoryInterval& kept : m_near.intervals)
        if (wanted(kept)) between.push_back(kept);
    return between;
}

// Splits the file into PartCount() ranges that start at line starts and runs LinesIn on each part
// through RunInParts. It then joins the parts' marks and line-end counts and returns each part's
// first line number. An empty result means some part's read or visit failed.
std::vector<int> CHistoryText::PassInParts(
    const std::function<bool(size_t, int, const char*, size_t)>& visit) const {
    // Parts of the file on threads of their own, each from a line start; line numbers count
    // from the part's first line until the parts are put together.
    struct Part {
        size_t from = 0, to = 0;
        int ends = -1;
        std::vector<Mark> marks;
    };
    std::vector<Part> parts(PartCount());
    for (size_t k = 0; k < parts.size(); ++k) {
        // The byte position m_size / parts * k is moved forward to the next line start. If no line
        // end follows it, the part begins at m_size and is empty.
        parts[k].from = k == 0 ? 0 : LineStartFrom(m_size / parts.size() * k);
        if (k > 0) parts[k - 1].to = parts[k].from;
    }
    parts.back().to = m_size;
    auto scan = [&](size_t k) {
        auto partVisit = [&](int index, const char* line, size_t len) {
            return visit(k, index, line, len);
        };
        parts[k].ends = LinesIn(
            parts[k].from, parts[k].to,
            [](void* v, int index, const char* line, size_t len) {
                return (*static_cast<decltype(partVisit)*>(v))(index, line, len);
            },
            &partVisit, &parts[k].marks);
    };
    RunInParts(parts.size(), scan);
    std::vector<Mark> marks;
    std::vector<int> firstLines;
    int first = 0;
    for (const Part& part : parts) {
        if (part.ends < 0) return {};
        // Each part's first mark {0, from} becomes {first, from}, which is a true mark because
        // from is a line start.
        for (const Mark& m : part.marks) marks.push_back({first + m.line, m.offset});
        firstLines.push_back(first);
        first += part.ends;
    }
    m_marks = std::move(marks);
    m_lineEnds = first;
    return firstLines;
}

bool CHistoryText::ReadInterval(CEventLineReader& reader, int index, CHistoryInterval& iv) const {
    if (index <= 0) return false;  // the header holds none
    const std::string line = Line(index);
    return IntervalOfLine(reader, line.data(), line.size(), index, iv);
}

// Before every interval is read, single lines are parsed on request and kept in m_found, so asking
// for the same id again costs no further read.
const CHistoryInterval* CHistoryText::Find(int id) const {
    if (!m_allRead) {
        for (const CHistoryInterval& iv : m_found)
            if (iv.line == id) return &iv;
        CEventLineReader reader;
        CHistoryInterval iv;
        if (!ReadInterval(reader, id, iv)) return nullptr;
        m_found.push_back(std::move(iv));
        return &m_found.back();
    }
    auto it = std::lower_bound(m_intervals.begin(), m_intervals.end(), id,
                               [](const CHistoryInterval& iv, int line) { return iv.line < line; });
    return it != m_intervals.end() && it->line == id ? &*it : nullptr;
}
