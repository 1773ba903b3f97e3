// CPageFile: Find over the raw bytes of the file, page by page.

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Viewer/PageFile.h"

namespace {

// Pages of any size are searched in pieces of this many bytes (plus the overlap a match
// across two pieces needs).
constexpr long long kPiece = 1 << 20;

struct LowerTable {
    unsigned char to[256];
    LowerTable() {
        for (int i = 0; i < 256; ++i)
            to[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    }
};
const LowerTable kLower;

void Lower(char* p, size_t n) {
    auto* u = reinterpret_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) u[i] = kLower.to[u[i]];
}

// Searches byte ranges of one open file for one text.
class CByteSearch {
  public:
    CByteSearch(int fd, const char* text, bool matchCase)
        : m_fd(fd), m_needle(text), m_matchCase(matchCase) {
        if (!matchCase) Lower(m_needle.data(), m_needle.size());
    }

    // The first (down) or last (up) match lying wholly inside [from, to): 1 with its offset
    // in pos, 0 none, -2 a short read (err).
    int Range(long long from, long long to, bool up, long long& pos, CTxt& err) {
        const long long len = static_cast<long long>(m_needle.size());
        if (up) {
            for (long long end = to; end - from >= len;) {
                long long start = end - kPiece - (len - 1);
                if (start < from) start = from;
                const char* data = Read(start, end - start, err);
                if (!data) return -2;
                long long i = Last(data, end - start);
                if (i >= 0) {
                    pos = start + i;
                    return 1;
                }
                if (start == from) break;
                end = start + len - 1;
            }
        } else {
            for (long long start = from; to - start >= len;) {
                long long n = to - start;
                if (n > kPiece + len - 1) n = kPiece + len - 1;
                const char* data = Read(start, n, err);
                if (!data) return -2;
                const void* hit =
                    memmem(data, static_cast<size_t>(n), m_needle.data(), static_cast<size_t>(len));
                if (hit) {
                    pos = start + (static_cast<const char*>(hit) - data);
                    return 1;
                }
                start += n - (len - 1);
            }
        }
        return 0;
    }

  private:
    // Bytes [offset, offset + n) of the file (lowered without match case). Pages are small:
    // they are served from a window of kPiece bytes or more, read (and lowered) at once, that
    // reaches forward from a page or, when the search goes up, back from it.
    const char* Read(long long offset, long long n, CTxt& err) {
        if (offset >= m_winStart && offset + n <= m_winStart + static_cast<long long>(m_buf.size()))
            return m_buf.data() + (offset - m_winStart);
        long long start = offset;
        long long want = n > kPiece ? n : kPiece;
        if (offset < m_winStart) {  // going up
            start = offset + n - want;
            if (start < 0) start = 0;
            want = offset + n - start;
        }
        m_buf.resize(static_cast<size_t>(want));
        long long got = 0;
        while (got < want) {
            ssize_t r =
                pread(m_fd, m_buf.data() + got, static_cast<size_t>(want - got), start + got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += r;
        }
        m_buf.resize(static_cast<size_t>(got));
        m_winStart = start;
        if (!m_matchCase) Lower(m_buf.data(), m_buf.size());
        if (got < offset + n - start) {
            m_buf.clear();
            err.Format("ReadError Off=%lld", offset);
            return nullptr;
        }
        return m_buf.data() + (offset - start);
    }

    long long Last(const char* data, long long n) const {
        const size_t len = m_needle.size();
        const char first = m_needle[0];
        for (long long i = n - static_cast<long long>(len); i >= 0;) {
            const void* c = memrchr(data, first, static_cast<size_t>(i) + 1);
            if (!c) return -1;
            i = static_cast<const char*>(c) - data;
            if (std::memcmp(data + i, m_needle.data(), len) == 0) return i;
            --i;
        }
        return -1;
    }

    int m_fd;
    std::string m_needle;
    bool m_matchCase;
    std::vector<char> m_buf;   // the window
    long long m_winStart = 0;  // its offset in the file
};

}  // namespace

int CPageFile::Find(const char* text, int up, int matchCase, CTxt& err) {
    const char* what = text ? text : "";
    m_findText = what;
    IniWriteTxt("SYS", "LastFind", what);
    m_findMatchCase = matchCase ? 1 : 0;
    if (!*what) return 0;
    if (m_fileName.IsEmpty()) {
        err = kNoFileOpen;
        return -1;
    }

    int fd = ::open(m_fileName, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        err.Format("Cannot open %s (%s)", static_cast<const char*>(m_fileName),
                   std::strerror(fd < 0 ? errno : EISDIR));
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if ((!m_indexed && ParsePage(nullptr, PARSE_INDEX) < 0) || m_pageCount < 1) {
        err.Format("Cannot open %s (%s)", static_cast<const char*>(m_fileName), std::strerror(EIO));
        ::close(fd);
        return -1;
    }
    const long long fileSize = st.st_size;
    const long long len = static_cast<long long>(std::strlen(what));
    const int count = m_pageCount;
    auto wrap = [count](int p) { return ((p - 1) % count + count) % count + 1; };
    const int firstPage = wrap(m_findPage);
    const bool fromHit = m_findHasHit != 0;
    CByteSearch search(fd, what, matchCase != 0);

    // Every page once from the last hit on; then, around the end, the part of the hit's own
    // page that the first look left out.
    int result = 0;
    for (int i = 0; i <= count && result == 0; ++i) {
        if (i == count && !fromHit) break;
        int page = wrap(firstPage + (up ? -i : i));
        long long offset = GetPageOffset(page);
        // A file that shrank since indexing gives a short read below.
        long long next = page < count ? GetPageOffset(page + 1) : fileSize;
        long long size = next > offset ? next - offset : 0;
        if (i < count && m_findTrace)
            LOGTRACE("Find", 1, "Page %4d = %9lld, By=%6lld", page, offset, size);

        long long from = 0, to = size;
        if (fromHit && i == 0) {
            if (up)
                to = m_findOffset;
            else
                from = m_findOffset + len;
        } else if (i == count) {
            if (up)
                from = m_findOffset + 1;
            else
                to = m_findOffset + len - 1;
        }
        if (from < 0) from = 0;
        if (to > size) to = size;
        if (to <= from) continue;

        long long hit = 0;
        int rc = search.Range(offset + from, offset + to, up != 0, hit, err);
        if (rc < 0) {
            result = -2;
        } else if (rc > 0) {
            m_findPage = page;
            m_findOffset = hit - offset;
            m_findHasHit = 1;
            m_highlightWidth = static_cast<int>(std::lround(2 * m_dev.charWidth * m_dev.resX));
            m_findY = static_cast<double>(m_findOffset) * GetPageHeight() / size;
            result = page;
        }
    }
    ::close(fd);
    return result;
}

int CPageFile::FindCommand(const char* text, int up, int matchCase) {
    CTxt previous = m_findText;
    CTxt err;
    int rc = Find(text, up, matchCase, err);
    if (rc < 0) {
        GetUiHost().MessageBox(err, GetProgramTitle(), MB_OK | MB_ICONERROR);
        return rc;
    }
    if (rc > 0) {
        GoToPage(rc, 0, 0);
        // A first guess from the bytes; the next paint measures where the line really is.
        m_scroll = m_findY;
        m_scrollToHit = 1;
        UpdateStatus();
        Repaint();
        return rc;
    }
    CTxt msg;
    if (strcasecmp(previous, text ? text : "") != 0) {
        msg.Format("Cannot find '%s'", text ? text : "");
        GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    msg.Format("Cannot find '%s' again", text ? text : "");
    GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONINFORMATION);
    if (m_findHasHit) {
        GoToPage(m_findPage, 0, 0);
        m_scroll = m_findY;
        m_scrollToHit = 1;
        Repaint();
    }
    return 0;
}
