#pragma once
// CDbRecordSet: rows of a query on a database manager's connection. Callers open it (RunSQL,
// CDbMgr::OpenQuery, OpenTableForAdd), walk the rows, read and write field values as text, and
// add, edit, update and delete rows. The platform part works with the manager's ODBC source
// when it has one, else with its file database.
//
// Rows are counted only on request (option 0x1): without it an ODBC recordset reports 1 row and
// a file database recordset 0, and only an empty result sets the count to 0.

#include <memory>
#include <vector>

#include "Core/Text/PtrArray.h"
#include "Core/Text/Txt.h"

class CDbCursor;
class CDbField;
class CDbMgr;
class CDbTable;
class CHLXDateTime;
struct CSqlError;

// Options of RunSQL and the open operations.
enum : int {
    DBRS_COUNT = 0x1,         // count the records
    DBRS_TABLE = 0x2,         // the source is a table name; the result is the field count
    DBRS_KEYSET = 0x4,        // keyset cursor (ODBC sources)
    DBRS_STATIC = 0x10,       // static cursor / open as a table
    DBRS_PESSIMISTIC = 0x20,  // pessimistic locking
    DBRS_READONLY = 0x40,     // read-only / snapshot
    DBRS_HINT = 0x80,         // append the manager's table hint (statement building)
};

// Results of OpenTable that RunSQL retries.
enum : int { DBRS_CONNECTION_GONE = -97, DBRS_DEADLOCK = -98, DBRS_TIMEOUT = -99 };

// Date format of full time stamps.
#define DB_DATE_TIME_FORMAT "%m/%d/%Y %H:%M:%S"

class CDbRecordSet {
  public:
    enum { EditNone = 0, EditExisting = 1, EditAdd = 2, EditDone = 3 };

    CDbRecordSet();
    ~CDbRecordSet();
    CDbRecordSet(const CDbRecordSet&) = delete;
    CDbRecordSet& operator=(const CDbRecordSet&) = delete;

    // Opening. Results and options: see the DBRS_ bits.
    int RunSQL(const char* sql, int options, CTxt& err);
    int OpenTableForAdd(CDbMgr* mgr, const char* table, int options, CTxt& err);
    int Close(CTxt& err);
    int Close();
    int IsOpen() const { return m_bOpen; }
    int IsEOF() const;
    int IsLast() const;

    // Fields. Reads put the value into out (a failure's message, with a negative result).
    int GetFieldCount() const;
    int GetFieldName(int index, CTxt& out) const;
    int FindFieldIndex(const char* name) const;
    // dateFormat: strftime codes; empty or null uses the setting FORMAT/DATE.
    int GetFieldValueByIdx(int index, CTxt& out, const char* dateFormat);
    int GetFieldValueByName(const char* name, CTxt& out, const char* dateFormat);
    // The field read as a date: 0 (text holds the value or "Field '%s' has invalid Date in
    // '%s'"), negative when the field cannot be read (text holds why).
    int GetFieldDate(const char* name, CHLXDateTime& dt, CTxt& text);
    // Every field's value followed by sep (line breaks escaped); the row text's length.
    int GetRecordText(CTxt& out, char sep);
    int SetFieldValue(int index, const char* value, CTxt& err);
    int SetFieldValue(const char* name, const char* value, CTxt& err);
    int SetFieldNull(int index, CTxt& err);
    int SetFieldNull(const char* name, CTxt& err);
    int IsFieldChanged(int index) const;
    int SetFieldChanged(int index, int flag);

    // Navigation: 0, negative on failure.
    int MoveFirst(CTxt& err);
    int MoveLast(CTxt& err);
    int MoveNext(CTxt& err);
    int MovePrev(CTxt& err);
    int MoveTo(int pos, CTxt& err);

    // Editing: 0, negative on failure.
    int AddNew(CTxt& err);
    int Edit(CTxt& err);
    int Update(int notify, CTxt& err);
    int Delete(CTxt& err);

    // The table the rows belong to, resolved by the first field's name.
    CDbTable* GetTable();
    CDbField* FindTableField(const char* name);
    void SetTable(CDbTable* table) { m_pTable = table; }

    // Index list filled by its user to visit rows in another order.
    SPtrArray m_Index;
    int m_bIndexUsed = 0;
    // The i-th entry of the index list, -1 outside it.
    int GetIndexedPosition(int i) const;

    // Whether the last failure refused the row's data (a value too long, a constraint broken),
    // so that writing the same row again cannot succeed.
    bool LastFailureRefusedData() const { return m_refusedData; }

    int GetRecordCount() const { return m_nRecords; }
    int GetPosition() const { return m_nPos; }
    int GetEditMode() const { return m_nEditMode; }
    CDbMgr* GetMgr() const { return m_pMgr; }
    bool HasPlatformPart() const { return m_pPart != nullptr; }

  private:
    friend class CDbMgr;

    // Binds to mgr with a fresh platform part (CDbMgr::AttachRecordSet).
    void Attach(CDbMgr* mgr);
    int OpenTable(const char* sql, int options, CTxt& err);
    int SQLCmdWait(const char* sql, int options, CTxt& err);
    int OpenOdbc(const char* sql, int options, int timeout, bool classify, const char* what,
                 CTxt& err);
    int OpenDao(const char* sql, int options, CTxt& err);
    int CountRows(CTxt& err, const char* what);
    void ResolveTable();
    void ResetMarks();
    const char* TableName() const;
    int FieldIndexChecked(int index, CTxt& err) const;
    // Failure texts of the recordset operations; the result code.
    int OpFailure(const char* op, const CSqlError& e, CTxt& err, bool move);
    int UpdateFailure(const CSqlError& e, CTxt& err);
    int ForeignKeyColumn(const CSqlError& e, const char* text, CTxt& column);

    int m_nFields = -1;
    int m_nRecords = -1;
    int m_bOpen = 0;
    int m_nPos = -1;
    CDbTable* m_pTable = nullptr;
    std::unique_ptr<CDbCursor> m_pPart;
    CDbMgr* m_pMgr = nullptr;
    int m_nEditMode = EditNone;
    std::vector<unsigned char> m_Changed;
    bool m_refusedData = false;
};
