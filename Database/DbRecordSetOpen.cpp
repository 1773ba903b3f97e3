// CDbRecordSet: opening with the retry policy, closing.

#include <strings.h>

#include <cstring>

#include "Database/DbConnection.h"
#include "Database/DbCursor.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbUtil.h"

namespace {

// One first try plus up to three retries.
constexpr int kMaxAttempts = 4;

bool ContainsNoCase(const char* text, const char* sub) {
    return text && strcasestr(text, sub) != nullptr;
}

}  // namespace

CDbRecordSet::CDbRecordSet() = default;

CDbRecordSet::~CDbRecordSet() {
    // Closing cancels any pending ODBC add or edit before the recordset goes away.
    Close();
}

void CDbRecordSet::Attach(CDbMgr* mgr) {
    Close();
    // The resolved table is forgotten only when the manager changes.
    if (mgr != m_pMgr) m_pTable = nullptr;
    m_pMgr = mgr;
    m_pPart.reset();
    if (!mgr) return;
    // ODBC is preferred. A manager with neither connection leaves no part, and every operation
    // then returns its "Error" result.
    if (mgr->HasAdo())
        m_pPart = std::make_unique<CDbCursor>(true);
    else if (mgr->HasDao())
        m_pPart = std::make_unique<CDbCursor>(false);
}

int CDbRecordSet::Close() {
    CTxt err;
    return Close(err);
}

int CDbRecordSet::Close(CTxt& err) {
    (void)err;
    if (m_bOpen && m_pPart) {
        // Only the ODBC cursor gets an explicit cancel of a pending add or edit before closing.
        if (m_pPart->IsAdo() && (m_nEditMode == EditExisting || m_nEditMode == EditAdd))
            m_pPart->CancelUpdate();
        m_pPart->Close();
    }
    m_bOpen = 0;
    // The count becomes 0, not -1. The position and the resolved table are kept.
    m_nRecords = 0;
    m_nEditMode = EditNone;
    m_bIndexUsed = 0;
    return 0;
}

void CDbRecordSet::ResetMarks() {
    // One cleared mark per field, or none without a platform part.
    m_Changed.assign(m_pPart ? static_cast<size_t>(m_pPart->FieldCount()) : 0, 0);
}

int CDbRecordSet::CountRows(CTxt& err, const char* what) {
    CSqlError e;
    int n = m_pPart->CountAll(e);
    if (n < 0) return OpFailure(what, e, err, false);
    m_nRecords = n;
    // After counting, the cursor is placed on the first row when there is one, so reads start at
    // position 0.
    if (n > 0 && m_pPart->MoveFirst(e) < 0) return OpFailure(what, e, err, true);
    m_nPos = 0;
    return 0;
}

int CDbRecordSet::OpenOdbc(const char* sql, int options, int timeout, bool classify,
                           const char* what, CTxt& err) {
    if (!m_pMgr || !m_pMgr->HasAdo() || !m_pPart) {
        err = "ADO Database not attached";
        return -1;
    }
    // Any earlier query on this recordset is closed before the new one is opened.
    Close();
    CSqlError e;
    if (m_pPart->Open(m_pMgr->GetAdoConnection(), sql, (options & DBRS_TABLE) != 0, timeout, e) <
        0) {
        CDbAdoError a = CDbAdoError::FromSql(e);
        CTxt sys;
        a.SysMessage(sys);
        DbFormat(err, "%s: SQL=%s, Error=%08lX\r\n%s\r\nConnect=%s\r\nMessage=%s Source=%s", what,
                 sql, a.code, DbStr(a.description), m_pMgr->GetConnTxt(), DbStr(sys),
                 DbStr(a.source));
        DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
        // Only OpenTable classifies failures, into the codes that RunSQL retries. Classified
        // failures skip the message box. SQLCmdWait passes false, so any failure there gives -1.
        if (classify) {
            const char* d = a.description;
            if (a.cls == ESqlErrorClass::Deadlock || ContainsNoCase(d, "was deadlocked"))
                return DBRS_DEADLOCK;
            if (a.cls == ESqlErrorClass::Timeout || ContainsNoCase(d, "Timeout expired"))
                return DBRS_TIMEOUT;
            if (a.cls == ESqlErrorClass::ConnectionLost ||
                ContainsNoCase(d, "[DBNETLIB]Connection"))
                return DBRS_CONNECTION_GONE;
        }
        if (m_pMgr->GetOptions() & CDbMgr::OptErrBox) DbErrorBox(err);
        return -1;
    }
    m_pPart->SetReadOnly((options & DBRS_READONLY) != 0);
    m_bOpen = 1;
    m_nFields = m_pPart->FieldCount();
    // Placeholder count for an uncounted result; RunSQL sets it to 0 when the cursor is already at
    // the end.
    m_nRecords = 1;
    m_nPos = 0;
    ResetMarks();
    if ((options & DBRS_COUNT) && CountRows(err, what) < 0) return -1;
    // With DBRS_TABLE the result is the field count, otherwise the row count (1 when uncounted).
    return (options & DBRS_TABLE) ? m_nFields : m_nRecords;
}

int CDbRecordSet::OpenTable(const char* sql, int options, CTxt& err) {
    return OpenOdbc(sql, options, m_pMgr ? m_pMgr->GetCommandTimeout() : 0, true, "OpenTable", err);
}

int CDbRecordSet::SQLCmdWait(const char* sql, int options, CTxt& err) {
    DbTrace("DbMgr", kDbLogLevel, "SQLCmdWait: Open, SQL=%s", sql);
    int rc = OpenOdbc(sql, options, m_pMgr ? m_pMgr->GetTimeout() : 0, false, "OpenTable", err);
    DbTrace("DbMgr", kDbLogLevel, "SQLCmdWait: Open Done");
    return rc;
}

int CDbRecordSet::OpenDao(const char* sql, int options, CTxt& err) {
    if (!m_pMgr || !m_pMgr->HasDao() || !m_pPart) {
        err = "DAO Database not attached";
        return -1;
    }
    Close();
    // Opening "as a table" takes a bare table name.
    bool asTable = (options & DBRS_STATIC) && !strpbrk(sql, " \t\r\n");
    CSqlError e;
    if (m_pPart->Open(m_pMgr->GetDaoConnection(), sql, asTable, 0, e) < 0) {
        // The result is what ReportDaoError returns, and the message is left in err.
        return CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, err);
    }
    m_pPart->SetReadOnly((options & DBRS_READONLY) != 0);  // a snapshot
    m_bOpen = 1;
    m_nFields = m_pPart->FieldCount();
    m_nPos = 0;
    m_nRecords = 0;
    ResetMarks();
    // A failed count returns -3 here, not OpFailure's own code.
    if ((options & DBRS_COUNT) && CountRows(err, "RunSQL") < 0) return -3;
    return m_nRecords;
}

int CDbRecordSet::RunSQL(const char* sql, int options, CTxt& err) {
    if (!sql) sql = "";
    int rc;
    if (m_pPart && m_pPart->IsAdo()) {
        rc = -1;
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
            // A retry after a timeout uses SQLCmdWait, with the manager's general timeout and no
            // classification. A second failure there gives -1 and ends the loop. A deadlock is
            // retried through OpenTable again.
            rc = (attempt > 0 && rc == DBRS_TIMEOUT) ? SQLCmdWait(sql, options, err)
                                                     : OpenTable(sql, options, err);
            if (rc == DBRS_CONNECTION_GONE) {
                DbTrace("DbMgrErr", kDbErrLevel,
                        "RunSQL: Connection gone - retry%d (SQL=%s, Err=%s)", attempt, sql,
                        DbStr(err));
                CTxt refreshErr;
                // The refresh result is only traced. The next attempt is made whether or not the
                // refresh worked.
                int r = m_pMgr->RefreshConnection(refreshErr);
                DbTrace("DbMgr", kDbLogLevel, "RunSQL: RefreshConnection=%d (%s) (%s)", r,
                        DbStr(refreshErr), m_pMgr->GetConnTxt());
                continue;
            }
            if (rc == DBRS_TIMEOUT || rc == DBRS_DEADLOCK) {
                DbTrace("DbMgr", kDbLogLevel, "RunSQL: Timeout - retry%d (SQL=%s, Err=%s)", attempt,
                        sql, DbStr(err));
                continue;
            }
            // Success and unclassified failures leave the loop. After four retryable failures rc
            // keeps the last negative code.
            break;
        }
    } else {
        rc = OpenDao(sql, options, err);
    }
    if (rc >= 0) {
        m_bOpen = 1;
        m_nPos = 0;
        // A result at its end counts as empty whatever the count option said.
        if (m_pPart->IsEOF()) m_nRecords = 0;
    } else {
        CTxt msg = err;
        // Failures get the SQL text appended to the message.
        DbFormat(err, "%s\r\nSQL: %s", DbStr(msg), sql);
    }
    return rc;
}

int CDbRecordSet::OpenTableForAdd(CDbMgr* mgr, const char* table, int options, CTxt& err) {
    if (!mgr) {
        err.Format("OpenTableForAdd: RS is unattached (%s)", table ? table : "");
        return -1;
    }
    // Gives the recordset a fresh platform part for this manager before the table is looked up.
    mgr->AttachRecordSet(*this);
    CDbTable* t = mgr->FindTable(table);
    if (!t) {
        err.Format("Unknown Table %s", table ? table : "");
        return -1;
    }
    m_pTable = t;
    CTxt sql;
    // SQL Server reads at most one row.
    if (mgr->GetProvider() == ProviderKind::SQLServer)
        sql.Format("Select TOP 1 * from %s", table);
    else if (mgr->GetProvider() == ProviderKind::File)
        sql.Format("Select * from %s", table);  // rows are only fetched when asked for
    else
        // Server drivers read a whole result by default: a recordset that only adds rows must not
        // pull the table (a history of a million events) over the network for every new row.
        sql.Format("Select * from %s where 1=0", table);
    return mgr->OpenQuery(*this, nullptr, err, sql, "", options);
}

int CDbRecordSet::IsEOF() const {
    return m_pPart && m_pPart->IsEOF() ? 1 : 0;
}

int CDbRecordSet::IsLast() const {
    // Worked example: an uncounted ODBC result (1 row) at position 0 is last. An uncounted file
    // database result (0 rows) is last at every position from -1 on.
    return m_nPos >= m_nRecords - 1 ? 1 : 0;
}

int CDbRecordSet::GetIndexedPosition(int i) const {
    if (i < 0 || i >= m_Index.GetSize()) return -1;
    // The entries are row numbers stored in the pointer slots.
    return static_cast<int>(reinterpret_cast<intptr_t>(m_Index[i]));
}
