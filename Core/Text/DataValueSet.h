#pragma once
// CDataValueSet: a named column of CDataValue stored in one block that grows in whole chunks,
// with a sorted view (pointers into the block) and the minimum and maximum of its floats.
//
// The sorted view is valid until the block changes (a set that grows moves its values).
// Indexes are 0-based; reads out of range give null, 0 or 1e9.

#include "Core/Text/DataValue.h"
#include "Core/Text/PtrArray.h"
#include "Core/Text/Txt.h"

// The record that SortRngY orders: an X value with its range and its Y value (the fourth
// float), and the place it came from.
struct SDataXYRange {
    float X;
    float RangeMin;
    float RangeMax;
    float Y;
    int Index;
};

class CDataValueSet {
  public:
    static constexpr int kDefaultChunk = 1000;

    CDataValueSet();
    explicit CDataValueSet(const char* name);
    ~CDataValueSet();
    CDataValueSet(const CDataValueSet&) = delete;
    CDataValueSet& operator=(const CDataValueSet&) = delete;

    CTxt& GetName() { return m_name; }
    const char* GetNameTxt() const { return m_name; }
    void SetName(const char* name) { m_name = name ? name : ""; }

    // Appending: each returns the new value's index, or -1 when the block cannot hold it.
    int AddVal(const CDataValue* v);
    int AddIntVal(int n);
    int AddInt64Val(long long n);
    int AddFloatVal(float x);
    int AddDoubleVal(double x);
    int AddTxt(const char* s, int trim = 0);
    int AddDTVal(const CHLXDateTimePlain* dt);
    int AddPtr(void* p);
    int AddEmpty();

    // Storing at index i (the block grows to hold it; count = max(count, i + 1)).
    // Each returns i, or -1 for a negative i or a block that cannot grow.
    int SetVal(const CDataValue* v, int i);
    int SetIntVal(int n, int i);
    int SetInt64Val(long long n, int i);
    int SetFloatVal(float x, int i);
    int SetDoubleVal(double x, int i);
    int SetTxtVal(const char* s, int i, int trim = 0);
    int SetDTVal(const CHLXDateTimePlain* dt, int i);
    int SetPtr(void* p, int i);
    int SetEmpty(int i);
    // Makes the block hold index i: one chunk at first, then (i / chunk + 1) * chunk slots.
    // 0, or -1 for a negative i or a slot count beyond the int range.
    int SetRam(int i);

    // Reading.
    CDataValue* GetVal(int i) const;
    int GetValInt(int i, int* out) const;
    int GetValInt64(int i, long long* out) const;
    float GetValFloat(int i) const;
    double GetValDouble(int i) const;
    int GetValTxt(int i, CTxt& out) const;  // the text's length; 0 (text empty) out of range
    CHLXDateTime* GetValDT(int i) const;
    void* GetValPtr(int i) const;
    int GetNumVal() const { return m_num; }
    int GetNumRam() const { return m_ram; }
    int GetChunk() const { return m_chunk; }

    // Add to value i (an unfilled or empty value counts as 0) and return the new value.
    int IncValInt(int i, int n);
    float IncValFlt(int i, float x);

    // First value equal to the argument, or null.
    CDataValue* FindValueByInt(int n) const;
    CDataValue* FindValueByFloat(float x) const;
    CDataValue* FindValueByDouble(double x) const;
    CDataValue* FindValueByText(const char* s) const;  // case-insensitive
    // depth > 0: the first equal value, comparing depth fields; otherwise the last one,
    // comparing -depth fields (0: all six).
    CDataValue* FindValueByDate(const CHLXDateTimePlain* dt, int depth) const;
    // First text value that starts with the first n characters of s (case-insensitive).
    CDataValue* FindValueByTextSegment(const char* s, int n) const;
    // Index in the sorted view of the first value equal to x, or -1.
    int FindSortValueByFloat(float x) const;

    // The sorted view: pointers to every value, in block order. Returns the count.
    int CopyToSortArray();
    SPtrArray& GetSortArray() { return m_sort; }
    // Order the sorted view; missing values (1e9, not a date ...) go last.
    void SortDbl();
    void SortFlt();
    void SortInt();
    void SortDate();
    // Values are pointers to SDataXYRange records; ordered by their Y.
    void SortRngY();
    // Rebuilds the block in the order of the sorted view, which then points into the new
    // block; the chunk becomes the count. The count, or -1 when the view is not one pointer
    // per value of this set.
    int CopyFromSortArray();

    // Clamps an index range to the values (a negative last means the last value) and puts it
    // in ascending order. The number of values in the range (0 for an empty set).
    int CheckRange(int* first, int* last) const;
    // Minimum and maximum of the float values other than 1e9 in the range (1e9 when none).
    // Returns how many values were counted.
    int GetMinMax(int first = 0, int last = -1);
    float GetMin() const { return m_min; }
    float GetMax() const { return m_max; }
    // The smallest and largest filled values of the range by Compare, copied into min and max
    // when given; every value examined is also added to out when given. The number examined.
    int GetMinMaxTime(CDataValueSet* out, CDataValue* min, CDataValue* max, int first = 0,
                      int last = -1) const;

    // Appends to out each float (not 1e9) that differs from the previous one: the distinct
    // values of a sorted set. The number appended.
    int CalcValueVariationsFltSort(CDataValueSet* out) const;
    // Appends each float (not 1e9) that differs from its predecessor and is not yet in out.
    int CalcValueVariationsFltNoSort(CDataValueSet* out) const;

    // Frees the block (values = 1: also each value's long text; 0: the texts belong to
    // someone else) and resets the set; the name stays.
    void ReleaseData(int values = 1);

    // Two integers the chart code keeps with a column.
    int m_user1 = 1;
    int m_user2 = 0;

  private:
    CDataValue* Slot(int i);  // SetRam(i) and count update; null when it fails

    CTxt m_name;
    CDataValue* m_data = nullptr;
    SPtrArray m_sort;
    int m_num = 0;
    int m_ram = 0;
    int m_chunk = kDefaultChunk;
    float m_min = DV_EMPTY_FLOAT;
    float m_max = DV_EMPTY_FLOAT;
};
