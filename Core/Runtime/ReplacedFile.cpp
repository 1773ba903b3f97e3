#include "Core/Runtime/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"

namespace {

std::atomic<unsigned> g_tempCounter{0};

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit on a path

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The file a link chain ends at, which need not exist yet: the rename must replace it, not
// the link. A path that is no link is its own target.
std::string FinalTarget(const char* path) {
    std::string at(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char buf[PATH_MAX];
        const ssize_t n = readlink(at.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return at;
        std::string next(buf, static_cast<size_t>(n));
        at = next[0] == '/' ? next : FolderOf(at) + "/" + next;
    }
    return at;
}

// A new, empty file beside target; its name goes to tmpPath. The descriptor, or -1.
int CreateBeside(const std::string& target, std::string& tmpPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        snprintf(suffix, sizeof suffix, ".tmp-%d-%u", static_cast<int>(getpid()),
                 g_tempCounter.fetch_add(1));
        tmpPath = target + suffix;
        const int fd = open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    tmpPath.clear();
    return -1;
}

// Gives fd the owner and permissions of the regular file at from, if any. The owner first:
// a change of owner clears the set-id bits that the mode then puts back. An owner this
// process may not give is left as it is.
void KeepModeAndOwner(int fd, const std::string& from) {
    struct stat st;
    if (stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
        const int e = errno;
        if (fchown(fd, st.st_uid, st.st_gid) != 0) errno = e;
    }
    fchmod(fd, st.st_mode & 07777);
}

}  // namespace

int CReplacedFile::Open(const char* target, const char* modeOf) {
    Discard();
    m_errno = 0;
    m_written = m_started = 0;
    if (!target || !*target) {
        errno = ENOENT;
        return -1;
    }
    m_target = FinalTarget(target);
    // A device, a pipe or a socket is no file to put another in place of: renamed over, the
    // node itself would be gone (a privileged run would replace /dev/null).
    struct stat st;
    if (lstat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    m_fd = CreateBeside(m_target, m_tmp);
    if (m_fd < 0) return -1;
    const bool modeOfIsFile = modeOf && stat(modeOf, &st) == 0 && S_ISREG(st.st_mode);
    KeepModeAndOwner(m_fd, modeOfIsFile ? std::string(modeOf) : m_target);
    return 0;
}

int CReplacedFile::Write(const char* data, size_t len) {
    if (m_errno) {
        errno = m_errno;
        return -1;
    }
    if (m_fd < 0) {
        errno = m_errno = EBADF;
        return -1;
    }
    if (WriteAll(m_fd, data, static_cast<long long>(len)) != 0) {
        m_errno = errno ? errno : EIO;
        return -1;
    }
    m_written += static_cast<long long>(len);
    return 0;
}

int CReplacedFile::CopyFrom(int fd, long long from, long long len) {
    // Write-back starts after every piece of this size, while the next one is copied.
    constexpr long long kPiece = 8LL << 20;
    bool inKernel = true;
    std::vector<char> buf;
    const bool toEnd = len < 0;
    while ((toEnd || len > 0) && m_errno == 0) {
        if (m_fd < 0) {
            m_errno = EBADF;
            break;
        }
        const long long want = toEnd || len > kPiece ? kPiece : len;
        ssize_t n = -1;
        if (inKernel) {
            off_t at = static_cast<off_t>(from);
            n = FaultPoint() < 0
                    ? -1
                    : copy_file_range(fd, &at, m_fd, nullptr, static_cast<size_t>(want), 0);
            if (n < 0 && errno == EINTR) continue;
            // Across file systems, or where the kernel cannot: through the process.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                          errno == EINVAL || errno == EBADF)) {
                inKernel = false;
                continue;
            }
        } else {
            buf.resize(static_cast<size_t>(want < (1 << 20) ? want : (1 << 20)));
            n = pread(fd, buf.data(), buf.size(), static_cast<off_t>(from));
            if (n < 0 && errno == EINTR) continue;
            if (n > 0 && WriteAll(m_fd, buf.data(), n) != 0) n = -1;
        }
        if (n == 0 && toEnd) break;
        if (n <= 0) {
            m_errno = n == 0 ? EIO : (errno ? errno : EIO);
            break;
        }
        from += n;
        if (!toEnd) len -= n;
        m_written += n;
        StartWriteBack();
    }
    if (m_errno) {
        errno = m_errno;
        return -1;
    }
    return 0;
}

void CReplacedFile::StartWriteBack() {
    if (m_fd < 0 || m_written == m_started) return;
    sync_file_range(m_fd, static_cast<off_t>(m_started), static_cast<off_t>(m_written - m_started),
                    SYNC_FILE_RANGE_WRITE);
    m_started = m_written;
}

FILE* CReplacedFile::Stream() {
    if (m_stream || m_fd < 0) return m_stream;
    // The stream writes through a duplicate, so the descriptor stays open for the sync.
    const int copy = dup(m_fd);
    m_stream = copy >= 0 ? fdopen(copy, "wb") : nullptr;
    if (!m_stream && copy >= 0) {
        const int e = errno;
        close(copy);
        errno = e;
    }
    return m_stream;
}

int CReplacedFile::CloseStream() {
    if (!m_stream) return 0;
    bool ok = FaultPoint() == 0 && fflush(m_stream) == 0;
    const int e = errno;
    ok = fclose(m_stream) == 0 && ok;
    m_stream = nullptr;
    if (!ok && !m_errno) m_errno = e ? e : EIO;
    return ok ? 0 : -1;
}

int CReplacedFile::Commit() {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    CloseStream();
    bool ok = m_errno == 0 && FaultPoint() == 0 && fsync(m_fd) == 0;
    const int e = m_errno ? m_errno : errno;
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok) {
        Discard();
        errno = e ? e : EIO;
        return -1;
    }
    if (FaultPoint() < 0 || rename(m_tmp.c_str(), m_target.c_str()) != 0) {
        const int re = errno;
        Discard();
        errno = re;
        return -2;
    }
    m_tmp.clear();
    // The rename itself must reach the disk too.
    const int dirFd = open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)FaultPoint();  // the rename is done: only a crash here counts, it leaves the new file
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

void CReplacedFile::Discard() {
    if (m_stream) {
        fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_tmp.empty()) {
        unlink(m_tmp.c_str());
        m_tmp.clear();
    }
}
