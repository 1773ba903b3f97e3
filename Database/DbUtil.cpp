// Creating a database file, backing up the file database, deleting old cache files.

#include "Database/DbUtil.h"

#include <strings.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/FileInfo.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Core/Text/TxtArray.h"
#include "Database/DbMgr.h"
#include "Platform/Sql/SqlConnection.h"

namespace {

// The file-database code reported when the target file is already there.
constexpr int kDatabaseExists = 3204;  // file-database code of "Database already exists."

bool PathExists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// Only regular files qualify, so CleanUp never deletes folders or other entries of the cache
// folder.
bool IsRegularFile(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The manager is not used. The file is created through the SQLite engine.
int CDbUtil::CreateMDB(CDbMgr* mgr, const char* path, int options, CTxt& err) {
    (void)mgr;
    if (!path || !*path) {
        err = "CreateMDB: Filename missing";
        return -1;
    }
    // The options and locale of the desktop file format are kept in the settings; an SQLite
    // file is always UTF-8 and needs neither.
    int opts = IniReadInt("Database", "CreateMDBOptions", options > 0 ? options : 16);
    // The value read (or the default, when the setting is absent) is written back, so the settings
    // file always holds the setting.
    CTxt num;
    num.Format("%d", opts);
    IniWriteTxt("Database", "CreateMDBOptions", num);
    // The language text is read and written back in the same way.
    CTxt lang;
    IniReadTxt("Database", "CreateLanguage", ";LANGID=0x0409;CP=1252;COUNTRY=0", lang);
    IniWriteTxt("Database", "CreateLanguage", lang);

    CTxt msg;
    // An existing file is refused, not opened. Its message goes through the same report path as
    // engine failures, logged (mode 0x2), and the call returns -2.
    if (PathExists(path)) {
        ReportDaoError(CDbDaoError::Make(kDatabaseExists, "Database already exists."), 0x2, msg);
        DbFormat(err, "Could not open database Loc=%s (%s)", path, DbStr(msg));
        return -2;
    }
    CSqlError e;
    std::unique_ptr<CSqlConnection> conn = OpenSQLiteConnection(path, true, e);
    if (conn && conn->Execute("PRAGMA encoding='UTF-8'") < 0) e = conn->LastError();
    if (!conn || e.Failed()) {
        ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
        DbFormat(err, "Could not open database Loc=%s (%s)", path, DbStr(msg));
        return -2;
    }
    return 0;
}

// Only managers whose connection text starts with "FILE:" (any case) can be backed up:
// "file:/data/app.db" gives the source "/data/app.db".
int CDbUtil::Backup(CDbMgr* mgr, CTxt& err) {
    if (!mgr) {
        err = "Cannot make a backup of database (Provider=0)";
        return -1;
    }
    const char* conn = mgr->GetConnTxt();
    if (strncasecmp(conn, "FILE:", 5) != 0) {
        err.Format("Cannot make a backup of database (Provider=%d)",
                   static_cast<int>(mgr->GetProvider()));
        return -1;
    }
    CTxt source = conn + 5;
    source.MakeFn();
    // The manager's connection is closed for the copy and reopened afterwards only if it was open,
    // so a closed manager stays closed.
    bool wasOpen = mgr->IsOpen() != 0;
    if (wasOpen) mgr->Close();

    (void)MakeDirPath("Backup", 0);  // a missing folder fails the copy below, which is reported
    CTxt name, ext;
    source.GetFileTxt(2, name);
    source.GetFileTxt(3, ext);
    struct tm now;
    CClock::NowLocal(now);
    CTxt target;
    // The copy is named with the local time, month 1-based and year in four digits, into "Backup"
    // relative to the working directory.
    target.Format("%s/%s_%04d%02d%02d_%02d%02d%02d.%s", "Backup", DbStr(name), now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, DbStr(ext));
    // The engine's online backup: a consistent copy even while another connection (another
    // manager on the same file) has it open with a write-ahead log.
    CSqlError e;
    int rc = BackupSQLiteFile(DbStr(source), DbStr(target), e);
    if (rc < 0) {
        DbTrace("DbMgrErr", kDbErrLevel, "Backup: %s", e.message.c_str());
        err.Format("Copy error %d (%s -> %s)", rc, DbStr(source), DbStr(target));
        return -2;
    }
    if (wasOpen) {
        CTxt openErr;
        // The reopen's own message is dropped. err carries the return code and the path.
        rc = mgr->OpenConnection(0, openErr, source, nullptr);
        if (rc < 0) {
            err.Format("Reopen error %d (%s)", rc, DbStr(source));
            return -3;
        }
    }
    return 0;
}

int CDbUtil::CleanUp() {
    // A setting below 1 turns the cleanup off.
    int days = IniReadInt("Database", "MaxDaysCleanUp", 30);
    if (days < 1) return 0;
    CTxt dir;
    dir.Format("%s/%s", GetAppDir(), "DbCache");
    CTxtArray files;
    if (files.LoadFromDirNoSort(dir, 0, 0, "*", 0, 0) <= 0) return 0;
    // Files last changed at or before this moment are deleted: 30 days puts it 2,592,000 s back.
    time_t cutoff = CClock::NowUnix() - static_cast<time_t>(days) * 86400;
    int deleted = 0;
    for (int i = 0; i < files.GetSize(); ++i) {
        const char* path = files.GetAtTxt(i);
        if (!path || !IsRegularFile(path)) continue;
        time_t t = FileModTime(path);
        // A file whose time cannot be read (negative) is kept.
        if (t < 0 || t > cutoff) continue;
        // Only deletions that return 0 are counted.
        if (DeleteFileForce(path, 0) == 0) ++deleted;
    }
    if (deleted > 0) DbTrace("DbMgr", kDbLogLevel, "CleanUp: %d DbCache Files", deleted);
    return deleted;
}
