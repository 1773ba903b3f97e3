#pragma once
// CDbTable: one table of the database: its name, its columns (owned) and its primary key.

#include "Core/Text/PtrArray.h"
#include "Core/Text/Txt.h"
#include "Database/DbField.h"

class CDbTable {
  public:
    static constexpr int kMaxPrimKeys = 10;

    CDbTable() = default;
    explicit CDbTable(const char* name) : Name(name) {}
    ~CDbTable();
    CDbTable(const CDbTable&) = delete;
    CDbTable& operator=(const CDbTable&) = delete;

    CTxt Name;
    int NumFields = 0;  // number of columns
    int NumPrim = 0;    // number of entries in PrimKeys
    // 1-based indexes of the key columns in Fields, in key order.
    int PrimKeys[kMaxPrimKeys] = {};
    SPtrArray Fields;  // CDbField*, owned

    const char* GetName() const { return Name; }
    int GetFieldCount() const { return Fields.GetSize(); }
    // Null outside 0 .. count - 1.
    CDbField* GetField(int index) const;
    // Case-insensitive exact match; null / -1 when absent.
    CDbField* FindField(const char* name) const;
    int FindFieldIndex(const char* name) const;
    // The n-th column (from 0, in column order) that has the primary-key flag; null when none.
    CDbField* GetPrimKeyField(int n) const;

    // Appends a new column owned by the table and counts it in NumFields.
    CDbField* AddField(const char* name);
    // Appends a 1-based column index to the key list; -1 (nothing stored) when the list is
    // full: the flag on the column still marks it as a key column.
    int AddPrimKey(int index1);
};
