#pragma once
// CDbField: one column of a table as the database manager knows it (from the database's
// catalogue or from the structure cache).

#include "Core/Text/Txt.h"

class CDbTable;

// Column flags (CDbField::Flg).
enum : unsigned short {
    DBF_PRIMKEY = 0x0001,
    DBF_TEXT = 0x0002,
    DBF_DATE = 0x0004,
    DBF_DAO = 0x0008,  // read from a file database's table definition
    DBF_LONGTEXT = 0x0010,
    DBF_INT = 0x0040,
    DBF_FLOAT = 0x0080,
    DBF_BOOL = 0x0100,
    DBF_CURRENCY = 0x0200,  // always with DBF_FLOAT
    DBF_LONG = 0x2000,      // memo or large binary
};

class CDbField {
  public:
    CTxt Name;
    CTxt Text2;  // empty after loading; kept for callers
    CTxt Text3;
    CTxt Mask;                       // display mask, empty unless the user of the field sets it
    int Len = 0;                     // defined size in bytes or characters
    int Len2 = 0;                    // a second size: 0 from the database, kept by the cache
    int Type = 0;                    // ODBC sources: ADO type code; file databases: DAO type code
    CTxt Buffer;                     // value buffer for callers, empty after loading
    CDbTable* Table = nullptr;       // owner
    CDbField* LinkTarget = nullptr;  // the column of another table this one refers to
    unsigned short MaxLen = 0;       // precision
    unsigned short Flg = 0;

    const char* GetName() const { return Name; }
    const char* GetMask() const { return Mask; }
    void SetMask(const char* mask) { Mask = mask; }
    int IsPrimKey() const { return (Flg & DBF_PRIMKEY) ? 1 : 0; }
    int IsText() const { return (Flg & DBF_TEXT) ? 1 : 0; }
    int IsDate() const { return (Flg & DBF_DATE) ? 1 : 0; }
};
