/*
 * Hands out text lines either from a file, read in large blocks with pread into one owned buffer,
 * or from a caller's memory, treated as a single block. GetLine copies runs of ordinary bytes and
 * stops at the bytes marked in a table, while Available refills the next block when the position
 * reaches the block's end, so a line may span blocks. The offset of the next byte is the block
 * start plus the position within it, which Tell reports and Seek restores. Open or SetBuffer must
 * come before GetLine; the buffer lives from the first Open until Close. The BGetL functions
 * forward to one reader shared by the process.
 */
#include "Core/Runtime/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kDefaultBuffer = 300000;
constexpr size_t kMinBuffer = 1010;
constexpr char kCtrlZ = 26;

// Bytes that stop the copy loop: line ends and the bytes that need a decision.
struct SpecialTable {
    // GetLine's inner loop stops only at bytes marked here; all others are copied in runs.
    bool is[256] = {};
    SpecialTable() {
        is[static_cast<unsigned char>('\n')] = true;
        is[static_cast<unsigned char>('\r')] = true;
        is[0] = true;
        is[static_cast<unsigned char>(kCtrlZ)] = true;
    }
};
const SpecialTable kSpecial;

// Example: BGETLRAM=500 gives 1010, "2000000" gives 2,000,000, "abc" or "-5" give the default;
// strtoll stops at the first non-digit, so "64k" reads as 64 and then becomes 1010.
size_t WantedBufferSize() {
    const char* env = std::getenv("BGETLRAM");
    if (!env || !*env) return kDefaultBuffer;
    char* end = nullptr;
    long long v = std::strtoll(env, &end, 10);
    if (end == env || v <= 0) return kDefaultBuffer;
    return v < static_cast<long long>(kMinBuffer) ? kMinBuffer : static_cast<size_t>(v);
}

}  // namespace

CLineReader::~CLineReader() {
    Close();
}

int CLineReader::Open(const char* path) {
    // Reopening keeps the buffer; only the file and the positions are reset.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_text = nullptr;
    m_data = nullptr;
    m_pos = m_len = 0;
    m_blockStart = m_dataSize = 0;
    if (!path || !*path) return 0;

    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    // open() succeeds on a directory but reading it fails, so it is refused here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    if (!m_buf) {
        size_t want = WantedBufferSize();
        m_buf = static_cast<char*>(std::malloc(want));
        if (m_buf) {
            m_bufSize = want;
        } else {
            // A smaller buffer that still holds the whole file.
            size_t fileSize = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 1;
            m_buf = static_cast<char*>(std::malloc(fileSize));
            if (!m_buf) {
                ::close(fd);
                return -2;
            }
            m_bufSize = fileSize;
        }
    }
    m_fd = fd;
    m_dataSize = st.st_size;
    // m_fd is set first because LoadBlock reads through it.
    if (!LoadBlock(0)) {
        ::close(m_fd);
        m_fd = -1;
        return 0;
    }
    return 1;
}

int CLineReader::SetBuffer(const char* text, long long length) {
    if (!text) return -1;
    if (length < 1) return -2;
    // m_buf stays allocated; the whole text is one block at offset 0, and with no file Available
    // never refills.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_text = m_data = text;
    m_len = static_cast<size_t>(length);
    m_pos = 0;
    m_blockStart = 0;
    m_dataSize = length;
    return 0;
}

void CLineReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_text = m_data = nullptr;
    std::free(m_buf);
    m_buf = nullptr;
    m_bufSize = 0;
    m_pos = m_len = 0;
    m_blockStart = m_dataSize = 0;
}

void CLineReader::SetFlags(int ctrlZBlank, int crEndsLine) {
    m_ctrlZBlank = ctrlZBlank != 0;
    m_crEndsLine = crEndsLine != 0;
}

bool CLineReader::LoadBlock(long long offset) {
    size_t got = 0;
    // pread may return fewer bytes than asked, so it loops until the buffer is full or the file
    // ends; a block shorter than the buffer therefore means the end of the file.
    while (got < m_bufSize) {
        ssize_t n =
            ::pread(m_fd, m_buf + got, m_bufSize - got, offset + static_cast<long long>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    m_data = m_buf;
    m_blockStart = offset;
    m_len = got;
    m_pos = 0;
    return true;
}

bool CLineReader::Available() {
    if (m_pos < m_len) return true;
    // m_len 0 means the last load already found the end of the file.
    if (m_fd < 0 || m_len == 0) return false;
    // The next block; a read error ends the data like the end of the file does.
    if (!LoadBlock(m_blockStart + static_cast<long long>(m_len))) {
        m_len = m_pos = 0;
        return false;
    }
    return m_len > 0;
}

int CLineReader::GetLine(char* line, int size) {
    // cap is 0 for a null line or a size below 1, so bytes are skipped and nothing is stored.
    size_t cap = (line && size > 0) ? static_cast<size_t>(size) - 1 : 0;
    size_t n = 0;
    if (!IsOpen() || !Available()) {
        if (line && size > 0) line[0] = 0;
        return -1;
    }
    while (Available()) {
        const char* start = m_data + m_pos;
        const char* end = m_data + m_len;
        const char* q = start;
        while (q < end && !kSpecial.is[static_cast<unsigned char>(*q)]) ++q;
        size_t run = static_cast<size_t>(q - start);
        // Bytes beyond cap are still consumed. Example: size 4 and "abcdef\n" store "abc", return
        // 3 and leave the position after the '\n'.
        size_t keep = run < cap - n ? run : cap - n;
        if (keep) std::memcpy(line + n, start, keep);
        n += keep;
        m_pos += run;
        if (q == end) continue;  // the block is used up: refill and go on

        char c = *q;
        ++m_pos;
        if (c == '\n' || c == '\0') break;
        if (c == '\r') {
            // With the flag off, CR is dropped and the line goes on.
            if (!m_crEndsLine) continue;
            // Available may refill the block, so a CR LF split across two blocks still ends one
            // line.
            if (Available() && m_data[m_pos] == '\n') ++m_pos;
            break;
        }
        // Ctrl-Z
        if (!m_ctrlZBlank) break;
        // The blank counts against cap like any other byte.
        if (n < cap) line[n++] = ' ';
    }
    if (line && size > 0) line[n] = 0;
    return static_cast<int>(n);
}

long long CLineReader::Tell() const {
    if (!IsOpen()) return -1;
    return m_blockStart + static_cast<long long>(m_pos);
}

int CLineReader::Seek(long long offset) {
    if (!IsOpen() || offset < 0 || offset > m_dataSize) return -1;
    // The block's end is included, so the offset just past a block's last byte is reached without
    // a reload.
    if (offset >= m_blockStart && offset <= m_blockStart + static_cast<long long>(m_len)) {
        m_pos = static_cast<size_t>(offset - m_blockStart);
        return 0;
    }
    // Only a file can have data outside the current block.
    return LoadBlock(offset) ? 0 : -1;
}

namespace {
// The reader every BGetL function forwards to.
CLineReader g_reader;
}

int BGetLOpen(const char* path) {
    return g_reader.Open(path);
}
int BGetLine(char* line, int size) {
    return g_reader.GetLine(line, size);
}
// The int length widens to SetBuffer's long long.
int BGetLSetBuffer(const char* text, int length) {
    return g_reader.SetBuffer(text, length);
}
void BGetLClose() {
    g_reader.Close();
}
long long BGetLTell() {
    return g_reader.Tell();
}
int BGetLSeek(long long offset) {
    return g_reader.Seek(offset);
}
void BGetLSetFlags(int ctrlZBlank, int crEndsLine) {
    g_reader.SetFlags(ctrlZBlank, crEndsLine);
}
