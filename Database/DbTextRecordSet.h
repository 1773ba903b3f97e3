#pragma once
// CDbTextRecordSet: rows of a query kept in memory as text, one row a text of field values
// each followed by a TAB, with the field names beside them. The report engine's "Array"
// reports and the tracker's summaries read it.
//
// Rows are kept end to end in large blocks (a report may hold millions of them); a row added
// as shared is stored once however often it recurs. A set can also be given its rows by a
// source a batch at a time as they are read (Stream), so only a batch is held at once.

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Text/PtrArray.h"
#include "Core/Text/TxtArray.h"

class CDbRecordSet;
class CDbTextRecordSet;

// Makes the rows of a streamed set a batch at a time.
class CTextRowSource {
  public:
    virtual ~CTextRowSource() = default;
    // Adds the next rows to rows with AddRow; false when none are left.
    virtual bool More(CDbTextRecordSet& rows) = 0;
    // true: the rows are made apart from their reader, by Produce on the thread that prepared
    // them (the one that may use what they come from) while another thread reads them
    // through More, which then waits for them.
    virtual bool ProducedApart() const { return false; }
    // Makes every row, or stops early once Stop was called (from the reading thread).
    virtual void Produce() {}
    virtual void Stop() {}
};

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
    int GetRowCount() const {
        return m_source ? m_streamCount : m_first + static_cast<int>(m_rows.size());
    }
    // From now on the rows are count rows made by source as the current row moves forward
    // (SetPos, Next): the rows before the current one are dropped but for the one just
    // before it. The rows already added come first. Clear ends it.
    void Stream(std::unique_ptr<CTextRowSource> source, int count);
    // The source of a streamed set, else null.
    CTextRowSource* Source() const { return m_source.get(); }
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
    // Makes row index held, dropping the earlier rows but one; false when it cannot be made.
    bool Reach(int index);

    std::unique_ptr<CTextRowSource> m_source;
    int m_streamCount = 0;
    int m_first = 0;  // the index of m_rows[0]

    std::vector<const char*> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_blockFree = 0;                                      // bytes left in the last block
    std::unordered_map<std::string_view, const char*> m_shared;  // views into the blocks
};
