// CHLXDateTime: the time stamps of a file.

#include <fcntl.h>
#include <sys/stat.h>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/FileInfo.h"

// Reset runs first, so any failure or unknown letter leaves the value empty; the letter may be
// either case, and every stamp becomes local time through SetDTUnix.
int CHLXDateTime::SetDTFile(const char* path, char which) {
    Reset();
    const char w = which >= 'a' && which <= 'z' ? static_cast<char>(which - 'a' + 'A') : which;
    if (w == 'S') {
        const time_t t = FileModTime(path);
        // FileModTime reports failure as (time_t)-1, which becomes -1 here.
        if (t == static_cast<time_t>(-1)) return -1;
        SetDTUnix(static_cast<long>(t));
        return 0;
    }
    // Any letter other than S, A, C or M returns 0 with the value still reset, so 0 alone does not
    // prove that a stamp was read.
    if (w != 'A' && w != 'C' && w != 'M') return 0;
    if (!path || !*path) return -1;
    struct statx sx;
    if (statx(AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, STATX_ATIME | STATX_MTIME | STATX_BTIME,
              &sx) != 0)
        return -1;
    // The creation (birth) time is only known where the file system records it.
    const unsigned need = w == 'A' ? STATX_ATIME : w == 'C' ? STATX_BTIME : STATX_MTIME;
    // -2 separates a stamp the file system does not record from a failed stat, which gives -1.
    if (!(sx.stx_mask & need)) return -2;
    const struct statx_timestamp& ts = w == 'A'   ? sx.stx_atime
                                       : w == 'C' ? sx.stx_btime
                                                  : sx.stx_mtime;
    SetDTUnix(static_cast<long>(ts.tv_sec));
    return 0;
}
