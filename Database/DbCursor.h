#pragma once
// CDbCursor: the platform part of a recordset. It runs a query on a connection, fetches its
// rows on demand and keeps those fetched, so the recordset can move back and forth; it writes
// rows back with INSERT, UPDATE and DELETE statements with bound parameters, keyed on the
// table's primary key or, when the table has none, on all values read.

#include <memory>
#include <string>
#include <vector>

#include "Database/DbTypes.h"
#include "Platform/Sql/SqlConnection.h"

class CDbCursor {
  public:
    enum class EEdit { None, Add, Edit, Added };

    // ado: ADO type codes and rules, else DAO ones.
    explicit CDbCursor(bool ado) : m_bAdo(ado) {}
    ~CDbCursor() { Close(); }
    CDbCursor(const CDbCursor&) = delete;
    CDbCursor& operator=(const CDbCursor&) = delete;

    bool IsAdo() const { return m_bAdo; }
    // A read-only cursor refuses every change.
    void SetReadOnly(bool on) { m_bReadOnly = on; }

    // Runs sql (or, with isTable, all rows of the table sql names) with the time-out in
    // seconds (0: none) and fetches the first row. 0, or -1 with err set.
    int Open(const std::shared_ptr<CSqlConnection>& conn, const std::string& sql, bool isTable,
             int timeout, CSqlError& err);
    void Close();
    bool IsOpen() const { return m_pStmt != nullptr; }

    int FieldCount() const { return static_cast<int>(m_Columns.size()); }
    const CSqlColumnInfo& Column(int i) const { return m_Columns[i]; }
    // ADO or DAO type code of column i.
    int TypeCode(int i) const { return m_Types[i]; }
    const std::shared_ptr<CSqlConnection>& Connection() const { return m_pConn; }
    // Whether there is a row to read: the edit buffer, or a row that is not deleted.
    bool HasCurrent();
    // The table the rows come from ("" when the statement reads more than one).
    const std::string& BaseTable() const { return m_Table; }

    // Rows. Positions are 0-based; -1 is before the first row (BOF), the row count after the
    // last (EOF).
    int Pos() const { return m_Pos; }
    bool IsBOF() const { return m_Pos < 0; }
    bool IsEOF();
    // Reads the rest of the rows: their total number, or -1 with err set.
    int CountAll(CSqlError& err);
    // 0, or -1 with err set (a move from BOF / EOF in its direction, a fetch failure).
    int MoveFirst(CSqlError& err);
    int MoveLast(CSqlError& err);
    int MoveNext(CSqlError& err);
    int MovePrev(CSqlError& err);
    int Move(int n, CSqlError& err);

    // The value of column i in the current row (the edit buffer while editing or adding).
    // 0, or -1 with err set (no current row, bad index).
    int GetValue(int i, CDbVariant& out, CSqlError& err);
    // The text converted for column i; -1 with err set when it cannot be.
    int TextToValue(int i, const char* text, CSqlValue& out, CSqlError& err) const;

    // Editing. SetValue outside AddNew / Edit starts an edit of the current row on an ODBC
    // source (as its recordsets do) and fails on a file database.
    EEdit EditMode() const { return m_Edit; }
    int AddNew(CSqlError& err);
    int Edit(CSqlError& err);
    int SetValue(int i, const CSqlValue& v, CSqlError& err);
    int Update(CSqlError& err);
    void CancelUpdate();
    int Delete(CSqlError& err);

  private:
    int FetchRow(CSqlError& err);         // 1 row added, 0 end, -1
    int Ensure(int pos, CSqlError& err);  // fetches until pos is there or the end
    int KeyColumns(std::vector<int>& out, CSqlError& err);
    int BindWhere(CSqlStatement& st, int first, const std::vector<int>& key,
                  const std::vector<CSqlValue>& row, CSqlError& err);
    std::string WhereText(const std::vector<int>& key, const std::vector<CSqlValue>& row) const;
    void NoCurrentRecord(CSqlError& err) const;
    void LeaveEdit();

    bool m_bAdo;
    std::shared_ptr<CSqlConnection> m_pConn;
    std::unique_ptr<CSqlStatement> m_pStmt;
    std::vector<CSqlColumnInfo> m_Columns;
    std::vector<int> m_Types;
    std::vector<std::vector<CSqlValue>> m_Rows;
    std::vector<char> m_Deleted;
    bool m_bEnd = false;
    int m_Pos = -1;
    std::string m_Table;
    bool m_bReadOnly = false;
    bool m_bKeyKnown = false;
    std::vector<int> m_Key;
    EEdit m_Edit = EEdit::None;
    std::vector<CSqlValue> m_Buffer;  // edit buffer
    std::vector<char> m_Assigned;     // columns set in the buffer
};
