// CTrackerModel: "View History" and "View Database" - a copy of the history file or of the local
// database, opened with its associated program, so the program showing it never holds the
// originals the tracker writes to.

#include <cerrno>
#include <cstring>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/FileInfo.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Launch.h"
#include "Core/Runtime/UiHost.h"
#include "Database/DbMgr.h"
#include "Tracker/TrackerModel.h"

namespace {

// Copies from to copy and opens the copy; a failing copy shows the "occupied" message made of
// what ("History file", "History Database"). Without a program for mimeType the user is told
// so, with where the copy is.
int ShowCopy(const char* from, const char* copy, const char* what, const char* mimeType,
             const char* kind) {
    errno = 0;
    int rc = CopyFileData(from, copy);
    if (rc < 0) {
        const int err = errno;
        CTxt text;
        text.Format(
            "%s '%s' is occupied\r\n\r\nClose the previoius History View\r\n\r\n(Error %d, %s)",
            what, copy, rc, strerror(err));
        GetUiHost().MessageBox(text, GetProgramTitle(), MB_OK | MB_ICONERROR);
    } else if (HasFileOpener(mimeType) == 0) {
        CTxt text;
        text.Format(
            "No program is set to open %s files, so the %s cannot be shown.\r\n\r\n"
            "Its copy is '%s/%s'. Choose a program for %s files in your file manager, "
            "or with: xdg-mime default <program>.desktop %s",
            kind, what, GetAppDir(), copy, kind, mimeType);
        GetUiHost().MessageBox(text, GetProgramTitle(), MB_OK | MB_ICONINFORMATION);
        rc = -1;
    } else {
        rc = LaunchCmd(copy, 1);
    }
    GetUiHost().Invalidate();
    return rc;
}

}  // namespace

int CTrackerModel::ViewHistory() {
    CTxt path;
    GetHistoryPath(path);
    return ShowCopy(path, "History.csv", "History file", "text/csv", "CSV");
}

int CTrackerModel::ViewDatabase() {
    CTxt path;
    GetEventDbPath(path);
    path.MakeFn();
    {
        // Rows still in the write-ahead log go into the file first. A background generation
        // holds the lock and writes on: its rows since the last automatic checkpoint are then
        // not in the copy.
        std::unique_lock<std::recursive_mutex> guard(lock, std::try_to_lock);
        const char* desc = accessDb ? accessDb->GetDaoDescription() : nullptr;
        if (guard.owns_lock() && desc && strncmp(desc, "File:", 5) == 0 &&
            strcmp(desc + 5, path) == 0) {
            CTxt err;
            accessDb->ExecuteSQL("PRAGMA wal_checkpoint(TRUNCATE)", err);
        }
    }
    // A log left beside an earlier copy would be replayed into the new one.
    DeleteFileForce("History.sqlite-wal", 1);
    DeleteFileForce("History.sqlite-shm", 1);
    return ShowCopy(path, "History.sqlite", "History Database", "application/vnd.sqlite3",
                    "SQLite");
}
