// CDbMgr: action statements, queries into recordsets, deleting rows.

#include <strings.h>

#include "Database/DbConnection.h"
#include "Database/DbCursor.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbUtil.h"
#include "Platform/Sql/SqlConnection.h"

namespace {

// Login time-out in seconds for the separate connection that SQLExecute opens.
constexpr int kLoginTimeout = 15;

}  // namespace

// Runs an action statement through ADO when it is attached, otherwise through DAO. INSERT
// statements (matched case-insensitively, with a trailing space) skip AdaptSQL, so quotes and '*'
// in their values stay as written.
int CDbMgr::ExecuteSQL(const char* sql, CTxt& err) {
    err = "";
    CTxt stmt = sql ? sql : "";
    if (strncasecmp(stmt, "INSERT ", 7) != 0) AdaptSQL(stmt);
    DbTrace("DbMgr", kDbLogLevel, "ExecuteSQL: %s", DbStr(stmt));
    if (m_pAdo) return SQLExecute(stmt, err);
    if (m_pDao) return DaoExecute(stmt, err);
    err = "ExecuteSQL: Database not initialized";
    return -1;
}

int CDbMgr::SQLExecute(const char* sql, CTxt& err) {
    if (!m_pAdo) {
        err = "ADO Database not attached";
        return -1;
    }
    // A connection of its own, so an action statement does not depend on the state of the
    // manager's connection (an open cursor, a connection that was lost meanwhile).
    CSqlError e;
    // A failure to connect and a failure to execute both end in the same error report below.
    std::unique_ptr<CSqlConnection> conn = OpenOdbcConnection(m_pAdo->m_ConnStr, kLoginTimeout, e);
    if (conn) {
        conn->SetQueryTimeout(m_Timeout);
        DbTrace("DbMgr", kDbLogLevel, "SQLExecute: State=%s Timeout=%d, (%s)", "adStateOpen",
                m_Timeout, sql);
        if (conn->Execute(sql) >= 0) return 0;
        e = conn->LastError();
    }
    CDbAdoError a = CDbAdoError::FromSql(e);
    CTxt sys;
    a.SysMessage(sys);
    DbFormat(err, "ExecuteSQL: SQL=%s, Error=%08lX\r\n%s\r\nConnect=%s\r\nMessage=%s Source=%s",
             sql, a.code, DbStr(a.description), m_pAdo->m_ConnStr.c_str(), DbStr(sys),
             DbStr(a.source));
    DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
    if (m_Opt & OptErrBox) DbErrorBox(err);
    return -1;
}

// Uses the shared DAO connection. Returns -1 when there is none, and -2 with the engine's message
// and the SQL in err when execution fails; neither case writes a log entry or shows a box.
int CDbMgr::DaoExecute(const char* sql, CTxt& err) {
    std::shared_ptr<CSqlConnection> conn = GetDaoConnection();
    if (!conn) {
        err = "Database not opened";
        return -1;
    }
    if (conn->Execute(sql) >= 0) return 0;
    CTxt msg;
    CDbUtil::ReportDaoError(CDbDaoError::FromSql(conn->LastError()), 0x2, msg);
    DbFormat(err, "ExecuteSQL Error: %s\r\nSQL=%s", DbStr(msg), sql);
    return -2;
}

// Acts for SQL Server and Oracle only. Double quotes become single ones, and a '*' inside a
// literal becomes the '%' wildcard, so Name LIKE "Sm*" turns into Name LIKE 'Sm%'. Both quote
// kinds toggle the same flag, and a '*' outside quotes, as in Select *, stays.
void CDbMgr::AdaptSQL(CTxt& sql) const {
    if (m_Provider != ProviderKind::SQLServer && m_Provider != ProviderKind::Oracle) return;
    bool inLiteral = false;
    for (int i = 0; i < sql.GetLength(); ++i) {
        char c = sql[i];
        if (c == '"' || c == '\'') {
            inLiteral = !inLiteral;
            if (c == '"') sql[i] = '\'';
        } else if (c == '*' && inLiteral) {
            sql[i] = '%';
        }
    }
}

int CDbMgr::AttachRecordSet(CDbRecordSet& rs) {
    rs.Attach(this);
    return 0;
}

// Without a table, cond is the whole statement. Otherwise table Orders, cond Id=5 and order Date
// give "Select * From Orders where Id=5 ORDER BY Date". m_TableHint follows the table name only
// with DBRS_HINT. Returns the record count or -1.
int CDbMgr::OpenQuery(CDbRecordSet& rs, const char* table, CTxt& err, const char* cond,
                      const char* order, int options) {
    AttachRecordSet(rs);
    CTxt sql;
    bool hint = m_TableHint.IsFilled() && (options & DBRS_HINT);
    if (!table || !*table)
        sql = cond ? cond : "";
    else if (!cond || !*cond)
        sql.Format("Select * From %s%s", table, hint ? DbStr(m_TableHint) : "");
    else if (hint)
        sql.Format("Select * From %s%s where %s", table, DbStr(m_TableHint), cond);
    else
        sql.Format("Select * From %s where %s", table, cond);
    if (order && *order) {
        sql += " ORDER BY ";
        sql += order;
    }
    AdaptSQL(sql);
    if (rs.IsOpen()) rs.Close();
    if (rs.RunSQL(sql, options, err) < 0) return -1;
    return rs.GetRecordCount();
}

int CDbMgr::DeleteRS(const char* table, CTxt& err, const char* cond, int all) {
    if (!table || !*table) {
        err = "DeleteRS: Table is missing";
        return -1;
    }
    // An empty condition is refused unless all is set, so a missing condition cannot delete the
    // whole table.
    if ((!cond || !*cond) && !all) {
        err = "DeleteRS: Condition is missing";
        return -2;
    }
    CTxt sql;
    if (all)
        sql.Format("Select * From %s", table);
    else
        sql.Format("Select * From %s where %s", table, cond);
    AdaptSQL(sql);
    CDbRecordSet rs;
    // The full statement is passed as cond with no table, so OpenQuery runs it as written.
    if (OpenQuery(rs, nullptr, err, sql, "", DBRS_COUNT) < 0) return -1;
    int n = rs.GetRecordCount();
    DbTrace("DbMgr", kDbLogLevel, "DeleteRS: %d Records, SQL=%s", n, DbStr(sql));
    if (n > 0) {
        if (rs.MoveFirst(err) < 0) return -3;
        // Deletes exactly the counted rows, moving to the next row after each one. Returns the
        // count, or -3, -4 or -5 when moving first, deleting or moving next fails.
        for (int i = 0; i < n; ++i) {
            if (rs.Delete(err) < 0) return -4;
            if (rs.MoveNext(err) < 0) return -5;
        }
    }
    rs.Close();
    return n;
}
