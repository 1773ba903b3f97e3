#include "Core/Runtime/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Core/Runtime/FaultInject.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<unsigned> g_tempCounter{0};

// mkdir that treats an existing folder as success.
int MakeOneDir(const std::string& dir) {
    if (dir.empty()) return 0;
    if (mkdir(dir.c_str(), 0777) == 0) return 0;
    struct stat st;
    if (errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return -1;
}

std::string FolderOf(const char* path) {
    const char* slash = strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, static_cast<size_t>(slash - path));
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
        ssize_t n = FaultPoint() < 0 ? -1 : write(fd, data, static_cast<size_t>(len));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) return -1;
        data += n;
        len -= n;
    }
    return 0;
}

int OpenTempBeside(const char* target, std::string& tmpPath) {
    if (!target || !*target) return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        snprintf(suffix, sizeof suffix, ".tmp-%d-%u", static_cast<int>(getpid()),
                 g_tempCounter.fetch_add(1));
        tmpPath = std::string(target) + suffix;
        int fd = open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    tmpPath.clear();
    return -1;
}

int CommitTempFile(int fd, const std::string& tmpPath, const char* target) {
    bool ok = FaultPoint() == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(tmpPath.c_str());
        return -1;
    }
    if (FaultPoint() < 0 || rename(tmpPath.c_str(), target) != 0) {
        unlink(tmpPath.c_str());
        return -2;
    }
    // The rename itself must reach the disk too.
    int dirFd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        FaultPoint();  // the rename is done: a crash here leaves the new file
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

int CopyFileData(const char* from, const char* to) {
    if (!from || !to) return -1;
    if (strcmp(from, to) == 0) return 0;
    struct stat src, dst;
    if (stat(from, &src) != 0) return -1;
    bool toExists = stat(to, &dst) == 0;
    // Names differing only in case are distinct files here; only the same file is skipped.
    if (toExists && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) return 0;
    if (toExists && S_ISDIR(dst.st_mode)) return -2;

    const size_t bufSize = 64 * 1024;
    char* buf = static_cast<char*>(malloc(bufSize));
    if (!buf) return -3;
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        free(buf);
        return -4;
    }
    std::string tmp;
    int out = OpenTempBeside(to, tmp);
    if (out < 0) {
        close(in);
        free(buf);
        return -5;
    }
    int result = 0;
    for (;;) {
        ssize_t n = read(in, buf, bufSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && WriteAll(out, buf, n) != 0)) result = -6;
        if (n <= 0 || result) break;
    }
    close(in);
    free(buf);
    if (result) {
        close(out);
        unlink(tmp.c_str());
        return result;
    }
    int committed = CommitTempFile(out, tmp, to);
    if (committed == -1) return -6;
    if (committed != 0) return -2;
    if (stat(to, &dst) != 0) return -7;
    return 0;
}
