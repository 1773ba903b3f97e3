// CTrackerModel: opening the event databases of a document and creating their "Events" tables.

#include <cstring>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Database/DbMgr.h"
#include "Tracker/HistoryOutput.h"
#include "Tracker/IntervalEditApply.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/RejectedEvents.h"
#include "Tracker/TeamReport.h"
#include "Tracker/TeamTotalsSchema.h"
#include "Tracker/TrackerModel.h"

namespace {

const char kEventTable[] = "Events";
constexpr int kNameWidth = 255;  // width of the Category and ItemName columns

// The local database (an SQLite file reads these declarations as they stand).
const char kLocalCreate[] =
    "CREATE TABLE %s (User\t\tCHAR(40),\r\nCategory\tCHAR(%d),\r\nItemName\tCHAR(%d),\r\n"
    "Start\t\tDATE,\r\nEnd\t\t\tDATE,\r\nDuration_Min\tCHAR(10),\r\nDuration_Sec\tINTEGER,\r\n"
    "Level\t\tSMALLINT,\r\nType\t\tCHAR(24),\r\nRate\t\tSINGLE,\r\nItemPath\tCHAR(255));";

// An SQL Server source.
const char kSqlServerCreate[] =
    "CREATE TABLE [dbo].[%s] (EvtUser\t\t[nvarchar] (40) COLLATE SQL_Latin1_General_CP1_CI_AS "
    "NULL ,EvtCategory\t[nvarchar] (%d) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,EvtItemName\t"
    "[nvarchar] (%d) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,EvtStart\t\t[datetime],EvtEnd\t\t"
    "\t[datetime],EvtDuration_Min\t[nvarchar] (10) COLLATE SQL_Latin1_General_CP1_CI_AS NULL ,"
    "EvtDuration_Sec\t[int],EvtLevel\t\t[int],EvtType\t\t[nvarchar] (24) COLLATE "
    "SQL_Latin1_General_CP1_CI_AS NULL ,EvtRate\t\t[money],EvtItemPath \t[nvarchar] (255) COLLATE "
    "SQL_Latin1_General_CP1_CI_AS NULL)";

// Every other source: the same eleven columns in standard types.
const char kPortableCreate[] =
    "CREATE TABLE %s (EvtUser varchar(40), EvtCategory varchar(%d), EvtItemName varchar(%d), "
    "EvtStart timestamp, EvtEnd timestamp, EvtDuration_Min varchar(10), EvtDuration_Sec integer, "
    "EvtLevel integer, EvtType varchar(24), EvtRate numeric(19,4), EvtItemPath varchar(255))";

// A PostgreSQL server on this machine; the password stays a setting.
const char kDefaultDbConn[] =
    "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=KRN;Uid=dbo;Pwd=;";

void DeleteDb(CDbMgr*& db) {
    if (!db) return;
    db->Close();
    delete db;
    db = nullptr;
}

// Creates the event table when the database has none, then reopens the connection so that
// the manager knows the new table. A failing CREATE leaves the database open without it
// (each event then reports the missing table); a failing reopen is returned. A server's table
// also gets what reports need (indexes, day totals), new or not.
int EnsureEventTable(CDbMgr* db, const char* createFormat, unsigned options, const char* path,
                     const char* conn, CTxt& error, bool indexes) {
    if (db->FindTable(kEventTable)) {
        if (!indexes || EnsureEventTableExtras(*db, false) == 0) return 0;
    } else {
        CTxt sql, err;
        sql.Format(createFormat, kEventTable, kNameWidth, kNameWidth);
        if (db->ExecuteSQL(sql, err) < 0) {
            LOGTRACE("KRNMgr", 1, "Cannot create table %s: %s", kEventTable,
                     static_cast<const char*>(err));
            return 0;
        }
        if (indexes) EnsureEventTableExtras(*db, true);
    }
    db->Close();
    return db->OpenConnection(options, error, path, conn) < 0 ? -1 : 0;
}

}  // namespace

int CTrackerModel::GetEventDbPath(CTxt& out) const {
    if (filePath.IsEmpty()) {
        out = "Default.sqlite";
    } else {
        filePath.GetFileTxt(6, out);
        out += ".sqlite";
    }
    return out.GetLength();
}

int CTrackerModel::OpenEventDatabases(CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The history's writer lock is taken with the document's outputs, off the click's path;
    // a refusal is reported when a line is to be written.
    m_outputs.History()->TakeWriterLock();

    // The local database belongs to its document: another document gets its own.
    CTxt path;
    GetEventDbPath(path);
    path.MakeFn();
    if (accessDb) {
        const char* desc = accessDb->GetDaoDescription();
        if (!desc || strncmp(desc, "File:", 5) != 0 || strcmp(desc + 5, path) != 0)
            DeleteDb(accessDb);
    }
    if ((flags & TRK_EVENTS_MDB) && !accessDb) {
        // Commits are not synced one by one (an event is recorded without waiting for the
        // disk); rows a power loss undid come back from the history's end below.
        const unsigned options =
            CDbMgr::OptVerbose | CDbMgr::OptCreateMdb | CDbMgr::OptNoCommitSync;
        accessDb = new CDbMgr;
        if (accessDb->OpenConnection(options, error, path, nullptr) < 0 ||
            EnsureEventTable(accessDb, kLocalCreate, options, path, nullptr, error, false) < 0) {
            DeleteDb(accessDb);
            return -2;
        }
        // An interval edit a crash cut short is finished first (the ODBC table still needs
        // the side file when that output is on).
        CTxt history, catchUpError;
        GetHistoryPath(history);
        if (CatchUpEditedEventTable(accessDb, history, (flags & TRK_EVENTS_ODBC) != 0,
                                    catchUpError) < 0)
            LOGTRACE("KRNMgr", 1, "Event table catch-up: %s",
                     static_cast<const char*>(catchUpError));
        // Rows kept in memory for the table are in the history after its newest row, so they
        // are in after this, unless the history still waits for lines of its own.
        if (m_outputs.Get(EEventOutput::LocalTable)->CatchUp(catchUpError) < 0)
            LOGTRACE("KRNMgr", 1, "Event table catch-up: %s",
                     static_cast<const char*>(catchUpError));
    }

    // One ODBC source for every document of the run.
    if ((flags & TRK_EVENTS_ODBC) && !odbcDb) {
        CTxt conn;
        IniReadTxt("KRNMgr", "DBConn", kDefaultDbConn, conn);
        IniWriteTxt("KRNMgr", "DBConn", conn);
        if (conn.IsEmpty()) {
            error.Format("Missing SQL Database Connection string [%s] DBConn", "KRNMgr");
            return -3;
        }
        unsigned options = 0;
        if (IniReadYesNo("Database", "Verbose", 0)) options |= CDbMgr::OptVerbose;
        CTxt cache;
        if (IniReadTxt("SYS", "DBMakeStructCache", "", cache) > 0)
            options |= CDbMgr::OptMakeStructCache;
        if (IniReadTxt("SYS", "DBLoadStructCache", "", cache) > 0)
            options |= CDbMgr::OptLoadStructCache;
        odbcDb = new CDbMgr;
        CTxt err;
        int rc = odbcDb->OpenConnection(options, err, nullptr, conn);
        if (rc >= 0) {
            const char* create = odbcDb->GetProvider() == ProviderKind::SQLServer ? kSqlServerCreate
                                                                                  : kPortableCreate;
            rc = EnsureEventTable(odbcDb, create, options, nullptr, conn, err, true);
        }
        if (rc >= 0) {
            COdbcOutputSettings settings;
            settings.catchUpDays = IniReadInt("KRNMgr", "OdbcCatchUpDays", settings.catchUpDays);
            settings.queryTimeout = IniReadInt("KRNMgr", "OdbcTimeout", settings.queryTimeout);
            settings.retryMax = IniReadInt("KRNMgr", "OdbcRetryMax", settings.retryMax);
            settings.closeWait = IniReadInt("KRNMgr", "OdbcCloseWait", settings.closeWait);
            COdbcTableOutput* output = m_outputs.OdbcTable();
            output->Configure(settings);
            // Events recorded while the source was away come from the history.
            CTxt catchUpError;
            if (output->CatchUp(catchUpError) < 0)
                LOGTRACE("KRNMgr", 1, "Event table catch-up: %s",
                         static_cast<const char*>(catchUpError));
            // From now on the rows go through a worker of their own, so a server that hangs
            // or goes away never holds up a click.
            output->Start(static_cast<const char*>(conn));
        }
        if (rc < 0) {
            // The document opens without the ODBC output.
            GetUiHost().MessageBox(err, GetProgramTitle(), MB_OK | MB_ICONERROR);
            DeleteDb(odbcDb);
        }
    }
    TellRejectedEvents();
    return 0;
}

void CTrackerModel::CloseEventDatabases() {
    std::unique_ptr<COdbcOutputWorker> worker;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        worker = m_outputs.OdbcTable()->TakeWorker();
    }
    // The worker writes what it holds (waiting at most OdbcCloseWait seconds) while the lock
    // is free: it never takes it, and the user interface only tries it.
    worker.reset();
    std::lock_guard<std::recursive_mutex> guard(lock);
    DeleteDb(accessDb);
    DeleteDb(odbcDb);
}

int OpenTeamReportDatabase(CDbMgr& db, const std::string& document, CTxt& err) {
    // Nothing here may wait for a user: errors go to the caller.
    db.SetOptions(db.GetOptions() & ~static_cast<unsigned>(CDbMgr::OptErrBox));
    if (IniReadYesNo("KRNMgr", "EventsSS", 0)) {
        CTxt conn;
        IniReadTxt("KRNMgr", "DBConn", kDefaultDbConn, conn);
        if (conn.IsEmpty()) {
            err.Format("Missing SQL Database Connection string [%s] DBConn", "KRNMgr");
            return -1;
        }
        return db.OpenConnection(0, err, nullptr, conn) < 0 ? -1 : 0;
    }
    std::string path = document;
    const size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    path += ".sqlite";
    return db.OpenConnection(0, err, path.c_str(), nullptr) < 0 ? -1 : 0;
}
