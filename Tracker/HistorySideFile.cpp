#include "Tracker/HistorySideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"

namespace {

// Far more than any event line; a longer tail is set aside by its last part only.
constexpr long long kMaxTail = 1 << 20;

bool IsFiller(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != 0 && c != 26) return false;
    return true;
}

}  // namespace

std::string TornSideFileName(const char* historyPath) {
    return std::string(historyPath) + ".torn";
}

int SetAsideTornTail(const char* historyPath, std::string& tail, CTxt& error) {
    tail.clear();
    const int fd = open(historyPath, O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;  // nothing to do here; the loader reports what it cannot open
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        close(fd);
        return 0;
    }
    const long long size = st.st_size;
    const long long from = size > kMaxTail ? size - kMaxTail : 0;
    std::string buf(static_cast<size_t>(size - from), '\0');
    if (pread(fd, buf.data(), buf.size(), from) != static_cast<ssize_t>(buf.size())) {
        close(fd);
        return 0;
    }
    const size_t nl = buf.rfind('\n');
    if (nl == std::string::npos && from > 0) {
        close(fd);
        return 0;  // a megabyte without a line end is no torn event line; the loader skips it
    }
    const size_t start = nl == std::string::npos ? 0 : nl + 1;
    tail = buf.substr(start);
    if (tail.empty() || IsFiller(tail)) {
        tail.clear();
        close(fd);
        return 0;
    }

    // Kept first, and on the disk, before the history loses it.
    const std::string side = TornSideFileName(historyPath);
    const int out = open(side.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const std::string line = tail + "\r\n";
    bool ok = out >= 0 && WriteAll(out, line.data(), static_cast<long long>(line.size())) == 0 &&
              FaultPoint() == 0 && fsync(out) == 0;
    if (out >= 0) ok = close(out) == 0 && ok;
    const int err = errno;
    if (ok) ok = ftruncate(fd, from + static_cast<long long>(start)) == 0 && fsync(fd) == 0;
    close(fd);
    if (!ok) {
        error.Format("Cannot set aside the cut last line of %s in %s (%s)", historyPath,
                     side.c_str(), strerror(err ? err : errno));
        LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(error));
        tail.clear();
        return -1;
    }
    CTxt msg;
    msg.Format("The cut last line of %s was set aside in %s", historyPath, side.c_str());
    LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(msg));
    GetUiHost().SetStatusText(msg);
    return 1;
}
