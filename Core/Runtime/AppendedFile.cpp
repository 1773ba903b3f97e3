/*
 * Wraps one POSIX file descriptor opened with O_APPEND, so each write lands at the current end of
 * the file. Reads use pread at explicit offsets. Append compares the file size before and after a
 * failed write. This tells a write that left nothing from one that left a partial piece, and a
 * partial piece is cut back to the old size. m_fd is -1 whenever no file is open, and Open closes
 * any previous file first.
 */
#include "Core/Runtime/AppendedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"

int CAppendedFile::Open(const char* path, int create) {
    Close();
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    // O_CLOEXEC keeps the descriptor out of programs started through exec.
    const int flags = O_RDWR | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0);
    m_fd = open(path, flags, 0644);
    return m_fd >= 0 ? 0 : -1;
}

bool CAppendedFile::IsRegular() const {
    struct stat st;
    return m_fd >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
}

long long CAppendedFile::Size() const {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

bool CAppendedFile::EndsInsideALine() const {
    const long long size = Size();
    char last = '\n';
    // Example: a file holding "a\nb" has size 3, byte 2 is 'b', so the result is true.
    return size > 0 && pread(m_fd, &last, 1, size - 1) == 1 && last != '\n';
}

// pread may return fewer bytes than asked, so the loop continues from where it stopped. An
// interrupted call is retried. Reaching the end of the file early counts as failure and empties
// out.
int CAppendedFile::ReadAt(long long offset, size_t len, std::string& out) const {
    out.assign(len, '\0');
    size_t done = 0;
    while (done < len) {
        const ssize_t n = pread(m_fd, out.data() + done, len - done,
                                static_cast<off_t>(offset + static_cast<long long>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.clear();
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

int CAppendedFile::Append(const char* data, size_t len) {
    if (m_fd < 0) {
        errno = EBADF;
        return kNotWritten;
    }
    const long long before = Size();
    if (WriteAll(m_fd, data, static_cast<long long>(len)) == 0) return 0;
    const int e = errno;
    const long long after = Size();
    // If the size could not be read, or the file did not grow, nothing is cut. Example: with size
    // 100 before and 140 after a failed 60-byte write, the file is cut back to 100 and kCutBack is
    // returned.
    if (before < 0 || after <= before) {
        errno = e;
        return kNotWritten;
    }
    // What did reach the file is no whole piece: it goes again, whole, at a later try.
    if (ftruncate(m_fd, static_cast<off_t>(before)) != 0) {
        // left as it is; the next load sets the unended line aside
    }
    errno = e;
    return kCutBack;
}

int CAppendedFile::CutTo(long long length) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    return ftruncate(m_fd, static_cast<off_t>(length)) == 0 ? 0 : -1;
}

int CAppendedFile::Sync(int dataOnly) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    // When FaultPoint returns a negative value, Sync fails before any disk call.
    if (FaultPoint() < 0) return -1;
    return (dataOnly ? fdatasync(m_fd) : fsync(m_fd)) == 0 ? 0 : -1;
}

int CAppendedFile::Close() {
    if (m_fd < 0) return 0;
    const int rc = close(m_fd);
    // The descriptor is forgotten even when close fails, so it is never closed a second time.
    m_fd = -1;
    return rc == 0 ? 0 : -1;
}
