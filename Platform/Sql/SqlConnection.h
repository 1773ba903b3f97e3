#pragma once
// A connection to a relational database and its prepared statements, over SQLite files or ODBC
// sources (unixODBC). The database manager builds on this interface only; engine headers stay
// inside Platform/Sql.
//
// Results follow the project's habit: 0 or a count on success, -1 on failure with the details in
// LastError(). Nothing throws. A connection and its statements are used from one thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Sql/SqlTypes.h"

enum class ESqlEngine { SQLite, Odbc };

// A prepared statement. Parameters are '?' placeholders, numbered from 1.
class CSqlStatement {
  public:
    virtual ~CSqlStatement() = default;

    virtual int ParamCount() const = 0;
    // Binds a value to parameter index (1-based); the value is copied. 0 or -1 (bad index).
    virtual int Bind(int index, const CSqlValue& value) = 0;
    // Runs the statement with the bound values, closing a previous result first. 0 or -1.
    // A query then has ColumnCount() > 0 and its rows come from Fetch.
    virtual int Execute() = 0;
    // Moves to the next row: 1 a row is there, 0 no more rows, -1 failure.
    virtual int Fetch() = 0;
    // Ends the current result; bound values stay for the next Execute.
    virtual void CloseCursor() = 0;

    // Result columns (after Execute; a query's columns are also known after Prepare, though a
    // statement kept by an SQLite connection shows a schema change by another one only after
    // Execute).
    virtual int ColumnCount() const = 0;
    virtual const CSqlColumnInfo& Column(int index) const = 0;  // 0-based
    // Case-insensitive lookup of a result column; -1 when absent.
    int ColumnIndex(const std::string& name) const;
    // Value of a column (0-based) of the current row. Date and time columns come as Timestamp
    // (SQLite: when the stored text is an ISO date), integers as Int, floating-point as Double,
    // binaries as Blob, the rest as Text. Through ODBC exact numerics (NUMERIC, DECIMAL) come as
    // Text in plain decimal form so no digit is lost; SQLite gives what the file stores.
    virtual CSqlValue GetValue(int index) = 0;

    // Rows changed by the last INSERT/UPDATE/DELETE; -1 when unknown.
    virtual int64_t RowsAffected() const = 0;
    virtual const CSqlError& LastError() const = 0;
};

class CSqlConnection {
  public:
    virtual ~CSqlConnection() = default;

    virtual ESqlEngine Engine() const = 0;
    // The database product as the engine names it: "SQLite", "PostgreSQL", ...
    virtual std::string DbmsName() const = 0;

    // Runs one statement without parameters and discards any rows: the rows changed (0 for
    // other statements), or -1.
    virtual int64_t Execute(const std::string& sql) = 0;
    // Prepares a statement; null on failure (LastError() tells why).
    virtual std::unique_ptr<CSqlStatement> Prepare(const std::string& sql) = 0;

    // Explicit transaction; outside one every statement commits by itself.
    virtual int Begin() = 0;
    virtual int Commit() = 0;
    virtual int Rollback() = 0;

    // Catalog. Tables(): the user's tables and views (system tables left out), in name order.
    virtual int Tables(std::vector<CSqlTableInfo>& out) = 0;
    // Columns of a table in column order; ask with the name Tables() returned.
    virtual int Columns(const std::string& table, std::vector<CSqlColumnInfo>& out) = 0;
    // Primary-key column names in key order (empty when the table has none).
    virtual int PrimaryKeys(const std::string& table, std::vector<std::string>& out) = 0;
    // Foreign keys declared on the table (it is the referencing side).
    virtual int ForeignKeys(const std::string& table, std::vector<CSqlForeignKey>& out) = 0;

    // Time limit in seconds for statements executed from now on (0: none). A statement that
    // runs longer fails with the Timeout class.
    virtual void SetQueryTimeout(int seconds) = 0;
    virtual int QueryTimeout() const = 0;
    // Whether the database still answers (a cheap round trip for a server).
    virtual bool IsAlive() = 0;

    // The name quoted for use in a statement ("a""b" style), for names that are reserved words.
    static std::string QuoteIdentifier(const std::string& name);

    virtual const CSqlError& LastError() const = 0;
};

// How far a commit on an SQLite connection waits for the disk (a setting of the connection).
// Full: every commit is synced, so it survives a power loss. Normal: a commit reaches the
// operating system at once and survives a crash or kill of the process; the log is synced at
// each checkpoint only, so a power loss may undo the last commits, never corrupt the file.
enum class ESqliteSync { Full, Normal };

// Opens an SQLite database file: journal in WAL mode, foreign keys enforced, a busy time-out of
// a few seconds. Without createIfMissing a missing file is an error (SQLSTATE 08001) and nothing
// is created. Null on failure, with err set. Statements prepared on the connection are kept
// when released and handed out again for the same text, so a statement repeated per row is
// compiled once.
std::unique_ptr<CSqlConnection> OpenSQLiteConnection(const std::string& path, bool createIfMissing,
                                                     CSqlError& err,
                                                     ESqliteSync sync = ESqliteSync::Full);

// Opens an ODBC source through the driver manager with a connection string ("DSN=..." or
// "Driver=...;..."), never prompting; timeoutSeconds limits the login (0: the driver's default).
// Null on failure, with err set (the password part of the string masked in every text).
std::unique_ptr<CSqlConnection> OpenOdbcConnection(const std::string& connectionString,
                                                   int timeoutSeconds, CSqlError& err);

// Copies the SQLite database `from` to the file `to` (replaced) through the engine's online
// backup, so a database another connection has open is copied consistently. 0 or -1.
int BackupSQLiteFile(const std::string& from, const std::string& to, CSqlError& err);
