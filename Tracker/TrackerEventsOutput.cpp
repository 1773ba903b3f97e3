// CTrackerModel: the event line and the event outputs (memory and history file).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Tracker/Duration.h"
#include "Tracker/PendingOutput.h"
#include "Tracker/TrackerModel.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath";

// Appends ",%d".
void AppendInt(CTxt& out, int v) {
    char buf[24];
    snprintf(buf, sizeof buf, ",%d", v);
    out += buf;
}

void AppendText(CTxt& out, const char* text) {
    out.Add(',');
    AppendEventField(out, text);
}

}  // namespace

int CTrackerModel::FormatEventLine(const CTaskItem* item, CTxt& out, CTrackerModel* model) {
    out.Empty();
    const int system = GetSystemEvent(item);
    if (system == EVT_HEADER) {
        out = kHeader;
        return out.GetLength();
    }
    if (!model && system < 0) model = item->model;
    if (!model) return 0;

    CTxt user, category, name, start, end, duration, type, rate, path;
    model->GetUserId(user);
    int seconds = 0, level = 0;
    if (system < 0) {
        item->GetCategoryName(category);
        name = item->name;
        item->start.GetTxt(start, 9);
        item->end.GetTxt(end, 9);
        seconds = item->start.GetDiffSec(&item->end);
        level = item->level + 1;
        GetLevelName(item->level, type);
        type.MakeUpper();
        const float r = item->GetEffectiveRate();
        if (r > 0) rate.Format("%.2f", static_cast<double>(r));
        item->GetItemPath(path);
    } else {
        name = system == EVT_LOGIN ? "Login" : "Logout";
        path = name;
        type = "SYSTEM";
        model->loginTime.GetTxt(start, 9);
        if (system == EVT_LOGOUT) {
            // End and duration from one reading of the clock.
            CHLXDateTime now;
            now.SetNow();
            now.GetTxt(end, 9);
            if (model->loginTime.IsValid()) seconds = model->loginTime.GetDiffSec(&now);
        }
    }
    FormatDuration(duration, seconds);

    AppendEventField(out, user);
    AppendText(out, category);
    AppendText(out, name);
    AppendText(out, start);
    AppendText(out, end);
    AppendText(out, duration);
    AppendInt(out, seconds);
    AppendInt(out, level);
    AppendText(out, type);
    AppendText(out, rate);
    AppendText(out, path);
    return out.GetLength();
}

int CTrackerModel::GetHistoryPath(CTxt& out) const {
    if (filePath.IsEmpty()) {
        out = "Sample.csv";
    } else {
        filePath.GetFileTxt(6, out);
        out += ".csv";
    }
    return out.GetLength();
}

int CTrackerModel::OutputEvent(CTaskItem* item, CTxt& error, char what) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    switch (what) {
        case 'A': {
            // Every output gets the event, whatever the earlier ones answered.
            int result = OutputMemory(item, error);
            result = OutputHistory(item, error);
            if (flags & TRK_EVENTS_MDB) result = OutputAccess(item, error);
            if (flags & TRK_EVENTS_ODBC) result = OutputOdbc(item, error);
            return result;
        }
        case 'E':
            return OutputMemory(item, error);
        case 'C':
            return OutputHistory(item, error);
        case 'M':
            return OutputAccess(item, error);
        case 'S':
            return OutputOdbc(item, error);
        default:
            error.Format("Unknown Output format %c", what);
            return -1;
    }
}

int CTrackerModel::OutputMemory(CTaskItem* item, CTxt& error) {
    CTaskEvent* event = new CTaskEvent;
    event->model = this;
    if (events.Add(event) < 0) {
        delete event;
        error = "Out of memory";
        return -1;
    }
    // The record holds what the history line says, so memory and file agree.
    CTxt line;
    FormatEventLine(item, line, this);
    CTaskEvent parsed;
    if (ReadEventLine(line.GetData() ? line.GetData() : const_cast<char*>(""), parsed)) {
        event->start = parsed.start;
        event->end = parsed.end;
        event->level = parsed.level;
        event->durationSeconds = parsed.durationSeconds;
        event->rate = parsed.rate;
        event->itemPath = parsed.itemPath;
    }
    CTxt text;
    GetUserId(text);
    event->userId = text;
    if (GetSystemEvent(item) < 0) {
        item->GetCategoryName(text);
        event->category = text;
    }
    return 0;
}

namespace {

// Appends the lines to the history in one write, with the header for a new or empty file. A
// line cut short by an earlier crash is ended first, so it cannot swallow these; a write that
// fails part way is cut back to the old length, so a full disk leaves no partial line.
int AppendHistory(const char* path, const std::deque<std::string>& lines, CTxt& error) {
    const int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error.Format("Cannot open '%s' (%s)", path, strerror(errno));
        return -1;
    }
    struct stat st;
    const long long size = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    std::string text;
    char last = '\n';
    if (size < 1) {
        text = kHeader;
        text += "\r\n";
    } else if (pread(fd, &last, 1, size - 1) == 1 && last != '\n') {
        text = "\r\n";
    }
    for (const std::string& line : lines) text += line;
    const ssize_t wrote = FaultPoint() < 0 ? -1 : write(fd, text.data(), text.size());
    const int err = errno;
    if (wrote != static_cast<ssize_t>(text.size()) && wrote > 0) {
        if (ftruncate(fd, size) != 0) LOGTRACE("KRNMgr", 1, "Cannot cut back '%s'", path);
    }
    close(fd);
    if (wrote != static_cast<ssize_t>(text.size())) {
        error.Format("Cannot write '%s' (%s)", path, wrote < 0 ? strerror(err) : "disk full");
        return -2;
    }
    return 0;
}

}  // namespace

int CTrackerModel::OutputHistory(CTaskItem* item, CTxt& error) {
    CTxt path, line;
    GetHistoryPath(path);
    FormatEventLine(item, line, this);
    std::string text(line.GetData() ? static_cast<const char*>(line) : "");
    text += "\r\n";
    // Lines that could not be written earlier go first; a failed line is kept for later.
    const std::string file(static_cast<const char*>(path));
    return CPendingOutput::For(file).Write(
        text,
        [&](const std::deque<std::string>& lines, size_t& written, CTxt& err) {
            // One writer per history: while another process holds it, our lines wait.
            CTxt lockError;
            if (historyLock.Acquire(file.c_str(), lockError) == -1) {
                err = lockError;
                written = 0;
                return -2;
            }
            const int rc = AppendHistory(file.c_str(), lines, err);
            written = rc == 0 ? lines.size() : 0;
            return rc;
        },
        error);
}
