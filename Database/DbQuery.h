#pragma once
// CDbQuery: one statement with bound parameters on a database manager's connection (its ODBC
// source when it has one, else its file database). Values that come from outside - a user's
// name, the dates of a range - reach a statement only as parameters, never inside its text.
// Rows are read one at a time (aggregates and keys, not whole tables).

#include <memory>
#include <string>

#include "Core/Text/Txt.h"

class CDbMgr;
class CHLXDateTime;
class CSqlConnection;
class CSqlStatement;
class CSqlValue;

class CDbQuery {
  public:
    explicit CDbQuery(CDbMgr& mgr);
    ~CDbQuery();
    CDbQuery(const CDbQuery&) = delete;
    CDbQuery& operator=(const CDbQuery&) = delete;

    // The engine behind the connection: "PostgreSQL", "SQLite", ...; empty without one.
    std::string DbmsName() const;

    // Prepares sql ('?' placeholders, numbered from 1). 0, or -1 with the message in err.
    int Prepare(const std::string& sql, CTxt& err);
    // Binds parameter index. 0, or -1 (no statement, bad index).
    int BindText(int index, const std::string& value);
    int BindInt(int index, long long value);
    // A date-time parameter (a timestamp; the "YYYY-MM-DD HH:MM:SS" text for SQLite).
    int BindDateTime(int index, const CHLXDateTime& value);
    // Runs the prepared statement with the bound values. 0, or -1 with the message in err.
    int Execute(CTxt& err);
    // The next row: 1 a row, 0 no more rows, -1 with the message in err.
    int Fetch(CTxt& err);

    int ColumnCount() const;
    // Values of the current row, columns from 0; NULL gives 0 / empty text.
    bool IsNull(int column);
    std::string Text(int column);
    long long Int(int column);
    double Double(int column);
    // A date-time column into out: 0, or -1 when it is NULL or no date.
    int DateTime(int column, CHLXDateTime& out);

  private:
    int Bind(int index, const CSqlValue& value);
    void Failed(const char* what, CTxt& err) const;

    std::shared_ptr<CSqlConnection> m_conn;
    std::unique_ptr<CSqlStatement> m_stmt;
    std::string m_sql;
};

// A table or column name quoted for a statement ("a""b" style), for names the catalogue gave
// that may be reserved words (User, End) or keep their case.
std::string DbQuoteName(const std::string& name);
