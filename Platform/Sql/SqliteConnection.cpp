// SQLite files behind CSqlConnection.

#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>

#include "Platform/Sql/SqlConnection.h"
#include "Platform/Sql/SqlDeclaredType.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection waits on a locked file before a call fails with SQLITE_BUSY; it also
// bounds the retry loop of BackupSQLiteFile.
const int kBusyTimeoutMs = 5000;
// Released statements kept per connection for their text to be prepared again.
const size_t kIdleStatements = 16;

bool StartsWithNoCase(const char* text, const char* prefix) {
    // Only the prefix's length is compared, so "no such table: t" matches "no such table".
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// SQLSTATE for an SQLite result code, so callers classify every engine alike.
std::string StateOf(int extended, const char* msg) {
    // The low byte is the primary result code; the full extended code is still needed to tell
    // SQLITE_BUSY_SNAPSHOT apart. The states feed ClassifySqlState and RefusesData: BUSY becomes
    // HYT00 (Timeout), LOCKED becomes 40001 (Deadlock), and CONSTRAINT becomes 23000, a refused
    // row.
    switch (extended & 0xff) {
        case SQLITE_BUSY:
            // A snapshot that went stale in a write transaction cannot wait its way out.
            return extended == SQLITE_BUSY_SNAPSHOT ? "40001" : "HYT00";
        case SQLITE_LOCKED:
            return "40001";
        case SQLITE_INTERRUPT:
            return "HYT00";
        case SQLITE_CONSTRAINT:
            return "23000";
        case SQLITE_CANTOPEN:
            return "08001";
        case SQLITE_READONLY:
            return "25006";
        case SQLITE_TOOBIG:
            return "22001";
        case SQLITE_MISMATCH:
            return "22018";
        case SQLITE_RANGE:
            return "07009";
        case SQLITE_MISUSE:
            return "HY010";
        case SQLITE_ERROR:
            // SQLITE_ERROR covers many failures, so the engine's message decides; "table t already
            // exists" matches by substring anywhere.
            if (StartsWithNoCase(msg, "no such table")) return "42S02";
            if (StartsWithNoCase(msg, "no such column")) return "42S22";
            if (strstr(msg, "already exists")) return "42S01";
            if (strstr(msg, "syntax error") || StartsWithNoCase(msg, "incomplete input"))
                return "42000";
            return "HY000";
        default:
            return "HY000";
    }
}

void SetFromDb(CSqlError& err, sqlite3* db, int rc) {
    // The connection's last extended code may stem from another call; when its primary part
    // differs from rc, rc is used as it is.
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    if ((ext & 0xff) != (rc & 0xff)) ext = rc;
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    err.Set(StateOf(ext, msg), ext, msg);
}

// Whether a statement changes the schema (its kept statements are then prepared afresh).
bool IsSchemaChange(const char* sql) {
    while (isspace(static_cast<unsigned char>(*sql))) ++sql;
    // Only the first word counts: "CREATE INDEX" and "DROP TABLE" qualify, "INSERT" does not.
    return StartsWithNoCase(sql, "CREATE") || StartsWithNoCase(sql, "ALTER") ||
           StartsWithNoCase(sql, "DROP");
}

// Deadline of a running statement, checked by the progress handler.
int ProgressCheck(void* arg) {
    // A nonzero return makes SQLite stop the running statement with SQLITE_INTERRUPT; arg points
    // at the deadline local to Step.
    auto* deadline = static_cast<Clock::time_point*>(arg);
    return Clock::now() > *deadline ? 1 : 0;
}

class CSqliteStatement;

// Statements released on a connection, kept for their text to be prepared again. Shared with
// the statements, so one released after its connection closed is simply finalized.
struct CIdleStatements {
    // Set by Close when the connection goes, after which Release finalizes instead of keeping.
    bool closed = false;
    std::deque<std::pair<std::string, sqlite3_stmt*>> list;

    // Takes back a statement that is done with: reset, without bound values (the oldest kept
    // one goes when there are too many).
    void Release(std::string sql, sqlite3_stmt* stmt) {
        if (closed) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        list.emplace_back(std::move(sql), stmt);
        if (list.size() > kIdleStatements) {
            sqlite3_finalize(list.front().second);
            list.pop_front();
        }
    }
    // A kept statement for sql, taken out of the list; null when there is none.
    sqlite3_stmt* Take(const std::string& sql) {
        // Searches newest first; the same text may be kept several times, and each Take removes
        // one; std::next(it).base() is the forward iterator of the same element.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->first != sql) continue;
            sqlite3_stmt* stmt = it->second;
            list.erase(std::next(it).base());
            return stmt;
        }
        return nullptr;
    }
    void Clear() {
        for (auto& idle : list) sqlite3_finalize(idle.second);
        list.clear();
    }
    void Close() {
        Clear();
        closed = true;
    }
};

// Owns the sqlite3 handle and shares the idle list with every statement it prepares.
class CSqliteConnection : public CSqlConnection {
  public:
    explicit CSqliteConnection(sqlite3* db) : m_db(db) {}
    ~CSqliteConnection() override {
        // The idle list is closed first, so statements released later are finalized rather than
        // kept; sqlite3_close_v2 defers the real close until every statement still out is
        // finalized.
        m_idle->Close();
        sqlite3_close_v2(m_db);  // waits for statements still out, if any
    }

    ESqlEngine Engine() const override { return ESqlEngine::SQLite; }
    std::string DbmsName() const override { return "SQLite"; }
    int64_t Execute(const std::string& sql) override;
    std::unique_ptr<CSqlStatement> Prepare(const std::string& sql) override;
    // Each maps Execute's -1 to -1 and anything else to 0, dropping the change count.
    int Begin() override { return Execute("BEGIN") < 0 ? -1 : 0; }
    int Commit() override { return Execute("COMMIT") < 0 ? -1 : 0; }
    int Rollback() override { return Execute("ROLLBACK") < 0 ? -1 : 0; }
    int Tables(std::vector<CSqlTableInfo>& out) override;
    int Columns(const std::string& table, std::vector<CSqlColumnInfo>& out) override;
    int PrimaryKeys(const std::string& table, std::vector<std::string>& out) override;
    int ForeignKeys(const std::string& table, std::vector<CSqlForeignKey>& out) override;
    // Zero and negative values both mean no limit.
    void SetQueryTimeout(int seconds) override { m_timeout = seconds > 0 ? seconds : 0; }
    int QueryTimeout() const override { return m_timeout; }
    bool IsAlive() override { return true; }  // a file does not go away under an open handle
    const CSqlError& LastError() const override { return m_err; }

    sqlite3* Db() const { return m_db; }
    // Runs one step with the query time-out in force from `started`.
    int Step(sqlite3_stmt* stmt, Clock::time_point started) {
        if (m_timeout <= 0) return sqlite3_step(stmt);
        // The deadline counts from `started`, so for Fetch it covers the whole query since
        // Execute: with a limit of 5 seconds, a step begun 6 seconds after Execute is interrupted
        // at once.
        Clock::time_point deadline = started + std::chrono::seconds(m_timeout);
        // The handler runs about every 1000 virtual machine instructions and checks the clock.
        sqlite3_progress_handler(m_db, 1000, ProgressCheck, &deadline);
        int rc = sqlite3_step(stmt);
        // The handler is removed again so the pointer to the local deadline is never used after
        // the step.
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        return rc;
    }
    void Fail(int rc) {
        SetFromDb(m_err, m_db, rc);
        // An interrupt comes only from the deadline here, so the message says so; its state,
        // HYT00, already classes as Timeout.
        if ((rc & 0xff) == SQLITE_INTERRUPT) m_err.message = "Query timeout expired";
    }

    // Rows of a catalog query with one text parameter.
    int Query(const char* sql, const std::string& arg, std::vector<std::vector<CSqlValue>>& rows);

    const std::shared_ptr<CIdleStatements>& Idle() const { return m_idle; }

  private:
    sqlite3* m_db;
    int m_timeout = 0;
    CSqlError m_err;
    std::shared_ptr<CIdleStatements> m_idle = std::make_shared<CIdleStatements>();
};

class CSqliteStatement : public CSqlStatement {
  public:
    // The statement holds its own share of the idle list, so releasing it still works after the
    // connection is gone.
    CSqliteStatement(CSqliteConnection* conn, sqlite3_stmt* stmt, std::string sql)
        : m_conn(conn), m_idle(conn->Idle()), m_stmt(stmt), m_sql(std::move(sql)) {
        DescribeColumns();
    }
    // The statement is handed back to the idle list for its text, not finalized, unless the list
    // is closed.
    ~CSqliteStatement() override { m_idle->Release(std::move(m_sql), m_stmt); }

    int ParamCount() const override { return sqlite3_bind_parameter_count(m_stmt); }
    int Bind(int index, const CSqlValue& value) override;
    int Execute() override;
    int Fetch() override;
    // Reset ends the current run so the statement can be bound or executed again; bound values
    // stay.
    void CloseCursor() override {
        sqlite3_reset(m_stmt);
        m_state = State::Idle;
    }
    int ColumnCount() const override { return static_cast<int>(m_columns.size()); }
    const CSqlColumnInfo& Column(int index) const override {
        static const CSqlColumnInfo none;
        // An index out of range gets a shared default column (empty name, Unknown type).
        return index >= 0 && index < ColumnCount() ? m_columns[index] : none;
    }
    CSqlValue GetValue(int index) override;
    int64_t RowsAffected() const override { return m_changes; }
    const CSqlError& LastError() const override { return m_err; }

  private:
    // FirstRow: Execute has already stepped onto the first row, which Fetch hands out without
    // stepping; Rows: a current row can be read; Done: finished or failed.
    enum class State { Idle, FirstRow, Rows, Done };

    void DescribeColumns();
    // Resets the statement and marks it Done, and returns -1 so callers can write return Fail(rc).
    int Fail(int rc) {
        sqlite3* db = m_conn->Db();
        SetFromDb(m_err, db, rc);
        if ((rc & 0xff) == SQLITE_INTERRUPT) m_err.message = "Query timeout expired";
        sqlite3_reset(m_stmt);
        m_state = State::Done;
        return -1;
    }

    CSqliteConnection* m_conn;
    std::shared_ptr<CIdleStatements> m_idle;
    sqlite3_stmt* m_stmt;
    std::string m_sql;    // the text it was prepared from
    int m_described = 0;  // the engine's count of new preparations when columns were read
    std::vector<CSqlColumnInfo> m_columns;
    State m_state = State::Idle;
    Clock::time_point m_started;
    // -1 until Execute completes; 0 for a statement that returns rows.
    int64_t m_changes = -1;
    CSqlError m_err;
};

void CSqliteStatement::DescribeColumns() {
    // This counter grows each time SQLite prepares the statement again after a schema change;
    // keeping it lets Execute see the next one.
    m_described = sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    int n = sqlite3_column_count(m_stmt);
    m_columns.resize(n);
    for (int i = 0; i < n; ++i) {
        CSqlColumnInfo& c = m_columns[i];
        const char* name = sqlite3_column_name(m_stmt, i);
        const char* decl = sqlite3_column_decltype(m_stmt, i);
        c.name = name ? name : "";
        // sqlite3_column_decltype is null for an expression column, leaving an empty type name and
        // so the type Unknown.
        c.typeName = decl ? decl : "";
        DescribeDeclaredType(c.typeName, c);
    }
}

int CSqliteStatement::Bind(int index, const CSqlValue& v) {
    m_err.Clear();
    // SQLite refuses to bind on a statement that was stepped and not reset (SQLITE_MISUSE), so
    // pending rows are dropped first.
    if (m_state != State::Idle) CloseCursor();
    int rc;
    switch (v.Kind()) {
        case ESqlKind::Int:
            rc = sqlite3_bind_int64(m_stmt, index, v.AsInt());
            break;
        case ESqlKind::Double:
            rc = sqlite3_bind_double(m_stmt, index, v.AsDouble());
            break;
        case ESqlKind::Text:
        case ESqlKind::Timestamp: {
            // Timestamps go in as "YYYY-MM-DD HH:MM:SS" text; SQLITE_TRANSIENT makes SQLite copy
            // the bytes, which is needed because text is a local.
            std::string text = v.AsText();
            rc = sqlite3_bind_text64(m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case ESqlKind::Blob:
            // An empty blob bound from a null pointer would read back as NULL.
            rc = v.BlobBytes().empty()
                     ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                     : sqlite3_bind_blob64(m_stmt, index, v.BlobBytes().data(),
                                           v.BlobBytes().size(), SQLITE_TRANSIENT);
            break;
        default:
            rc = sqlite3_bind_null(m_stmt, index);
            break;
    }
    if (rc == SQLITE_OK) return 0;
    // An index outside 1..ParamCount() gives SQLITE_RANGE, reported as 07009.
    SetFromDb(m_err, m_conn->Db(), rc);
    return -1;
}

int CSqliteStatement::Execute() {
    m_err.Clear();
    // Reset restarts from the first row; values bound earlier stay in force.
    sqlite3_reset(m_stmt);
    m_changes = -1;
    m_started = Clock::now();
    int rc = m_conn->Step(m_stmt, m_started);
    // A schema change makes the engine prepare the statement again, maybe with new columns.
    if (sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != m_described ||
        static_cast<int>(m_columns.size()) != sqlite3_column_count(m_stmt))
        DescribeColumns();
    if (rc == SQLITE_ROW) {
        m_state = State::FirstRow;
        m_changes = 0;
        return 0;
    }
    if (rc != SQLITE_DONE) return Fail(rc);
    m_state = State::Done;
    // sqlite3_changes64 holds the count of the connection's last writing statement, so a read-only
    // statement reports 0 instead of another statement's count.
    m_changes = sqlite3_stmt_readonly(m_stmt) ? 0 : sqlite3_changes64(m_conn->Db());
    // After CREATE, ALTER or DROP, every kept statement is finalized; this statement is not in the
    // list while in use.
    if (IsSchemaChange(m_sql.c_str())) m_idle->Clear();
    return 0;
}

int CSqliteStatement::Fetch() {
    switch (m_state) {
        // The row was stepped in Execute; only the state changes. Fetch gives 1 for a row, 0 at
        // the end and -1 on failure.
        case State::FirstRow:
            m_state = State::Rows;
            return 1;
        case State::Rows: {
            int rc = m_conn->Step(m_stmt, m_started);
            if (rc == SQLITE_ROW) return 1;
            if (rc != SQLITE_DONE) return Fail(rc);
            m_state = State::Done;
            return 0;
        }
        default:
            // Before Execute or after the end, Fetch gives 0 without stepping.
            return 0;
    }
}

CSqlValue CSqliteStatement::GetValue(int index) {
    // The row is readable only in Rows; after Execute, and before the first Fetch, GetValue gives
    // NULL.
    if (m_state != State::Rows || index < 0 || index >= ColumnCount()) return CSqlValue();
    switch (sqlite3_column_type(m_stmt, index)) {
        case SQLITE_INTEGER:
            return CSqlValue::Int(sqlite3_column_int64(m_stmt, index));
        case SQLITE_FLOAT:
            return CSqlValue::Double(sqlite3_column_double(m_stmt, index));
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
            // The length comes from sqlite3_column_bytes, read after sqlite3_column_text as SQLite
            // requires, so embedded NULs are kept.
            std::string text(p ? p : "", sqlite3_column_bytes(m_stmt, index));
            int t = m_columns[index].sqlType;
            CSqlTimestamp ts;
            // In a date-typed column, text that parses becomes a Timestamp; other text, such as
            // "yesterday", comes back as Text.
            if ((t == SqlType::TypeTimestamp || t == SqlType::TypeDate) &&
                CSqlTimestamp::FromIso(text, ts))
                return CSqlValue::Time(ts);
            return CSqlValue::Text(std::move(text));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(m_stmt, index));
            int n = sqlite3_column_bytes(m_stmt, index);
            return CSqlValue::Blob(std::vector<uint8_t>(p, p + n));
        }
        default:
            return CSqlValue();
    }
}

// Returns the change count of the last statement only: a script of two INSERTs that add 2 and then
// 3 rows gives 3.
int64_t CSqliteConnection::Execute(const std::string& sql) {
    m_err.Clear();
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    int64_t changes = 0;
    // Runs each statement of the text in turn, so a short script works as well.
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        // tail is moved past the statement just prepared, so the loop walks the script one
        // statement at a time.
        int rc = sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), &stmt, &tail);
        if (rc != SQLITE_OK) {
            Fail(rc);
            return -1;
        }
        // A null statement means only blanks or comments remain; the count so far is returned.
        if (!stmt) break;  // only blanks or comments left
        Clock::time_point started = Clock::now();
        // Rows of a query in the script are stepped through and discarded.
        while ((rc = Step(stmt, started)) == SQLITE_ROW) {
        }
        // The script stops at the failing statement; the statements before it are not undone here.
        if (rc != SQLITE_DONE) {
            Fail(rc);
            sqlite3_finalize(stmt);
            return -1;
        }
        changes = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes64(m_db);
        // sqlite3_sql gives this statement's own text, so each statement of a script is checked.
        if (IsSchemaChange(sqlite3_sql(stmt))) m_idle->Clear();
        sqlite3_finalize(stmt);
    }
    return changes;
}

std::unique_ptr<CSqlStatement> CSqliteConnection::Prepare(const std::string& sql) {
    m_err.Clear();
    // A kept statement is prepared again by the engine itself should the schema have changed.
    if (sqlite3_stmt* idle = m_idle->Take(sql))
        return std::make_unique<CSqliteStatement>(this, idle, sql);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        Fail(rc);
        return nullptr;
    }
    // Empty or comment-only text prepares to no statement.
    if (!stmt) {
        m_err.Set("42000", SQLITE_ERROR, "Empty statement");
        return nullptr;
    }
    // Only ';' and blanks may follow the first statement: "SELECT 1;" passes, "SELECT 1; SELECT 2"
    // is refused.
    for (; tail && *tail; ++tail) {
        if (*tail == ';' || isspace(static_cast<unsigned char>(*tail))) continue;
        sqlite3_finalize(stmt);
        m_err.Set("42000", SQLITE_ERROR, "Only one statement can be prepared at a time");
        return nullptr;
    }
    return std::make_unique<CSqliteStatement>(this, stmt, sql);
}

int CSqliteConnection::Query(const char* sql, const std::string& arg,
                             std::vector<std::vector<CSqlValue>>& rows) {
    rows.clear();
    std::unique_ptr<CSqlStatement> st = Prepare(sql);
    if (!st) return -1;
    // An empty arg means no parameter; the result of Bind is not checked.
    if (!arg.empty()) st->Bind(1, CSqlValue::Text(arg));
    if (st->Execute() < 0) {
        // The statement's error is copied, because callers read the connection's LastError.
        m_err = st->LastError();
        return -1;
    }
    int rc;
    while ((rc = st->Fetch()) == 1) {
        std::vector<CSqlValue> row;
        for (int i = 0; i < st->ColumnCount(); ++i) row.push_back(st->GetValue(i));
        rows.push_back(std::move(row));
    }
    if (rc < 0) {
        m_err = st->LastError();
        return -1;
    }
    return static_cast<int>(rows.size());
}

int CSqliteConnection::Tables(std::vector<CSqlTableInfo>& out) {
    out.clear();
    std::vector<std::vector<CSqlValue>> rows;
    // In LIKE, '_' would match any character, so '\' escapes it: "sqlite_sequence" is left out,
    // "sqlitedata" is kept.
    if (Query("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
              "", rows) < 0)
        return -1;
    for (auto& r : rows) {
        // Only "view" becomes "VIEW"; every other type is listed as "TABLE".
        std::string type = r[1].AsText() == "view" ? "VIEW" : "TABLE";
        out.push_back({r[0].AsText(), "", type});
    }
    return static_cast<int>(out.size());
}

int CSqliteConnection::Columns(const std::string& table, std::vector<CSqlColumnInfo>& out) {
    out.clear();
    std::vector<std::vector<CSqlValue>> rows;
    // cid, name, type, notnull, dflt_value, pk
    if (Query("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid", table,
              rows) < 0)
        return -1;
    // An unknown table gives no rows, not an error, so the error is set here.
    if (rows.empty()) {
        m_err.Set("42S02", SQLITE_ERROR, "no such table: " + table);
        return -1;
    }
    int pkCount = 0;
    // Primary key columns are counted first, because the rowid rule below holds only for a
    // one-column key.
    for (auto& r : rows) pkCount += r[3].AsInt() > 0 ? 1 : 0;
    for (auto& r : rows) {
        CSqlColumnInfo c;
        c.name = r[0].AsText();
        c.typeName = r[1].AsText();
        DescribeDeclaredType(c.typeName, c);
        c.nullable = r[2].AsInt() == 0;
        // The one INTEGER column of a primary key is the rowid: the engine numbers it.
        c.autoIncrement =
            pkCount == 1 && r[3].AsInt() == 1 && strcasecmp(c.typeName.c_str(), "INTEGER") == 0;
        if (c.autoIncrement) c.nullable = false;
        out.push_back(std::move(c));
    }
    return static_cast<int>(out.size());
}

int CSqliteConnection::PrimaryKeys(const std::string& table, std::vector<std::string>& out) {
    out.clear();
    std::vector<std::vector<CSqlValue>> rows;
    // pk holds the 1-based place in the key and 0 for other columns, so this gives the key's
    // columns in key order.
    if (Query("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", table, rows) < 0)
        return -1;
    for (auto& r : rows) out.push_back(r[0].AsText());
    return static_cast<int>(out.size());
}

int CSqliteConnection::ForeignKeys(const std::string& table, std::vector<CSqlForeignKey>& out) {
    out.clear();
    std::vector<std::vector<CSqlValue>> rows;
    // id, seq, table, from, to (NULL: the referenced table's primary key)
    if (Query("SELECT id, seq, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) "
              "ORDER BY id, seq",
              table, rows) < 0)
        return -1;
    // Maps each foreign key id to its index in out; rows come ordered by id and seq, so column
    // pairs are appended in key order.
    std::map<int64_t, size_t> byId;
    for (auto& r : rows) {
        // emplace adds an entry only on the first row of an id; later rows of the same id find it
        // and add their column pair.
        auto [it, added] = byId.emplace(r[0].AsInt(), out.size());
        if (added) {
            CSqlForeignKey fk;
            fk.fromTable = table;
            fk.toTable = r[2].AsText();
            out.push_back(std::move(fk));
        }
        CSqlForeignKey& fk = out[it->second];
        std::string to = r[4].IsNull() ? std::string() : r[4].AsText();
        // A NULL "to" names the referenced table's primary key, taken by position: for a key on
        // (a, b) to a table keyed (x, y), seq 1 gives "y"; when that key is shorter, to stays
        // empty.
        if (to.empty()) {
            std::vector<std::string> pk;
            PrimaryKeys(fk.toTable, pk);
            size_t seq = static_cast<size_t>(r[1].AsInt());
            if (seq < pk.size()) to = pk[seq];
        }
        fk.columns.emplace_back(r[3].AsText(), to);
    }
    return static_cast<int>(out.size());
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat succeeds for any existing path, a directory included.
    return stat(path.c_str(), &st) == 0;
}

// Applies the settings every connection needs; false with err set when the file is no database.
bool Configure(sqlite3* db, ESqliteSync sync, CSqlError& err) {
    // Lock waits are retried for up to 5 seconds before SQLITE_BUSY, and extended codes let
    // StateOf tell SQLITE_BUSY_SNAPSHOT apart.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // WAL with full sync: a committed transaction survives a crash of the process or machine.
    // With normal sync it survives a crash of the process; the file is never corrupted.
    const char* const pragmas[] = {
        "PRAGMA journal_mode=WAL",
        sync == ESqliteSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
        "PRAGMA foreign_keys=ON"};
    for (const char* p : pragmas) {
        char* msg = nullptr;
        int rc = sqlite3_exec(db, p, nullptr, nullptr, &msg);
        // The message is freed on every path; sqlite3_free accepts null.
        sqlite3_free(msg);
        if (rc != SQLITE_OK) {
            SetFromDb(err, db, rc);
            if ((rc & 0xff) == SQLITE_NOTADB) err.sqlState = "08001";
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<CSqlConnection> OpenSQLiteConnection(const std::string& path, bool createIfMissing,
                                                     CSqlError& err, ESqliteSync sync) {
    err.Clear();
    if (path.empty()) {
        err.Set("08001", SQLITE_CANTOPEN, "No database file given");
        return nullptr;
    }
    // A missing file is refused before opening, with the path in the message.
    if (!createIfMissing && !FileExists(path)) {
        err.Set("08001", SQLITE_CANTOPEN, "Database file not found: " + path);
        return nullptr;
    }
    int flags = SQLITE_OPEN_READWRITE | (createIfMissing ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even on failure, and it must still be closed;
        // closing null does nothing.
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        err.Set("08001", rc, msg + ": " + path);
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (!Configure(db, sync, err)) {
        err.message += ": " + path;
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::make_unique<CSqliteConnection>(db);
}

int BackupSQLiteFile(const std::string& from, const std::string& to, CSqlError& err) {
    err.Clear();
    std::unique_ptr<CSqlConnection> src = OpenSQLiteConnection(from, false, err);
    if (!src) return -1;
    sqlite3* dst = nullptr;
    // The destination is created if missing and is opened without Configure.
    int rc = sqlite3_open_v2(to.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3* srcDb = static_cast<CSqliteConnection*>(src.get())->Db();
        sqlite3_busy_timeout(dst, kBusyTimeoutMs);
        // Copies the source's main database over the destination's main database.
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", srcDb, "main");
        if (b) {
            // All pages in one step; a busy source is retried until the busy time-out.
            Clock::time_point until = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
            do {
                // -1 copies every remaining page in one call; on BUSY or LOCKED it sleeps 50 ms
                // and tries again until the deadline.
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
            } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && Clock::now() < until);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        } else {
            // A failed init leaves its error on the destination handle.
            rc = sqlite3_errcode(dst);
        }
    }
    if (rc != SQLITE_OK) {
        // Errors are read from the destination handle, and the destination path is added to the
        // message.
        SetFromDb(err, dst, rc);
        err.message += ": " + to;
    }
    // The destination is closed on every path; the source closes when its unique_ptr goes.
    sqlite3_close_v2(dst);
    return rc == SQLITE_OK ? 0 : -1;
}
