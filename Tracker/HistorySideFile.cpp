#include "Tracker/HistorySideFile.h"

#include <cerrno>
#include <cstring>

#include "Core/Runtime/AppendedFile.h"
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
    CAppendedFile history;
    if (history.Open(historyPath, 0) != 0) return 0;  // the loader reports what it cannot open
    const long long size = history.Size();
    if (!history.IsRegular() || size <= 0) return 0;
    const long long from = size > kMaxTail ? size - kMaxTail : 0;
    std::string buf;
    if (history.ReadAt(from, static_cast<size_t>(size - from), buf) != 0) return 0;
    const size_t nl = buf.rfind('\n');
    if (nl == std::string::npos && from > 0)
        return 0;  // a megabyte without a line end is no torn event line; the loader skips it
    const size_t start = nl == std::string::npos ? 0 : nl + 1;
    tail = buf.substr(start);
    if (tail.empty() || IsFiller(tail)) {
        tail.clear();
        return 0;
    }

    // Kept first, and on the disk, before the history loses it.
    const std::string side = TornSideFileName(historyPath);
    CAppendedFile out;
    bool ok = out.Open(side.c_str()) == 0 && out.Append(tail + "\r\n") == 0 && out.Sync() == 0;
    ok = out.Close() == 0 && ok;
    const int err = errno;
    if (ok) ok = history.CutTo(from + static_cast<long long>(start)) == 0 && history.Sync() == 0;
    history.Close();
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
