#pragma once
// CDataValueTable: a list of owned CDataValueSet with field definitions and a list of X
// ranges, written to a fixed-width comma-separated text file.
//
// A field definition is the text "name\ttype\twidth\tdecimals"; for a date-time field the
// decimals give the date-time text form number.

#include "Core/Text/DataValueSet.h"
#include "Core/Text/PtrArray.h"
#include "Core/Text/TxtArray.h"

enum DataValType {
    DVT_NONE = 0,  // a blank column
    DVT_TEXT = 1,
    DVT_INT = 2,
    DVT_FLOAT = 3,
    DVT_DATE = 4,
};

// One field definition read back.
struct SDataFld {
    CTxt Name;
    int Type = DVT_NONE;
    int Width = 0;
    int Decimals = 0;
};

class CDataValueTable : public SPtrArray {
  public:
    CDataValueTable();
    ~CDataValueTable() override;

    // The set of that name (any case); a new one when missing. A null name always makes a
    // new set, named "%07d" after the number of sets plus one. Null when out of memory.
    CDataValueSet* AddSet(const char* name);
    CDataValueSet* FindSet(const char* name) const;
    CDataValueSet* GetSet(int i) const;
    int GetNumSet() const { return GetSize(); }
    SPtrArray* GetSetArray() { return this; }

    // Appends a field definition and returns its index; -1 when the name is taken (logged in
    // "DataTable") or null.
    int AddFld(const char* name, DataValType type, int width, int decimals);
    int FindFld(const char* name) const;        // index, or -1
    const char* GetFld(int i) const;            // the definition text, or null
    int GetFldDef(int i, SDataFld& out) const;  // 0, or -1 when i is out of range
    int GetNumFld() const { return m_fld.GetSize(); }

    // Index of the new range, or -1.
    int AddXRange(float min, float max);
    // 0, or -1 when there is no float range i (min and max then get 1e9).
    int GetXRange(int i, float* min, float* max) const;
    int GetNumXRange() const { return m_xRange.GetNumVal(); }

    // Two-set table (X, Y): orders the pairs, with their X ranges, by Y (ascending, or
    // descending when descending != 0; missing Y values last). The number of pairs (the
    // shorter set's count), or -1 when the table does not have two sets.
    int SortY(int descending = 0);

    // From a two-column float table (X, Y) builds out: one row per distinct X value in
    // ascending order, with the mean of the Y values of that X (1e9 when none) and, when
    // series != 0, the 1-based series number. With SYS/SeriesUseValueRange each row also
    // gets an X range from the midpoint to the previous distinct value to the midpoint to the
    // next (the outer ends mirrored; a lone value spans +-0.5). The number of series; -1 not
    // two sets, -2 a column not float, -3 counts differ, -4 no usable output table.
    int CalcValueVariationsFlt(CDataValueTable* out, CTxt& err, int series);

    // Appends one line per set (value j in field j); a new or empty file gets the header
    // first. 0; 1 for a table without sets (nothing written); -1 (message in err) when the
    // file cannot be opened or written.
    int SaveToFile(const char* path, CTxt& err);

    void Release();
    void ReleaseSet();
    void ReleaseFld() { m_fld.RemoveAll(); }

  private:
    CDataValueSet m_xRange;
    CTxtArray m_fld;
};
