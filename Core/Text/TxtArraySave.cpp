// CTxtArray: saving to a file and to the next free numbered file.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Core/Text/TxtArray.h"

// A write or close failure (a full disk) is reported like an open failure, so a short file
// is never taken for a saved one.
int CTxtArray::SaveToFile(const char* path, CTxt& err, int maxLines) const {
    FILE* f = path ? fopen(path, "wb") : nullptr;
    if (!f) {
        err.Format("Cannot open %s (%s)", path ? path : "", strerror(path ? errno : ENOENT));
        return -1;
    }
    int n = maxLines > 0 && maxLines < m_size ? maxLines : m_size;
    for (int i = 0; i < n; i++) {
        const char* s = GetAtTxt(i);
        if (s) fputs(s, f);
        fputs("\r\n", f);
    }
    bool failed = ferror(f) != 0;
    int errnum = errno;
    if (fclose(f) != 0 && !failed) {
        failed = true;
        errnum = errno;
    }
    if (failed) {
        err.Format("Cannot write %s (%s)", path, strerror(errnum));
        return -1;
    }
    return 0;
}

int CTxtArray::SaveToNextFile(const char* pattern, CTxt& err) const {
    CTxt name;
    if (!pattern || name.GetNextFile(pattern) < 0) {
        err.Format("Missing Sequence Placeholder (%%) in: %s", pattern ? pattern : "");
        return -10;
    }
    return SaveToFile(name, err, 0);
}
