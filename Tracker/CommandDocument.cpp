// Opening a document for a command-line run.

#include "Tracker/CommandDocument.h"

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Tracker/TrackerModel.h"

std::string CommandDocumentPath(const std::string& path) {
    if (!path.empty()) return path;
    CTxt current;
    IniReadTxt("KRNMgr", "CurrFile", "", current);
    if (current.IsFilled() && FileLength(current) >= 0) return std::string(current);
    return std::string(GetAppDir()) + "/Sample.krn";
}

int OpenCommandDocument(CTrackerModel& model, const std::string& path, bool tables, CTxt& error) {
    model.recordsSession = false;
    if (!tables) model.flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
    // Loading names the document as the last one; a command leaves the user's choice alone.
    CTxt current;
    IniReadTxt("KRNMgr", "CurrFile", "", current);
    error.Empty();
    int rc = model.Load(path.c_str(), error);
    IniWriteTxt("KRNMgr", "CurrFile", current);
    if (rc < 0) {
        if (error.IsEmpty()) error.Format("Cannot read '%s'", path.c_str());
        return rc;
    }
    CTxt history;
    model.GetHistoryPath(history);
    if (FileLength(history) < 0) return 0;  // no history yet
    rc = model.LoadEvents(error);
    return rc < 0 ? rc : 0;
}
