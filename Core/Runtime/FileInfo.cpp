#include "Core/Runtime/FileInfo.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The file-name part: after the last '/' or '\'.
const char* FileNamePart(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

}  // namespace

time_t FileModTime(const char* path) {
    if (!path || !*path) return -1;
    if (strcasecmp(FileNamePart(path), "NUL") == 0) return 0;
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    return st.st_mtime;
}

int DeleteFileForce(const char* path, int clearReadOnly) {
    if (!path || !*path) return -EINVAL;
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT ? 1 : -errno;
    // A symbolic link is removed itself; its target's permissions are not touched.
    if (clearReadOnly && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        if (chmod(path, (st.st_mode & 07777) | S_IWUSR) != 0) return -1;
    }
    if (unlink(path) != 0) return errno == ENOENT ? 1 : -errno;
    return 0;
}
