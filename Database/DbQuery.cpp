/*
 * Wraps one prepared statement on the manager's connection. The constructor takes the ODBC
 * connection and falls back to the file database. Prepare replaces any earlier statement, the Bind
 * calls fill its '?' parameters, Execute runs it, and Fetch steps through the rows that the column
 * readers then read. Every call after Prepare first checks for a statement: without one it returns
 * -1, 0 or empty text. Failure texts are built from the statement's last error, or the
 * connection's when there is no statement, followed by the SQL that Prepare kept.
 */
#include "Database/DbQuery.h"

#include "Core/DateTime/HLXDateTime.h"
#include "Database/DbMgr.h"
#include "Platform/Sql/SqlConnection.h"

CDbQuery::CDbQuery(CDbMgr& mgr) {
    m_conn = mgr.GetAdoConnection();
    if (!m_conn) m_conn = mgr.GetDaoConnection();
}

CDbQuery::~CDbQuery() = default;

std::string CDbQuery::DbmsName() const {
    return m_conn ? m_conn->DbmsName() : std::string();
}

void CDbQuery::Failed(const char* what, CTxt& err) const {
    // After a failed Prepare, m_stmt has been reset and is null, so that failure is described by
    // the connection's error.
    const CSqlError& e = m_stmt ? m_stmt->LastError() : m_conn->LastError();
    err.Format("%s: %s (%s)\r\nSQL=%s", what, e.message.c_str(), e.sqlState.c_str(), m_sql.c_str());
}

int CDbQuery::Prepare(const std::string& sql, CTxt& err) {
    // The old statement is dropped before any check, so a failed Prepare leaves nothing from an
    // earlier query for Execute to run again.
    m_stmt.reset();
    m_sql = sql;
    if (!m_conn) {
        err = "Database not opened";
        return -1;
    }
    m_stmt = m_conn->Prepare(sql);
    if (!m_stmt) {
        Failed("Prepare", err);
        return -1;
    }
    return 0;
}

int CDbQuery::Bind(int index, const CSqlValue& value) {
    return m_stmt ? m_stmt->Bind(index, value) : -1;
}

int CDbQuery::BindText(int index, const std::string& value) {
    return Bind(index, CSqlValue::Text(value));
}

int CDbQuery::BindInt(int index, long long value) {
    return Bind(index, CSqlValue::Int(value));
}

int CDbQuery::BindDateTime(int index, const CHLXDateTime& value) {
    CSqlTimestamp t;
    t.year = value.GetYear();
    t.month = value.Month;
    t.day = value.Day;
    t.hour = value.Hour;
    t.minute = value.Minute;
    t.second = value.Second;
    return Bind(index, CSqlValue::Time(t));
}

int CDbQuery::Execute(CTxt& err) {
    if (!m_stmt) {
        err = "No statement prepared";
        return -1;
    }
    if (m_stmt->Execute() < 0) {
        Failed("Execute", err);
        return -1;
    }
    return 0;
}

int CDbQuery::Fetch(CTxt& err) {
    if (!m_stmt) {
        err = "No statement prepared";
        return -1;
    }
    // The statement's 1 / 0 / -1 is passed through unchanged, and only a negative result fills
    // err.
    const int rc = m_stmt->Fetch();
    if (rc < 0) Failed("Fetch", err);
    return rc;
}

int CDbQuery::ColumnCount() const {
    return m_stmt ? m_stmt->ColumnCount() : 0;
}

bool CDbQuery::IsNull(int column) {
    // Without a statement every column counts as NULL, matching the 0 and empty results of the
    // readers below.
    return !m_stmt || m_stmt->GetValue(column).IsNull();
}

std::string CDbQuery::Text(int column) {
    return m_stmt ? m_stmt->GetValue(column).AsText() : std::string();
}

long long CDbQuery::Int(int column) {
    return m_stmt ? m_stmt->GetValue(column).AsInt() : 0;
}

double CDbQuery::Double(int column) {
    return m_stmt ? m_stmt->GetValue(column).AsDouble() : 0;
}

int CDbQuery::DateTime(int column, CHLXDateTime& out) {
    CSqlTimestamp t;
    // A value that is not a timestamp, or one whose year is before 1900, is treated as no date,
    // and out is left untouched.
    if (!m_stmt || !m_stmt->GetValue(column).AsTimestamp(t) || t.year < 1900) return -1;
    // Date and time are packed as decimal digits: year * 10000 + month * 100 + day gives YYYYMMDD,
    // and 14:05:09 gives 140509.
    out.SetDT(static_cast<unsigned>(t.year * 10000 + t.month * 100 + t.day),
              static_cast<unsigned>(t.hour * 10000 + t.minute * 100 + t.second));
    // SetDT has already written out, so out is changed even when IsValid refuses the packed value
    // (month 13, for example) and -1 comes back.
    return out.IsValid() ? 0 : -1;
}

std::string DbQuoteName(const std::string& name) {
    return CSqlConnection::QuoteIdentifier(name);
}
