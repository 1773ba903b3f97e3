// CTrackerModel: the event line and the event outputs (memory and history file).

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Core/Runtime/AppendedFile.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/Duration.h"
#include "Tracker/HistorySideFile.h"
#include "Tracker/PendingFile.h"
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
// line cut short by an earlier crash is set aside first: ended here, it would be read as an
// event. A write that fails part way is cut back to the old length, so a full disk leaves no
// partial line.
int AppendHistory(const char* path, const std::deque<std::string>& lines, CTxt& error) {
    CAppendedFile file;
    if (file.Open(path) != 0) {
        error.Format("Cannot open '%s' (%s)", path, strerror(errno));
        return -1;
    }
    std::string text;
    if (file.EndsInsideALine()) {
        file.Close();
        std::string torn;
        if (SetAsideTornTail(path, torn, error) < 0) return -2;
        if (file.Open(path, 0) != 0) {
            error.Format("Cannot open '%s' (%s)", path, strerror(errno));
            return -1;
        }
        // What is left unended is no event (blanks, or a line too long for one): end it.
        if (file.EndsInsideALine()) text = "\r\n";
    }
    if (file.Size() < 1) {
        text = kHeader;
        text += "\r\n";
    }
    for (const std::string& line : lines) text += line;
    const int rc = file.Append(text);
    if (rc != 0) {
        error.Format("Cannot write '%s' (%s)", path,
                     rc == CAppendedFile::kCutBack ? "disk full" : strerror(errno));
        return -2;
    }
    return 0;
}

}  // namespace

namespace {

// The history's queue: lines that could not be written yet go first, and a failed line is kept,
// in memory and in the document's pending file, for later.
CPendingOutput& HistoryQueue(const std::string& file) {
    CPendingOutput& queue = CPendingOutput::For(file);
    if (queue.HasKeeper()) return queue;
    queue.SetKeeper(PendingFileName(file.c_str()),
                    [file](const std::deque<std::string>& lines, CTxt& error) {
                        return SavePendingLines(file.c_str(), lines, error);
                    });
    return queue;
}

int WriteHistoryQueue(CWriterLock& historyLock, const std::string& file, const std::string& text,
                      CTxt& error) {
    return HistoryQueue(file).Write(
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

}  // namespace

int CTrackerModel::OutputHistory(CTaskItem* item, CTxt& error) {
    CTxt path, line;
    GetHistoryPath(path);
    FormatEventLine(item, line, this);
    std::string text(line.GetData() ? static_cast<const char*>(line) : "");
    text += "\r\n";
    return WriteHistoryQueue(historyLock, static_cast<const char*>(path), text, error);
}

int CTrackerModel::ReplayPendingEvents(CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    CTxt path;
    GetHistoryPath(path);
    const std::string file(static_cast<const char*>(path));
    CPendingOutput& queue = HistoryQueue(file);
    // Kept by this run, the queue is what the file holds; else the file is an earlier run's.
    int count = queue.GetCount();
    if (count == 0) {
        std::vector<std::string> lines;
        count = ReadPendingLines(file.c_str(), lines, error);
        if (count < 0) return -1;
        const std::string pending = PendingFileName(file.c_str());
        if (count == 0) {
            // Nothing left that the history lacks: only the file is left to go.
            if (access(pending.c_str(), F_OK) == 0 &&
                SavePendingLines(file.c_str(), std::deque<std::string>(), error) < 0)
                return -1;
            return 0;
        }
        queue.Restore(lines);
    }
    if (WriteHistoryQueue(historyLock, file, std::string(), error) < 0) return -1;
    CTxt msg;
    msg.Format("%d kept events were written to %s", count, file.c_str());
    LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(msg));
    GetUiHost().SetStatusText(msg);
    return count;
}
