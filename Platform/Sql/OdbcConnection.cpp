// ODBC sources (unixODBC driver manager) behind CSqlConnection.

#include <sql.h>
#include <sqlext.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "Platform/Sql/SqlConnection.h"

namespace {

// Limit, in seconds, for the SELECT 1 round trip of IsAlive; it applies even when no query
// time-out is set on the connection.
const int kAliveProbeSeconds = 5;

// Counts a call that returned warnings as a success, so a caller that needs the warning text has
// to read it separately.
bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The ODBC functions take non-const SQLCHAR pointers even for input text; the strings passed here
// are only used as input arguments, so the const is cast away.
SQLCHAR* Chars(const std::string& s) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

// Password values of a connection string, so driver texts that quote one verbatim (without
// its "PWD=") can be masked too.
std::vector<std::string> PasswordsOf(const std::string& conn) {
    // Collected in the order the keys appear; a duplicate password key adds its value again.
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < conn.size()) {
        size_t semi = conn.find(';', pos);
        std::string part =
            conn.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        size_t eq = part.find('=');
        if (eq != std::string::npos) {
            std::string key = part.substr(0, eq);
            // Blanks inside the key are removed so that "PWD =" and " PWD=" still match.
            key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
            std::string value = part.substr(eq + 1);
            // A braced value runs from after '{' to the next '}', ignoring the ';' split:
            // "PWD={ab;cd};UID=x" yields "ab;cd", and parsing resumes at "UID=x".
            if (!value.empty() && value[0] == '{') {  // braced value may hold ';'
                size_t close = conn.find('}', pos + eq + 1);
                value =
                    conn.substr(pos + eq + 2, close == std::string::npos ? std::string::npos
                                                                         : close - (pos + eq + 2));
                // The next part starts after the first ';' following the closing brace; without a
                // closing brace the whole rest of the string was taken and the loop ends.
                semi = close == std::string::npos ? std::string::npos : conn.find(';', close);
            }
            // Very short passwords would mask ordinary words; the key form still masks them.
            if ((strcasecmp(key.c_str(), "PWD") == 0 || strcasecmp(key.c_str(), "PASSWORD") == 0) &&
                value.size() >= 4)
                out.push_back(value);
        }
        // A string with no further ';' ends the scan after its last part, and a trailing ';' ends
        // it at the next pass because pos reaches the size.
        if (semi == std::string::npos) break;
        pos = semi + 1;
    }
    return out;
}

// Rescans from the start after each replacement. The secrets come from PasswordsOf and so hold at
// least four characters, which means each replacement by "***" shortens the text and the loop
// ends.
std::string MaskLiterals(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets)
        for (size_t p; (p = text.find(s)) != std::string::npos;) text.replace(p, s.size(), "***");
    return text;
}

// The diagnostic records of a handle: SQLSTATE and native code of the first, every message.
void ReadDiag(SQLSMALLINT type, SQLHANDLE h, const std::vector<std::string>& secrets,
              CSqlError& err, const char* fallback, const char* failState = "HY000") {
    std::string state, text;
    SQLINTEGER firstNative = 0;
    // At most 20 records are read; a call that is not Ok (normally SQL_NO_DATA after the last
    // record) ends the loop earlier.
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        // Five SQLSTATE characters and a terminating NUL; zero-filled so an empty state reads as
        // "".
        SQLCHAR st[6] = {0};
        SQLINTEGER native = 0;
        SQLCHAR msg[1024];
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRec(type, h, i, st, &native, msg, sizeof msg, &len);
        if (!Ok(rc)) break;
        // The first record that is no warning (class 01) says what failed.
        std::string thisState = reinterpret_cast<char*>(st);
        // With records 01000 then 42S02, the state starts as 01000 and is replaced once by 42S02
        // together with its native code. A later non-warning record does not replace it again, but
        // every message is still joined into the text.
        if (state.empty() || (state.compare(0, 2, "01") == 0 && thisState.compare(0, 2, "01"))) {
            state = thisState;
            firstNative = native;
        }
        if (!text.empty()) text += "\n";
        text += reinterpret_cast<char*>(msg);
    }
    // With no record at all the text is empty too, so the caller's fallback message is used.
    if (state.empty()) text = fallback;
    // A failed call that left only warnings: the state of the failure is the caller's guess.
    if (state.empty() || state.compare(0, 2, "01") == 0) state = failState;
    err.Set(state, static_cast<int>(firstNative), MaskLiterals(text, secrets));
}

class COdbcConnection;

// A statement handle with the connection's query time-out.
class COdbcStatement : public CSqlStatement {
  public:
    // Takes ownership of the statement handle, which the destructor frees.
    COdbcStatement(COdbcConnection* conn, SQLHSTMT h) : m_conn(conn), m_h(h) {}
    ~COdbcStatement() override {
        // The cursor is closed before the handle is freed, so a half-read result is discarded
        // first.
        SQLFreeStmt(m_h, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, m_h);
    }

    int PrepareText(const std::string& sql);
    int ExecDirect(const std::string& sql);

    int ParamCount() const override { return static_cast<int>(m_params.size()); }
    int Bind(int index, const CSqlValue& value) override;
    int Execute() override;
    int Fetch() override;
    // Only the cursor is closed: parameter bindings and the Param buffers stay, so Execute can run
    // again with the same values.
    void CloseCursor() override {
        SQLFreeStmt(m_h, SQL_CLOSE);
        m_row.clear();
    }
    int ColumnCount() const override { return static_cast<int>(m_columns.size()); }
    const CSqlColumnInfo& Column(int index) const override {
        // Out-of-range indexes get a shared, default-built column instead of an error.
        static const CSqlColumnInfo none;
        return index >= 0 && index < ColumnCount() ? m_columns[index] : none;
    }
    CSqlValue GetValue(int index) override {
        return index >= 0 && index < static_cast<int>(m_row.size()) ? m_row[index] : CSqlValue();
    }
    int64_t RowsAffected() const override { return m_changes; }
    const CSqlError& LastError() const override { return m_err; }

    // Catalog results: every row's values as text, read by position.
    int FetchAllAsText(std::vector<std::vector<std::string>>& rows, int columns);
    // Reads the statement's diagnostics into m_err, masking the connection's passwords, with
    // `what` as the text when the driver left no record; always -1 so callers can return it
    // directly.
    int Fail(const char* what);
    // Result of an execution or catalog call: row count and result columns.
    int AfterExecute(SQLRETURN rc);
    SQLHSTMT Handle() const { return m_h; }

  private:
    // Parameter storage that stays put between SQLBindParameter and SQLExecute.
    struct Param {
        // The value as last bound; Execute converts it into the matching buffer below on every
        // run.
        CSqlValue value;
        SQLBIGINT i = 0;
        double d = 0;
        std::string text;
        SQL_TIMESTAMP_STRUCT ts{};
        // Length or NULL indicator handed to the driver by address, like the buffers above.
        SQLLEN ind = 0;
        // Filled by PrepareText from SQLDescribeParam; only the NULL case in Execute uses it.
        SQLSMALLINT describedType = 0;  // what the driver said the parameter is; 0 unknown
    };

    int DescribeColumns();
    CSqlValue ReadColumn(int index, int sqlType);
    bool ReadChunks(int index, SQLSMALLINT cType, std::string& out, bool& isNull);

    // Dereferenced by Fail to get the secrets, so the connection has to outlive the statement.
    COdbcConnection* m_conn;
    SQLHSTMT m_h;
    // Sized only in PrepareText; Execute hands the driver addresses of its elements, so the vector
    // must not be resized between binding and execution.
    std::vector<Param> m_params;
    std::vector<CSqlColumnInfo> m_columns;
    std::vector<CSqlValue> m_row;
    // -1 until an execution reports a count; 0 after SQL_NO_DATA.
    int64_t m_changes = -1;
    CSqlError m_err;
};

class COdbcConnection : public CSqlConnection {
  public:
    // Takes ownership of both handles. When either SQLGetInfo call fails the field stays empty: an
    // empty escape turns off escaping in Pattern, and a missing DBMS name skips the SQLite branch
    // of PrimaryKeys.
    COdbcConnection(SQLHENV env, SQLHDBC dbc, std::vector<std::string> secrets)
        : m_env(env), m_dbc(dbc), m_secrets(std::move(secrets)) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT len = 0;
        if (Ok(SQLGetInfo(m_dbc, SQL_DBMS_NAME, name, sizeof name, &len)))
            m_dbms = reinterpret_cast<char*>(name);
        if (Ok(SQLGetInfo(m_dbc, SQL_SEARCH_PATTERN_ESCAPE, name, sizeof name, &len)))
            m_escape = reinterpret_cast<char*>(name);
    }
    ~COdbcConnection() override {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    ESqlEngine Engine() const override { return ESqlEngine::Odbc; }
    std::string DbmsName() const override { return m_dbms; }
    int64_t Execute(const std::string& sql) override;
    std::unique_ptr<CSqlStatement> Prepare(const std::string& sql) override;
    // Turning auto-commit off starts the transaction implicitly with the next statement; Commit
    // and Rollback then turn it back on.
    int Begin() override { return SetAutoCommit(false); }
    int Commit() override { return EndTransaction(SQL_COMMIT); }
    int Rollback() override { return EndTransaction(SQL_ROLLBACK); }
    int Tables(std::vector<CSqlTableInfo>& out) override;
    int Columns(const std::string& table, std::vector<CSqlColumnInfo>& out) override;
    int PrimaryKeys(const std::string& table, std::vector<std::string>& out) override;
    int ForeignKeys(const std::string& table, std::vector<CSqlForeignKey>& out) override;
    // A negative value is stored as 0, which means no limit. Statements already made keep the
    // limit they were given.
    void SetQueryTimeout(int seconds) override { m_timeout = seconds > 0 ? seconds : 0; }
    int QueryTimeout() const override { return m_timeout; }
    bool IsAlive() override;
    const CSqlError& LastError() const override { return m_err; }

    // Passed to ReadDiag by the statements so their error texts get the same masking.
    const std::vector<std::string>& Secrets() const { return m_secrets; }
    std::unique_ptr<COdbcStatement> NewStatement(int timeout);

  private:
    int SetAutoCommit(bool on);
    int EndTransaction(SQLSMALLINT how);
    std::string Pattern(const std::string& name) const;
    // Moves a failed statement's error to the connection; -1.
    int Take(const COdbcStatement& st) {
        m_err = st.LastError();
        return -1;
    }
    // Runs a catalog call's result through AfterExecute; -1 with the error taken over.
    int Catalog(COdbcStatement& st, SQLRETURN rc, const char* what) {
        // A failed catalog call is reported through the statement's own diagnostics, then copied
        // to the connection.
        if (!Ok(rc)) {
            st.Fail(what);
            return Take(st);
        }
        // The catalog call has already succeeded, so SQL_SUCCESS is passed on just to read the row
        // count and describe the result columns for FetchAllAsText.
        return st.AfterExecute(SQL_SUCCESS) < 0 ? Take(st) : 0;
    }

    SQLHENV m_env;
    SQLHDBC m_dbc;
    std::vector<std::string> m_secrets;
    // m_escape is the driver's search-pattern escape string, used by Pattern.
    std::string m_dbms, m_escape;
    int m_timeout = 0;
    // Set by SetAutoCommit; Commit and Rollback refuse to run while it is false.
    bool m_inTransaction = false;
    CSqlError m_err;
};

int COdbcStatement::Fail(const char* what) {
    // Every statement error, including driver message text, goes through the password masking.
    ReadDiag(SQL_HANDLE_STMT, m_h, m_conn->Secrets(), m_err, what);
    return -1;
}

int COdbcStatement::PrepareText(const std::string& sql) {
    // SQL_NTS tells the driver the text is NUL-terminated, so no length is passed.
    if (!Ok(SQLPrepare(m_h, Chars(sql), SQL_NTS))) return Fail("SQLPrepare failed");
    SQLSMALLINT n = 0;
    if (!Ok(SQLNumParams(m_h, &n))) return Fail("SQLNumParams failed");
    // Every parameter starts as a default CSqlValue, so an unbound parameter goes to the default
    // (NULL) branch of Execute.
    m_params.assign(n, Param());
    for (SQLSMALLINT i = 0; i < n; ++i) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // Not every driver can describe parameters; unknown stays 0.
        if (Ok(SQLDescribeParam(m_h, i + 1, &type, &size, &digits, &nullable)))
            m_params[i].describedType = type;
    }
    // Describes the result columns already after preparing, so ColumnCount works before the first
    // Execute.
    return DescribeColumns();
}

int COdbcStatement::ExecDirect(const std::string& sql) {
    // Leaves m_params as they are; this path is for text without parameters.
    m_err.Clear();
    m_row.clear();
    SQLRETURN rc = SQLExecDirect(m_h, Chars(sql), SQL_NTS);
    return AfterExecute(rc);
}

int COdbcStatement::DescribeColumns() {
    SQLSMALLINT n = 0;
    // A statement with no result set reports 0 columns, so m_columns becomes empty and Fetch
    // returns 0 at once.
    if (!Ok(SQLNumResultCols(m_h, &n))) return Fail("SQLNumResultCols failed");
    m_columns.assign(n, CSqlColumnInfo());
    for (SQLSMALLINT i = 0; i < n; ++i) {
        SQLCHAR name[512] = {0};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // Names longer than the 512-byte buffer are cut by the driver; a failure here aborts the
        // whole description, leaving the remaining columns default-built.
        if (!Ok(SQLDescribeCol(m_h, i + 1, name, sizeof name, &nameLen, &type, &size, &digits,
                               &nullable)))
            return Fail("SQLDescribeCol failed");
        CSqlColumnInfo& c = m_columns[i];
        c.name = reinterpret_cast<char*>(name);
        c.sqlType = type;
        c.size = static_cast<int64_t>(size);
        c.decimalDigits = digits;
        // SQL_NULLABLE_UNKNOWN also counts as nullable, since only SQL_NO_NULLS gives false.
        c.nullable = nullable != SQL_NO_NULLS;
        SQLCHAR typeName[128] = {0};
        SQLSMALLINT tlen = 0;
        if (Ok(SQLColAttribute(m_h, i + 1, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &tlen,
                               nullptr)))
            c.typeName = reinterpret_cast<char*>(typeName);
        // The type name and auto-increment flag are extras: when the driver cannot supply them the
        // call does not fail, and the fields keep their defaults.
        SQLLEN autoInc = 0;
        if (Ok(SQLColAttribute(m_h, i + 1, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr,
                               &autoInc)))
            c.autoIncrement = autoInc == SQL_TRUE;
    }
    return 0;
}

int COdbcStatement::Bind(int index, const CSqlValue& value) {
    m_err.Clear();
    // The error uses SQLSTATE 07009, the ODBC state for an invalid descriptor index.
    if (index < 1 || index > ParamCount()) {
        m_err.Set("07009", 0, "Parameter index " + std::to_string(index) + " out of range");
        return -1;
    }
    // Only the value is stored; the driver sees it in Execute, so a Bind failure can never come
    // from the driver.
    m_params[index - 1].value = value;
    return 0;
}

int COdbcStatement::Execute() {
    m_err.Clear();
    // Closing the previous cursor first lets the same statement run again while the rows of the
    // last run are still unread.
    CloseCursor();
    for (size_t i = 0; i < m_params.size(); ++i) {
        Param& p = m_params[i];
        SQLUSMALLINT n = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc;
        // The parameters are rebound on every run because a later Bind may change a parameter's
        // kind, and with it the C type and buffer.
        switch (p.value.Kind()) {
            case ESqlKind::Int:
                p.i = p.value.AsInt();
                p.ind = 0;
                rc = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                      &p.i, 0, &p.ind);
                break;
            case ESqlKind::Double:
                p.d = p.value.AsDouble();
                p.ind = 0;
                // The column size is 15, the number of decimal digits a double holds.
                rc = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                      &p.d, 0, &p.ind);
                break;
            case ESqlKind::Timestamp: {
                CSqlTimestamp t;
                p.value.AsTimestamp(t);
                // Fractional seconds are not carried over; the fraction field is 0.
                p.ts = SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(t.year),
                                            static_cast<SQLUSMALLINT>(t.month),
                                            static_cast<SQLUSMALLINT>(t.day),
                                            static_cast<SQLUSMALLINT>(t.hour),
                                            static_cast<SQLUSMALLINT>(t.minute),
                                            static_cast<SQLUSMALLINT>(t.second),
                                            0};
                // For fixed-size data the indicator holds the buffer size rather than
                // SQL_NULL_DATA.
                p.ind = sizeof p.ts;
                // 19 is the length of "YYYY-MM-DD hh:mm:ss", a timestamp without a fraction.
                rc = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                      SQL_TYPE_TIMESTAMP, 19, 0, &p.ts, sizeof p.ts, &p.ind);
                break;
            }
            case ESqlKind::Blob:
                // The bytes are copied into the Param's text buffer so they stay in place until
                // SQLExecute.
                p.text.assign(p.value.BlobBytes().begin(), p.value.BlobBytes().end());
                p.ind = static_cast<SQLLEN>(p.text.size());
                // An empty blob is declared with column size 1 instead of 0, while the indicator
                // still gives length 0.
                rc = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                      std::max<SQLULEN>(p.text.size(), 1), 0, p.text.data(), p.ind,
                                      &p.ind);
                break;
            case ESqlKind::Text: {
                p.text = p.value.AsText();
                p.ind = static_cast<SQLLEN>(p.text.size());
                // Text into a column of another type is converted by the driver or server, as
                // a literal in the statement would be.
                SQLSMALLINT type = p.text.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
                // Texts over 4000 characters are declared as long text. For example, 5000
                // characters give SQL_LONGVARCHAR with column size 5000, and an empty text gives
                // SQL_VARCHAR with size 1.
                rc = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_CHAR, type,
                                      std::max<SQLULEN>(p.text.size(), 1), 0, p.text.data(), p.ind,
                                      &p.ind);
                break;
            }
            default: {
                // NULL: typed like the parameter when the driver told, so servers with strict
                // typing accept it for any column.
                p.ind = SQL_NULL_DATA;
                SQLSMALLINT type = p.describedType ? p.describedType : SQL_VARCHAR;
                // No buffer is passed, since the indicator alone marks the value as NULL.
                rc = SQLBindParameter(m_h, n, SQL_PARAM_INPUT, SQL_C_CHAR, type, 1, 0, nullptr, 0,
                                      &p.ind);
                break;
            }
        }
        // Stops at the first parameter the driver refuses; the parameters before it stay bound.
        if (!Ok(rc)) return Fail("SQLBindParameter failed");
    }
    // Runs even when there are no parameters; AfterExecute then records the row count and result
    // columns.
    return AfterExecute(SQLExecute(m_h));
}

int COdbcStatement::AfterExecute(SQLRETURN rc) {
    // Reset first, so a failed execution leaves the count at -1 rather than the previous run's
    // value.
    m_changes = -1;
    if (rc == SQL_NO_DATA) {  // a searched UPDATE or DELETE that matched no row
        m_changes = 0;
        return 0;
    }
    if (!Ok(rc)) return Fail("SQLExecute failed");
    SQLLEN count = -1;
    // Drivers may report -1 themselves, for example for a SELECT; that value is kept as given.
    if (Ok(SQLRowCount(m_h, &count))) m_changes = count;
    // Re-described after each run, because the columns seen after Prepare can differ from those of
    // the actual result.
    return DescribeColumns();
}

bool COdbcStatement::ReadChunks(int index, SQLSMALLINT cType, std::string& out, bool& isNull) {
    // Clears the outputs, so a later SQL_NO_DATA (data already read) gives an empty, non-null
    // value.
    out.clear();
    isNull = false;
    char buf[4096];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc =
            SQLGetData(m_h, static_cast<SQLUSMALLINT>(index + 1), cType, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) return true;
        if (!Ok(rc)) return false;
        if (ind == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // A character chunk ends in a NUL that is not data.
        size_t room = cType == SQL_C_BINARY ? sizeof buf : sizeof buf - 1;
        // SQL_NO_TOTAL or a remaining length larger than the buffer means the buffer is full. For
        // example, 10000 characters come as 4095, 4095 and then 1810, and the last call returns
        // SQL_SUCCESS.
        size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > room)
                         ? room
                         : static_cast<size_t>(ind);
        out.append(buf, got);
        // A chunk that fits marks the end of the value.
        if (rc == SQL_SUCCESS) return true;
        // SQL_SUCCESS_WITH_INFO: truncated (01004), more to come.
        if (ind != SQL_NO_TOTAL && static_cast<size_t>(ind) <= room) return true;
    }
}

CSqlValue COdbcStatement::ReadColumn(int index, int sqlType) {
    // ODBC numbers columns from 1; the index passed in counts from 0.
    SQLUSMALLINT col = static_cast<SQLUSMALLINT>(index + 1);
    SQLLEN ind = 0;
    switch (sqlType) {
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_BIT: {
            SQLBIGINT v = 0;
            // When the driver cannot convert to a 64-bit integer, break falls through to the text
            // read below instead of failing.
            if (!Ok(SQLGetData(m_h, col, SQL_C_SBIGINT, &v, 0, &ind))) break;
            return ind == SQL_NULL_DATA ? CSqlValue() : CSqlValue::Int(v);
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double v = 0;
            if (!Ok(SQLGetData(m_h, col, SQL_C_DOUBLE, &v, 0, &ind))) break;
            return ind == SQL_NULL_DATA ? CSqlValue() : CSqlValue::Double(v);
        }
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME: {
            SQL_TIMESTAMP_STRUCT t{};
            if (!Ok(SQLGetData(m_h, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind))) break;
            if (ind == SQL_NULL_DATA) return CSqlValue();
            // Fractional seconds are dropped here too, matching what Execute binds.
            return CSqlValue::Time({t.year, t.month, t.day, t.hour, t.minute, t.second});
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: {
            std::string bytes;
            bool isNull = false;
            if (!ReadChunks(index, SQL_C_BINARY, bytes, isNull)) break;
            // Binary values are read in chunks like text, so their size is not limited by the
            // buffer.
            return isNull ? CSqlValue() : CSqlValue::Blob({bytes.begin(), bytes.end()});
        }
        default:
            break;
    }
    // Everything else, and a value the typed read could not convert, as text.
    std::string text;
    bool isNull = false;
    // Fail stores the error in m_err, which Fetch checks after reading the whole row; the column's
    // value becomes NULL.
    if (!ReadChunks(index, SQL_C_CHAR, text, isNull)) {
        Fail("SQLGetData failed");
        return CSqlValue();
    }
    return isNull ? CSqlValue() : CSqlValue::Text(std::move(text));
}

int COdbcStatement::Fetch() {
    m_row.clear();
    // A statement without a result set has no rows; SQLFetch would only fail on it.
    if (m_columns.empty()) return 0;
    SQLRETURN rc = SQLFetch(m_h);
    if (rc == SQL_NO_DATA) return 0;
    if (!Ok(rc)) return Fail("SQLFetch failed");
    // The whole row is read at once, in column order, which every driver allows.
    m_err.Clear();
    m_row.reserve(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_row.push_back(ReadColumn(static_cast<int>(i), m_columns[i].sqlType));
    // Even on -1 the row holds a value for every column, with a NULL where a read failed.
    return m_err.Failed() ? -1 : 1;
}

int COdbcStatement::FetchAllAsText(std::vector<std::vector<std::string>>& rows, int columns) {
    rows.clear();
    // A result with fewer columns than the caller reads yields no rows instead of reading past the
    // end.
    if (static_cast<int>(m_columns.size()) < columns) return 0;
    for (;;) {
        SQLRETURN rc = SQLFetch(m_h);
        if (rc == SQL_NO_DATA) break;
        if (!Ok(rc)) return Fail("SQLFetch failed");
        // Only the first `columns` values are read, as text, whatever their SQL types.
        std::vector<std::string> row(columns);
        for (int i = 0; i < columns; ++i) {
            bool isNull = false;
            // NULL becomes an empty string, since the flag is not kept.
            if (!ReadChunks(i, SQL_C_CHAR, row[i], isNull)) return Fail("SQLGetData failed");
        }
        rows.push_back(std::move(row));
    }
    // Returns the row count; the cursor stays open until the statement is destroyed.
    return static_cast<int>(rows.size());
}

std::unique_ptr<COdbcStatement> COdbcConnection::NewStatement(int timeout) {
    // Cleared first, so a later failure of the returned statement is reported only through Take.
    m_err.Clear();
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &h))) {
        ReadDiag(SQL_HANDLE_DBC, m_dbc, m_secrets, m_err, "Cannot allocate a statement");
        return nullptr;
    }
    // A failure to set the time-out is ignored; the statement then runs without the limit.
    if (timeout > 0)
        SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)), 0);
    // The statement keeps a raw pointer to this connection.
    return std::make_unique<COdbcStatement>(this, h);
}

int64_t COdbcConnection::Execute(const std::string& sql) {
    // Each call uses a fresh statement, freed at return, so nothing stays open between calls.
    std::unique_ptr<COdbcStatement> st = NewStatement(m_timeout);
    if (!st) return -1;
    if (st->ExecDirect(sql) < 0) return Take(*st);
    int64_t changes = st->RowsAffected();
    // An UPDATE that changed 3 rows returns 3. A SELECT returns 0 because it has result columns,
    // and a driver-reported -1 also becomes 0.
    return changes < 0 || st->ColumnCount() > 0 ? 0 : changes;
}

std::unique_ptr<CSqlStatement> COdbcConnection::Prepare(const std::string& sql) {
    std::unique_ptr<COdbcStatement> st = NewStatement(m_timeout);
    if (!st) return nullptr;
    // On failure the statement is destroyed at return, after its error has been copied into the
    // connection's.
    if (st->PrepareText(sql) < 0) {
        Take(*st);
        return nullptr;
    }
    return st;
}

int COdbcConnection::SetAutoCommit(bool on) {
    m_err.Clear();
    // ODBC passes integer attributes through the pointer parameter itself, hence the casts.
    SQLRETURN rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                         on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                     0);
    if (!Ok(rc)) {
        ReadDiag(SQL_HANDLE_DBC, m_dbc, m_secrets, m_err, "Cannot switch auto-commit");
        return -1;
    }
    // Updated only when the driver accepted the switch; a failed Begin leaves the state as it was.
    m_inTransaction = !on;
    return 0;
}

int COdbcConnection::EndTransaction(SQLSMALLINT how) {
    m_err.Clear();
    // SQLSTATE 25000 is the standard invalid-transaction-state class.
    if (!m_inTransaction) {
        m_err.Set("25000", 0, "No transaction is active");
        return -1;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, how);
    CSqlError endErr;
    // The error of SQLEndTran is kept separately because SetAutoCommit clears m_err.
    if (!Ok(rc)) ReadDiag(SQL_HANDLE_DBC, m_dbc, m_secrets, endErr, "SQLEndTran failed");
    // Auto-commit is restored even when ending the transaction failed, so the connection never
    // stays in manual mode; the SQLEndTran error takes precedence over the restore's result.
    int back = SetAutoCommit(true);
    if (endErr.Failed()) {
        m_err = endErr;
        return -1;
    }
    return back;
}

// A catalog name as a search pattern: '_' and '%' stand for themselves.
std::string COdbcConnection::Pattern(const std::string& name) const {
    // Without a known escape string the name is passed unchanged, so '_' and '%' in it act as
    // wildcards.
    if (m_escape.empty()) return name;
    std::string out;
    for (char c : name) {
        if (c == '_' || c == '%' || m_escape.find(c) == 0) out += m_escape;
        out += c;
    }
    return out;
}

int COdbcConnection::Tables(std::vector<CSqlTableInfo>& out) {
    out.clear();
    std::unique_ptr<COdbcStatement> st = NewStatement(m_timeout);
    if (!st) return -1;
    // Asks the driver for tables and views only, in every catalog and schema ("%").
    std::string types = "TABLE,VIEW";
    if (Catalog(*st,
                SQLTables(st->Handle(), nullptr, 0, nullptr, 0, Chars("%"), SQL_NTS, Chars(types),
                          SQL_NTS),
                "SQLTables failed") < 0)
        return -1;
    std::vector<std::vector<std::string>> rows;
    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE
    if (st->FetchAllAsText(rows, 4) < 0) return Take(*st);
    for (auto& r : rows) {
        // Names starting with sqlite_ (any case) are left out as system tables.
        if (strncasecmp(r[2].c_str(), "sqlite_", 7) == 0) continue;
        // Filtered again by type, in case the driver does not apply the type list.
        if (r[3] != "TABLE" && r[3] != "VIEW") continue;
        // Built from TABLE_NAME, TABLE_SCHEM and TABLE_TYPE, in that order.
        out.push_back({r[2], r[1], r[3]});
    }
    // Plain byte-order comparison, so upper-case names sort before lower-case ones.
    std::sort(out.begin(), out.end(),
              [](const CSqlTableInfo& a, const CSqlTableInfo& b) { return a.name < b.name; });
    return static_cast<int>(out.size());
}

int COdbcConnection::Columns(const std::string& table, std::vector<CSqlColumnInfo>& out) {
    out.clear();
    std::unique_ptr<COdbcStatement> st = NewStatement(m_timeout);
    if (!st) return -1;
    // SQLColumns takes the table name as a search pattern, so wildcard characters in it are
    // escaped.
    std::string pattern = Pattern(table);
    if (Catalog(*st,
                SQLColumns(st->Handle(), nullptr, 0, nullptr, 0, Chars(pattern), SQL_NTS,
                           Chars("%"), SQL_NTS),
                "SQLColumns failed") < 0)
        return -1;
    std::vector<std::vector<std::string>> rows;
    // 2 TABLE_SCHEM, 3 TABLE_NAME, 4 COLUMN_NAME, 5 DATA_TYPE, 6 TYPE_NAME, 7 COLUMN_SIZE,
    // 9 DECIMAL_DIGITS, 11 NULLABLE, 13 COLUMN_DEF, 17 ORDINAL_POSITION
    if (st->FetchAllAsText(rows, 17) < 0) return Take(*st);
    std::string schema;
    for (auto& r : rows) {
        // Row indexes here count from 0, one less than the ODBC column numbers listed above; a
        // pattern that still matched other names is filtered out by exact comparison.
        if (r[2] != table) continue;
        // The schema of the first matching row wins; the same table name in any other schema is
        // skipped.
        if (out.empty()) schema = r[1];
        if (r[1] != schema) continue;  // the same name in another schema
        CSqlColumnInfo c;
        c.name = r[3];
        // atoi and atoll give 0 for empty text, which is how NULL values arrive from
        // FetchAllAsText.
        c.sqlType = atoi(r[4].c_str());
        c.typeName = r[5];
        c.size = atoll(r[6].c_str());
        c.decimalDigits = atoi(r[8].c_str());
        c.nullable = atoi(r[10].c_str()) != SQL_NO_NULLS;
        std::string lowerType = r[5];
        std::transform(lowerType.begin(), lowerType.end(), lowerType.begin(), ::tolower);
        // Guessed from the column default and the type name, since the catalog result carries no
        // auto-increment flag.
        c.autoIncrement = r[12].find("nextval(") != std::string::npos ||
                          lowerType.find("serial") != std::string::npos ||
                          lowerType.find("identity") != std::string::npos;
        out.push_back(std::move(c));
    }
    // An empty result is reported with SQLSTATE 42S02, the ODBC state for a missing table.
    if (out.empty()) {
        m_err.Set("42S02", 0, "No such table: " + table);
        return -1;
    }
    return static_cast<int>(out.size());
}

int COdbcConnection::PrimaryKeys(const std::string& table, std::vector<std::string>& out) {
    out.clear();
    std::unique_ptr<COdbcStatement> st = NewStatement(m_timeout);
    if (!st) return -1;
    // Compares against the DBMS name the driver reported in the constructor.
    if (m_dbms == "SQLite") {
        // The SQLite driver numbers key columns in table order, not key order: ask the file.
        if (st->PrepareText("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk") < 0)
            return Take(*st);
        // The table name is bound as a parameter, so it needs no quoting.
        st->Bind(1, CSqlValue::Text(table));
        if (st->Execute() < 0) return Take(*st);
        int rc;
        while ((rc = st->Fetch()) == 1) out.push_back(st->GetValue(0).AsText());
        return rc < 0 ? Take(*st) : static_cast<int>(out.size());
    }
    if (Catalog(*st, SQLPrimaryKeys(st->Handle(), nullptr, 0, nullptr, 0, Chars(table), SQL_NTS),
                "SQLPrimaryKeys failed") < 0)
        return -1;
    std::vector<std::vector<std::string>> rows;
    // 2 TABLE_SCHEM, 3 TABLE_NAME, 4 COLUMN_NAME, 5 KEY_SEQ
    if (st->FetchAllAsText(rows, 5) < 0) return Take(*st);
    std::vector<std::pair<int, std::string>> keys;
    std::string schema;
    for (auto& r : rows) {
        // Like Columns, only the first schema seen is kept.
        if (keys.empty()) schema = r[1];
        if (r[1] != schema) continue;
        keys.emplace_back(atoi(r[4].c_str()), r[3]);
    }
    // Sorts by KEY_SEQ (and by name for equal numbers), so the names come out in key order even
    // when the driver returns them differently.
    std::sort(keys.begin(), keys.end());
    for (auto& k : keys) out.push_back(k.second);
    return static_cast<int>(out.size());
}

int COdbcConnection::ForeignKeys(const std::string& table, std::vector<CSqlForeignKey>& out) {
    out.clear();
    std::unique_ptr<COdbcStatement> st = NewStatement(m_timeout);
    if (!st) return -1;
    if (Catalog(*st,
                SQLForeignKeys(st->Handle(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                               nullptr, 0, Chars(table), SQL_NTS),
                "SQLForeignKeys failed") < 0)
        return -1;
    std::vector<std::vector<std::string>> rows;
    // 3 PKTABLE_NAME, 4 PKCOLUMN_NAME, 7 FKTABLE_NAME, 8 FKCOLUMN_NAME, 9 KEY_SEQ, 12 FK_NAME
    if (st->FetchAllAsText(rows, 12) < 0) return Take(*st);
    for (auto& r : rows) {
        // Index 8 is KEY_SEQ, the column's position within its key.
        int seq = atoi(r[8].c_str());
        // A key starts anew at sequence 1 or with another constraint name.
        if (out.empty() || seq <= 1 || out.back().name != r[11] || out.back().toTable != r[2]) {
            CSqlForeignKey fk;
            fk.name = r[11];
            fk.fromTable = r[6];
            fk.toTable = r[2];
            out.push_back(std::move(fk));
        }
        // Each pair is the referencing column followed by the referenced one.
        out.back().columns.emplace_back(r[7], r[3]);
    }
    return static_cast<int>(out.size());
}

bool COdbcConnection::IsAlive() {
    // Asking the driver whether the connection is dead costs no round trip; if the driver cannot
    // tell, the probe below decides.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (Ok(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
        dead == SQL_CD_TRUE)
        return false;
    // Uses its own short limit, so a slow server fails the check within a few seconds.
    std::unique_ptr<COdbcStatement> st = NewStatement(kAliveProbeSeconds);
    return st && st->ExecDirect("SELECT 1") == 0;
}

}  // namespace

std::unique_ptr<CSqlConnection> OpenOdbcConnection(const std::string& connectionString,
                                                   int timeoutSeconds, CSqlError& err) {
    err.Clear();
    // The passwords are taken before anything else so that every later error text can be masked.
    std::vector<std::string> secrets = PasswordsOf(connectionString);
    if (connectionString.empty()) {
        err.Set("08001", 0, "Missing database connection string!");
        return nullptr;
    }
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        err.Set("HY001", 0, "Cannot allocate an ODBC environment");
        return nullptr;
    }
    // The ODBC version has to be set on the environment before a connection handle is allocated
    // from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        ReadDiag(SQL_HANDLE_ENV, env, secrets, err, "Cannot allocate an ODBC connection");
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return nullptr;
    }
    // Failures to set these limits are ignored; the driver's defaults then apply.
    if (timeoutSeconds > 0) {
        auto t = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds));
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, t, 0);
        SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, t, 0);
    }
    SQLCHAR outText[1024];
    SQLSMALLINT outLen = 0;
    // The completed connection string the driver writes back is not used; SQL_DRIVER_NOPROMPT with
    // a null window handle means no dialog is ever shown.
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, Chars(connectionString), SQL_NTS, outText,
                                    sizeof outText, &outLen, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) {
        ReadDiag(SQL_HANDLE_DBC, dbc, secrets, err, "Connection failed", "08001");
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return nullptr;
    }
    // The connection takes over both handles and frees them in its destructor.
    return std::make_unique<COdbcConnection>(env, dbc, std::move(secrets));
}
