// Copying a document's history and local event database to a new document name.

#include "Tracker/HistoryCarry.h"

#include <cstdlib>
#include <string>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Platform/Sql/SqlConnection.h"
#include "Tracker/IntervalEditApply.h"
#include "Tracker/IntervalEdits.h"
#include "Tracker/TrackerModel.h"

namespace {

// The document path without its extension.
std::string Base(const std::string& path) {
    // Only a dot after the last slash counts as an extension. "/a/doc.hlx" gives "/a/doc", while
    // "/a.b/doc" stays whole.
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot);
    return path;
}

// realpath fails for a file that does not exist yet, and then the path is compared exactly as
// given.
std::string Canonical(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    free(real);
    return out;
}

}  // namespace

int CarryHistoryTo(CTrackerModel& model, const char* newDocPath, CTxt& error) {
    // The model's lock is held for the whole copy, so the history and database paths stay those of
    // one document.
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    if (model.filePath.IsEmpty() || !newDocPath || !*newDocPath) return 0;
    CTxt history, database;
    model.GetHistoryPath(history);
    model.GetEventDbPath(database);
    const std::string base = Base(newDocPath);
    const std::string newHistory = base + ".csv", newDatabase = base + ".sqlite";
    // When both names resolve to the same history file, nothing is copied.
    if (Canonical(static_cast<const char*>(history)) == Canonical(newHistory)) return 0;

    // A negative FileLength is taken as no file. A copy happens only when the source exists and
    // the target does not, so an existing target is never overwritten.
    if (FileLength(history) >= 0 && FileLength(newHistory.c_str()) < 0) {
        if (CopyFileData(history, newHistory.c_str()) < 0) {
            error.Format("Cannot copy the history to '%s'", newHistory.c_str());
            return -1;
        }
        LOGTRACE("KRNMgr", 1, "Save As: history copied to %s", newHistory.c_str());
    }
    // Through the engine, so rows still in the open database's log come along.
    if (FileLength(database) >= 0 && FileLength(newDatabase.c_str()) < 0) {
        CSqlError err;
        if (BackupSQLiteFile(static_cast<const char*>(database), newDatabase, err) < 0) {
            error.Format("Cannot copy the event database to '%s': %s", newDatabase.c_str(),
                         err.message.c_str());
            return -1;
        }
    }
    return 0;
}

int CarryRenameToHistory(CTrackerModel& model, const std::string& oldPath,
                         const std::string& newPath, CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTxt historyPath;
    model.GetHistoryPath(historyPath);
    CHistoryText history;
    CEditPlan plan;
    // The history is read and the rename planned first. A failure in either step changes nothing.
    if (history.Read(historyPath, error) < 0 ||
        PlanRenamePath(history, oldPath, newPath, plan, error) < 0)
        return -1;
    // When no interval lies under oldPath, nothing is applied or journalled.
    if (plan.Empty()) return 0;
    if (ApplyAndJournal(model, plan, error, &history) < 0) return -1;
    // The result is the number of intervals the plan adds.
    return static_cast<int>(plan.added.size());
}
