/*
 * Thin POSIX helpers for folders, copies, syncs and raw writes. Every write chunk in WriteAll
 * passes FaultPoint first, so the reliability tests can fail any of them. CopyFileData writes
 * through CReplacedFile and commits only after the whole copy succeeded.
 */
#include "Core/Runtime/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/ReplacedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// mkdir that treats an existing folder as success.
int MakeOneDir(const std::string& dir) {
    if (dir.empty()) return 0;
    if (mkdir(dir.c_str(), 0777) == 0) return 0;
    struct stat st;
    // mkdir also reports EEXIST when a non-folder holds the name; the stat check makes that case
    // fail.
    if (errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return -1;
}

}  // namespace

long long FileLength(const char* path) {
    if (!path || !*path) return -2;
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

int MakeDirPath(const char* path, int parentsOnly) {
    if (!path || !*path) return -1;
    std::string p(path);
    // Each prefix ending before a '/' is a folder; a leading '/' is the root.
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != '/' || p[i - 1] == '/') continue;
        int r = MakeOneDir(p.substr(0, i));
        if (r != 0) return r;
    }
    if (parentsOnly) return 0;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return MakeOneDir(p);
}

int WriteAll(int fd, const char* data, long long len) {
    while (len > 0) {
        // EINTR retries the same chunk; a fault from the plan sets errno like a real write
        // failure.
        ssize_t n = FaultPoint() < 0 ? -1 : write(fd, data, static_cast<size_t>(len));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // A zero-byte write with data left counts as failure, since retrying it could loop
        // forever.
        if (n == 0) return -1;
        data += n;
        len -= n;
    }
    return 0;
}

int CopyFileData(const char* from, const char* to) {
    if (!from || !to) return -1;
    // Identical spellings return before any stat, so from need not even exist.
    if (strcmp(from, to) == 0) return 0;
    struct stat src, dst;
    if (stat(from, &src) != 0) return -1;
    bool toExists = stat(to, &dst) == 0;
    // Names differing only in case are distinct files here; only the same file is skipped.
    if (toExists && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) return 0;
    if (toExists && S_ISDIR(dst.st_mode)) return -2;

    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return -4;
    CReplacedFile out;
    if (out.Open(to) != 0) {
        close(in);
        return -5;
    }
    // in is closed before Commit whether or not the copy succeeded.
    const int result = out.CopyFrom(in, 0, -1) == 0 ? 0 : -6;
    close(in);
    if (result) return result;
    int committed = out.Commit();
    // Commit's -1 means a write failure (-6); any other non-zero result means to could not be
    // replaced (-2).
    if (committed == -1) return -6;
    if (committed != 0) return -2;
    if (stat(to, &dst) != 0) return -7;
    return 0;
}

int SyncFileData(const char* path) {
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return -1;
    const bool synced = fdatasync(fd) == 0;
    // close may change errno, so fdatasync's error is restored for the caller.
    const int e = errno;
    close(fd);
    errno = e;
    return synced ? 0 : -1;
}

int RemoveFileSynced(const char* path) {
    if (!path || unlink(path) != 0) return -1;
    std::string dir(path);
    const size_t slash = dir.rfind('/');
    // Parent folder: "a.txt" gives ".", "/a" gives "/", "d/a" gives "d".
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The folder sync's failure is ignored; once unlink succeeded the result is 0.
        fsync(fd);
        close(fd);
    }
    return 0;
}

int WriteToExisting(const char* path, const char* data, long long len) {
    // Nothing is created, and a FIFO without a reader fails at once instead of blocking.
    const int fd = path ? open(path, O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    // Non-blocking mode only guards the open; writes then block as usual.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int rc = WriteAll(fd, data, len);
    close(fd);
    return rc;
}
