/*
 * Sets aside event rows that an event table refuses, in a rejects file next to the history, and
 * tracks which files the user still has to hear about. One process-wide CRejects, guarded by its
 * mutex, holds that state. RejectEventLine works out the file name and reads the whole file so it
 * never appends a line that is already there. It writes the header first into an empty file, then
 * appends and syncs the line, and marks the file as due unless the user was told about it in this
 * run. TakeRejectNotice hands out the due file's message once and records the file as told;
 * TellRejectedEvents shows that message.
 */
#include "Tracker/RejectedEvents.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "Core/Runtime/AppendedFile.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/TrackerModel.h"

namespace {

struct CRejects {
    std::mutex lock;
    std::set<std::string> told;  // rejects files the user heard of in this run
    std::string due;             // a rejects file still to be told
};

CRejects& Rejects() {
    // Never destroyed: a model ending during the program's exit may still set a row aside.
    static CRejects* const r = new CRejects;
    return *r;
}

}  // namespace

// A null path gives ".rejected.csv". A ".csv" ending in any case is dropped only when something
// comes before it: "/data/History.CSV" gives "/data/History.rejected.csv", "log" gives
// "log.rejected.csv" and ".csv" gives ".csv.rejected.csv".
std::string RejectsFileName(const char* historyPath) {
    std::string name(historyPath ? historyPath : "");
    const size_t slash = name.rfind('/');
    if (name.size() > 4 && (slash == std::string::npos || slash < name.size() - 4) &&
        strcasecmp(name.c_str() + name.size() - 4, ".csv") == 0)
        name.resize(name.size() - 4);
    return name + ".rejected.csv";
}

int RejectEventLine(const char* historyPath, const std::string& line, const char* table,
                    const char* message) {
    const std::string path = RejectsFileName(historyPath);
    CRejects& r = Rejects();
    // The lock spans the read, the duplicate check, the append and the update of due, so two
    // threads cannot both append the same line.
    std::lock_guard<std::mutex> guard(r.lock);
    CAppendedFile file;
    const bool opened = file.Open(path.c_str()) == 0;
    std::string text;
    const long long size = file.Size();
    if (opened && size > 0 && file.ReadAt(0, static_cast<size_t>(size), text) != 0) text.clear();
    // The line counts as present only as a whole line that follows a line break. The header always
    // comes first in the file, so every data line follows a break.
    if (opened && text.find("\n" + line + "\r\n") != std::string::npos)
        return 0;  // refused again at a retry: set aside once
    std::string out;
    // A new or empty file starts with the history's header line, taken from the header system
    // event in the same line format.
    if (text.empty()) {
        CTxt header;
        CTrackerModel::FormatEventLine(SystemEventItem(EVT_HEADER), header, nullptr);
        out = static_cast<const char*>(header);
        out += "\r\n";
    } else if (text.back() != '\n') {
        out = "\r\n";
    }
    out += line + "\r\n";
    const bool ok = opened && file.Append(out) == 0 && file.Sync(1) == 0;
    // errno is saved before Close, which could overwrite it, so the log names the error of the
    // failed open, append or sync.
    const int err = errno;
    file.Close();
    if (!ok) {
        LOGTRACE("KRNMgr", 1,
                 "The %s refused an event (%s) and it cannot be set aside in %s (%s): %s", table,
                 message ? message : "", path.c_str(), strerror(err), line.c_str());
        return -1;
    }
    LOGTRACE("KRNMgr", 1, "The %s refused an event, set aside in %s: %s", table, path.c_str(),
             message ? message : "");
    // Only a file the user has not heard about in this run becomes due, so repeated rejects into
    // one file give one notice.
    if (!r.told.count(path)) r.due = path;
    return 1;
}

bool TakeRejectNotice(std::string& text) {
    CRejects& r = Rejects();
    std::lock_guard<std::mutex> guard(r.lock);
    // Nothing due, or the notice was already taken: no message.
    if (r.due.empty()) return false;
    r.told.insert(r.due);
    CTxt msg;
    msg.Format(
        "An event table refused events for their content: they are kept in %s (the log "
        "has the database's message)",
        r.due.c_str());
    text = static_cast<const char*>(msg);
    r.due.clear();
    return true;
}

void TellRejectedEvents() {
    std::string text;
    if (!TakeRejectNotice(text)) return;
    GetUiHost().SetStatusText(text.c_str());
    GetUiHost().MessageBox(text.c_str(), GetProgramTitle(), MB_OK | MB_ICONERROR);
}
