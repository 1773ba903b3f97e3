#include "Tracker/EventTailCatchUp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/RejectedEvents.h"
#include "Tracker/TaskEvent.h"

namespace {

constexpr int kFields = 11;

// A date-time in one text form whatever form the database gives it ("" when empty).
std::string Stamp(const char* text) {
    CHLXDateTime dt;
    CTxt out;
    if (text && *text && dt.SetDT(text) == 0) dt.GetTxt(out, 9);
    return out.GetData() ? out.GetData() : "";
}

// "user|start|end|path": what tells one event from another.
std::string Key(const char* user, const char* start, const char* end, const char* path) {
    return std::string(user ? user : "") + "|" + Stamp(start) + "|" + Stamp(end) + "|" +
           (path ? path : "");
}

// The key of the table's newest row (the last one added) and its item path; empty when the
// table has none.
int NewestRowKey(CDbMgr* db, std::string& key, std::string& path, CTxt& error) {
    key.clear();
    CDbRecordSet rs;
    const int n = db->OpenQuery(rs, nullptr, error,
                                "SELECT * FROM Events ORDER BY rowid DESC LIMIT 1", "", DBRS_COUNT);
    if (n < 0) return -1;
    if (n == 0) return 0;
    if (rs.GetFieldCount() < kFields) {
        error = "The event table has fewer columns than an event line";
        return -1;
    }
    CTxt f[4];
    const int columns[4] = {0, 3, 4, 10};
    for (int i = 0; i < 4; ++i)
        if (rs.GetFieldValueByIdx(columns[i], f[i], DB_DATE_TIME_FORMAT) < 0) {
            error = f[i];
            return -1;
        }
    key = Key(f[0], f[1], f[2], f[3]);
    path = f[3].GetData() ? f[3].GetData() : "";
    return 0;
}

// The complete lines of the last `bytes` of the file, without their line ends: a line cut by
// the start of the tail and one not ended (torn by a crash) are left out. whole: whether the
// tail is the whole file.
int ReadTailLines(const char* path, long bytes, std::vector<std::string>& lines, bool& whole,
                  CTxt& error) {
    lines.clear();
    whole = true;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return 0;
        error.Format("Cannot open '%s' (%s)", path, strerror(errno));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error.Format("Cannot read '%s' (%s)", path, strerror(errno));
        close(fd);
        return -1;
    }
    const off_t from = st.st_size > bytes ? st.st_size - bytes : 0;
    whole = from == 0;
    std::string text(static_cast<size_t>(st.st_size - from), '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = pread(fd, &text[got], text.size() - got, from + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    text.resize(got);
    size_t pos = 0;
    if (from > 0) {
        pos = text.find('\n');
        pos = pos == std::string::npos ? text.size() : pos + 1;
    }
    for (size_t nl; (nl = text.find('\n', pos)) != std::string::npos; pos = nl + 1) {
        size_t end = nl;
        if (end > pos && text[end - 1] == '\r') --end;
        lines.emplace_back(text, pos, end - pos);
    }
    return 0;
}

}  // namespace

int CatchUpEventTableTail(CDbMgr* db, const char* historyPath, CTxt& error) {
    std::string newest, newestPath;
    if (NewestRowKey(db, newest, newestPath, error) < 0) return EVT_TAIL_UNREAD;
    if (newest.empty()) {
        error = "The event table is empty";
        return EVT_TAIL_NO_ANCHOR;
    }

    // Back from the end to the newest row's line; the lines after it are the rows lacking. The
    // usual gap is none or a few lines: a short tail is tried first.
    std::vector<std::string> lines;
    size_t first = 0;
    bool found = false;
    for (long bytes = 64L << 10; !found; bytes = kEventTailBytes) {
        bool whole = true;
        if (ReadTailLines(historyPath, bytes, lines, whole, error) < 0) return EVT_TAIL_UNREAD;
        first = lines.size();
        while (first > 0 && !found) {
            --first;
            std::vector<char> text(lines[first].begin(), lines[first].end());
            text.push_back(0);
            char* f[kFields];
            // The dates are compared in one form only where the item path already matches.
            found = SplitEventLine(text.data(), f, kFields) == kFields && newestPath == f[10] &&
                    Key(f[0], f[3], f[4], f[10]) == newest;
        }
        if (whole || bytes == kEventTailBytes) break;
    }
    if (!found) {
        error = "The newest row of the event table is not among the history's last events";
        return EVT_TAIL_NO_ANCHOR;
    }
    ++first;
    if (first == lines.size()) return 0;

    // One transaction: a long gap is added at once, not one commit per row.
    CTxt txError;
    const bool inTransaction = db->ExecuteSQL("BEGIN", txError) >= 0;
    int added = 0, rc = 0;
    for (size_t i = first; i < lines.size(); ++i) {
        std::vector<char> text(lines[i].begin(), lines[i].end());
        text.push_back(0);
        char* f[kFields];
        if (SplitEventLine(text.data(), f, kFields) < kFields) continue;  // no event
        const int written = WriteEventRowFromLine(db, lines[i], error);
        if (written == EVT_ROW_REFUSED) {
            RejectEventLine(historyPath, lines[i], "local event table", error);
            continue;
        }
        if (written < 0) {
            rc = EVT_TAIL_UNWRITTEN;
            break;
        }
        ++added;
    }
    if (inTransaction && db->ExecuteSQL("COMMIT", txError) < 0) {
        error = txError;
        db->ExecuteSQL("ROLLBACK", txError);
        return EVT_TAIL_UNWRITTEN;
    }
    if (added)
        LOGTRACE("KRNMgr", 1, "Added %d events from the end of the history to the event table",
                 added);
    return rc < 0 ? rc : added;
}
