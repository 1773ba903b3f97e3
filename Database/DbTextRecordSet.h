#pragma once
// CDbTextRecordSet: rows of a query kept in memory as text, one row a text of field values
// each followed by a TAB, with the field names beside them. The report engine's "Array"
// reports and the tracker's summaries read it.
//
// Rows are kept end to end in large blocks (a report may hold millions of them); a row added
// as shared is stored once however often it recurs.

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Text/PtrArray.h"
#include "Core/Text/TxtArray.h"

class CDbRecordSet;

class CDbTextRecordSet {
  public:
    CDbTextRecordSet();
    CDbTextRecordSet(const CDbTextRecordSet&) = delete;
    CDbTextRecordSet& operator=(const CDbTextRecordSet&) = delete;

    CTxtArray FieldNames;
    CTxtArray Texts;  // kept for the report engine
    SPtrArray Ptrs;   // kept for the report engine (initial size and growth 1000)
    CTxt TableName;
    int CurRow = -1;

    // Copies every counted row of rs (its field names, its table name); the number of rows,
    // negative with the message in err when rs cannot be walked.
    int LoadFromRecordSet(CDbRecordSet& rs, CTxt& err);
    void Clear();                  // rows and the report engine's arrays; current row -1
    void ClearAll();               // also the field names
    int AddRow(const char* text);  // the new row becomes current; its index
    // A row of len bytes (no NUL among them). shared: the row is likely to recur (a rule, a
    // blank line), so equal shared rows are kept once.
    int AddRow(const char* text, size_t len, bool shared);
    int AddFieldName(const char* name);
    const char* GetRow(int index) const;  // null outside the rows
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetFieldCount() const { return FieldNames.GetSize(); }

    // Position. SetPos outside 0 .. count - 1: "Position %d out of Range (0 ... %d)" in err, -1.
    int SetPos(int index, CTxt& err);
    int First();
    int Last();
    int Next();  // stops at the last row
    int Prev();  // stops at 0
    int IsLast() const;

    const char* GetFieldName(int index) const;   // null for a bad index
    int FindFieldIndex(const char* name) const;  // case-insensitive; -1
    // The value in the 0-based column of the current row; its length, or -1 with the message in
    // out ("Record %d not found", "Cannot find field %s").
    int GetFieldValue(int column, CTxt& out) const;
    int GetFieldValueByName(const char* name, CTxt& out) const;
    // The first row whose value in field equals value (case-insensitive); -1 unknown field,
    // -2 no such row.
    int FindRow(const char* field, const char* value) const;
    int CopyFieldNames(const CDbTextRecordSet& other);

  private:
    // Room for len bytes and a NUL in the blocks.
    char* Allocate(size_t len);

    std::vector<const char*> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockFree = 0;                                      // bytes left in the last block
    std::unordered_map<std::string_view, const char*> m_shared;  // views into the blocks
};
