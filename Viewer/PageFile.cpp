// CPageFile: document, settings, the page index and the window texts.

#include "Viewer/PageFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/UiHost.h"
#include "Viewer/PageFileSink.h"

namespace {

// Size of the line buffer ParsePage keeps on its stack.
constexpr int kLineMax = 10000;           // 9,999 characters and the NUL
// 25,000 pages grow the reservation in three steps, to a capacity of 30,000, rather than by vector
// doubling.
constexpr size_t kOffsetsGrowth = 10000;  // page offsets are reserved in steps of this

// Whether two names differing only in case name the same file (a case-insensitive folder).
bool SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    // Both names must stat and share device and inode; a missing file never matches.
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The byte at offset of the file; -1 when it cannot be read.
int ByteAt(const char* path, long long offset) {
    // Opens the file again for each call, so the reader's position is left alone.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    unsigned char c = 0;
    ssize_t n = ::pread(fd, &c, 1, offset);
    ::close(fd);
    return n == 1 ? c : -1;
}

}  // namespace

CPageFile::CPageFile() {
    LoadSettings();
}

CPageFile::~CPageFile() = default;

void CPageFile::LoadSettings() {
    m_maxPortraitLen = IniReadInt("SYS", "MaxPortraitLen", 107);
    m_maxReceiptLen = IniReadInt("SYS", "MaxReceiptLen", 40);
    IniReadTxt("SYS", "LastFind", "", m_findText);
    m_findTrace = IniReadYesNo("SYS", "FindTrace", 0);
    m_continuous = IniReadYesNo("SYS", "Continuous", 0);
}

int CPageFile::Open(const char* fileName) {
    const char* name = fileName ? fileName : "";
    // Only an indexed document can be kept: either the exact name, or a name differing in case
    // that resolves to the same file.
    bool same = m_indexed && (std::strcmp(m_fileName, name) == 0 ||
                              (strcasecmp(m_fileName, name) == 0 && SameFile(m_fileName, name)));
    if (same) return 1;
    m_fileName = name;
    m_indexed = 0;
    // A new file clears the Func tags already run and the screen runs, drops the selection and
    // returns to page 1 at the top.
    m_funcShown.clear();
    m_runs.clear();
    m_selected = 0;
    m_curPage = 1;
    m_scroll = 0;
    return 0;
}

void CPageFile::SetContinuous(int on) {
    m_continuous = on ? 1 : 0;
    IniWriteYesNo("SYS", "Continuous", m_continuous);
    Repaint();
}

void CPageFile::PaintPageBelow(CDrawContext& dc, int page, double topInches) {
    if (!m_indexed || page < 1 || page > m_pageCount || m_printing) return;
    const int page0 = m_curPage;
    const double scroll0 = m_scroll;
    m_curPage = page;
    // A negative scroll puts the page's top below the window's top: topInches 9.25 gives -9.25.
    // The page and scroll are restored after drawing.
    m_scroll = -topInches;
    // While set, ParsePage neither clears nor collects runs, so selection stays with the current
    // page.
    m_pageBelow = 1;
    ParsePage(&dc, PARSE_DRAW);
    m_pageBelow = 0;
    m_curPage = page0;
    m_scroll = scroll0;
}

int CPageFile::Reload() {
    if (m_fileName.IsEmpty()) return -1;
    const int page = m_curPage;
    const double scroll = m_scroll;
    m_indexed = 0;
    if (ParsePage(nullptr, PARSE_INDEX) < 0) return -1;
    // Page 40 of a file now 30 pages long becomes page 30 at its top; an unchanged page keeps its
    // scroll.
    m_curPage = page <= m_pageCount ? page : m_pageCount;
    m_scroll = m_curPage == page ? scroll : 0;
    UpdateStatus();
    return m_pageCount;
}

long long CPageFile::GetPageOffset(int page) const {
    // Page 1 is m_offsets[0], which ResetIndex always sets to 0.
    if (page < 1 || page > static_cast<int>(m_offsets.size())) return -1;
    return m_offsets[static_cast<size_t>(page) - 1];
}

void CPageFile::ResetIndex() {
    m_offsets.clear();
    // Capacity is kept between index builds and only grown to at least one step.
    if (m_offsets.capacity() < kOffsetsGrowth) m_offsets.reserve(kOffsetsGrowth);
    // Page 1 always starts at byte 0, so even an empty file has one page.
    m_offsets.push_back(0);
    m_pageCount = 1;
    m_orientation = ORIENT_PORTRAIT;
    m_orientFixed = 0;
    m_longestLine = 0;
    // A file without FontDefault must not inherit the previous file's font.
    m_defFont = CFontDesc();
    m_curFont = m_defFont;
}

int CPageFile::OpenReader() {
    if (m_reader.Open(m_fileName) == 1) return 0;
    // errno is saved before stat can change it. A directory then reports EISDIR, and an empty name
    // ENOENT.
    int error = errno;
    struct stat st;
    if (stat(m_fileName, &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
    if (m_fileName.IsEmpty()) error = ENOENT;
    m_openError.Format("Cannot open '%s' (%s)", static_cast<const char*>(m_fileName),
                       std::strerror(error));
    return -1;
}

int CPageFile::NextLine(char* line, int size) {
    long long start = m_reader.Tell();
    int n = m_reader.GetLine(line, size);
    // An empty line of one byte may be a Ctrl-Z at the start of a line: the end of the text.
    if (n == 0 && m_reader.Tell() == start + 1 && ByteAt(m_fileName, start) == 26) return -1;
    return n;
}

int CPageFile::ParsePage(CDrawContext* dc, int mode) {
    if (OpenReader() != 0) return -1;
    char line[kLineMax];
    int n;
    CSink sink(*this, dc, mode);
    CPageLineInfo info;

    if (mode == PARSE_INDEX) {
        ResetIndex();
        // The threaded build comes first when workers are allowed; if it returns -1, the loop
        // below reads line by line instead.
        const bool parallel = m_indexWorkers != 0 && BuildIndexParallel() >= 0;
        while (!parallel && (n = NextLine(line, kLineMax)) >= 0) {
            long long next = m_reader.Tell();
            // A new-page line ends the page without being parsed; the next page starts after it.
            bool breaks = CPageLineParser::IsNewPageLine(line);
            if (!breaks) {
                m_parser.ParseLine(line, n, &sink, &info);
                if (info.visible > m_longestLine) m_longestLine = info.visible;
                // Unless an Orient tag fixed it, a visible line of 120 characters against
                // MaxPortraitLen 107 switches to landscape.
                if (!m_orientFixed && m_maxPortraitLen > 0 && info.visible > m_maxPortraitLen)
                    m_orientation = ORIENT_LANDSCAPE;
                breaks = info.pageBreak != PAGE_BREAK_NONE;
            }
            if (breaks) {
                if (m_offsets.size() == m_offsets.capacity())
                    m_offsets.reserve(m_offsets.capacity() + kOffsetsGrowth);
                // The offset after the breaking line is where the next page starts.
                m_offsets.push_back(next);
                ++m_pageCount;
            }
        }
        m_indexed = 1;
        // A current page beyond a smaller count goes back to page 1.
        if (m_curPage > m_pageCount) m_curPage = 1;
        if (!m_printing) ChoosePrinter();
        return m_pageCount;
    }

    sink.BeginPage();
    // Runs are cleared only for a real screen paint of the current page.
    if (!m_measuring && !m_printing && !m_pageBelow && dc) m_runs.clear();
    long long offset = GetPageOffset(m_curPage);
    // An offset beyond the file (it shrank since indexing) is an empty page.
    if (offset < 0 || m_reader.Seek(offset) != 0) return m_curPage;
    // The current hit's byte in the file, when it is on this page and shown.
    const long long hit =
        m_findHasHit && m_findPage == m_curPage && !m_printing ? offset + m_findOffset : -1;
    long long start = m_reader.Tell();
    while ((n = NextLine(line, kLineMax)) >= 0) {
        if (CPageLineParser::IsNewPageLine(line)) break;
        long long next = m_reader.Tell();
        // The hit's line is the one whose bytes, from start up to next, hold the hit's offset.
        sink.BeginLine(hit >= start && hit < next);
        start = next;
        m_parser.ParseLine(line, n, &sink, &info);
        sink.EndLine(info);
        if (info.visible > m_longestLine) m_longestLine = info.visible;
        // A page-break tag ends the page after drawing this line, the same place indexing put the
        // next page's offset.
        if (info.pageBreak != PAGE_BREAK_NONE) break;
    }
    return m_curPage;
}

void CPageFile::GetTitleText(CTxt& out) const {
    out.Format("Page %d of %d (%s)", m_curPage, m_pageCount, static_cast<const char*>(m_fileName));
}

void CPageFile::GetPagePaneText(CTxt& out) const {
    out.Format("Page %d", m_curPage);
}

void CPageFile::GetMessagePaneText(CTxt& out) const {
    // While printing a landscape page this gives "Landscape - Printing - (day.txt)".
    out.Format("%s%s(%s)", m_orientation == ORIENT_LANDSCAPE ? "Landscape " : "Portrait ",
               m_printing ? "- Printing - " : "", static_cast<const char*>(m_fileName));
}

void CPageFile::UpdateStatus() {
    CTxt text;
    GetMessagePaneText(text);
    GetUiHost().SetStatusText(text);
}

void CPageFile::Repaint() {
    GetUiHost().Invalidate();
}

void CPageFile::Beep() {
    // Without a handler a beep is silent.
    if (m_beep) m_beep();
}
