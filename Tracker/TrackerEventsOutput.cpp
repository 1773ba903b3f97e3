// CTrackerModel: the event line, the event list in memory and the way to the event outputs.

#include <string>

#include "Tracker/Duration.h"
#include "Tracker/HistoryOutput.h"
#include "Tracker/TrackerModel.h"

namespace {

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
        out = kHistoryHeader;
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
    // One line for every output, so they all record the same moment.
    CTxt text;
    FormatEventLine(item, text, this);
    const std::string line(text.GetData() ? static_cast<const char*>(text) : "");
    SyncOutputSwitches();
    switch (what) {
        case 'A': {
            // Every output gets the event, whatever the earlier ones answered.
            int result = OutputMemory(item, line, error);
            result = m_outputs.Append(line, error);
            return result;
        }
        case 'E':
            return OutputMemory(item, line, error);
        case 'C':
            return m_outputs.Get(EEventOutput::History)->Append(line, error);
        case 'M':
            return m_outputs.Get(EEventOutput::LocalTable)->Append(line, error);
        case 'S':
            return m_outputs.Get(EEventOutput::OdbcTable)->Append(line, error);
        default:
            error.Format("Unknown Output format %c", what);
            return -1;
    }
}

int CTrackerModel::ReplaceEvents(const CEventReplacement& change, CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    SyncOutputSwitches();
    return m_outputs.Replace(change, error);
}

void CTrackerModel::SyncOutputSwitches() {
    m_outputs.SetEnabled(EEventOutput::LocalTable, (flags & TRK_EVENTS_MDB) != 0);
    m_outputs.SetEnabled(EEventOutput::OdbcTable, (flags & TRK_EVENTS_ODBC) != 0);
}

int CTrackerModel::OutputMemory(CTaskItem* item, const std::string& line, CTxt& error) {
    CTaskEvent* event = new CTaskEvent;
    event->model = this;
    if (events.Add(event) < 0) {
        delete event;
        error = "Out of memory";
        return -1;
    }
    // The record holds what the history line says, so memory and file agree.
    std::string copy(line);
    CTaskEvent parsed;
    if (ReadEventLine(copy.data(), parsed)) {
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

int CTrackerModel::ReplayPendingEvents(CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return m_outputs.History()->CatchUp(error);
}
