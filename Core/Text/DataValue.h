#pragma once
// CDataValue: a small tagged value for chart data and table cells. It holds one of an integer,
// a 64-bit integer, a float, a double, a short (inline) or long (heap) text, a pointer, a
// date-time, an integer range or a float range, or nothing. The float 1e9 means "no value".
//
// Layout: an 8-byte payload, the flag bits and the text length. The payload is a plain byte
// block read and written through memcpy, so the value keeps its 12 bytes on 64-bit builds too
// (a pointer or a long text's address then takes all 8 payload bytes instead of the first 4).
//
// A setter replaces the value: it frees an owned long text and drops the bits of the previous
// kind, so a value never holds a payload that its flags read as something else.

#include <cstdint>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Compat.h"

class CTxt;

// Flag bits of CDataValue.
enum : uint16_t {
    DV_FILLED = 0x001,
    DV_INT = 0x002,
    DV_TXT = 0x004,     // up to 8 characters inline, no terminator
    DV_TXTRAM = 0x008,  // heap copy with terminator
    DV_PTR = 0x010,     // not owned
    DV_DATE = 0x020,
    DV_RNGINT = 0x040,
    DV_RNGFLT = 0x080,
    DV_BULK = 0x100,  // the long text belongs to someone else: never freed here
    DV_DOUBLE = 0x200,
    DV_INT64 = 0x400,
    DV_KIND = DV_INT | DV_TXT | DV_TXTRAM | DV_PTR | DV_DATE | DV_RNGINT | DV_RNGFLT | DV_DOUBLE |
              DV_INT64,
};

// The "no value" float of every chart column.
inline constexpr float DV_EMPTY_FLOAT = 1e9f;
// Integer range bound of a value that is not an integer range.
inline constexpr int DV_NO_INT_BOUND = 2147483646;

class CDataValue {
  public:
    CDataValue() = default;
    ~CDataValue();
    // Values are moved between blocks with TakeFrom; a copy would share the long text.
    CDataValue(const CDataValue&) = delete;
    CDataValue& operator=(const CDataValue&) = delete;

    // Setters: each stores the payload and makes the value filled and of its kind.
    void SetIntVal(int v);
    void SetInt64Val(long long v);
    void SetFloatVal(float v);
    void SetDoubleVal(double v);
    void SetPtr(void* p);
    void SetDT(const CHLXDateTimePlain* dt);  // null: not filled
    void SetRange(int min, int max);
    void SetRange(float min, float max);
    // Up to 8 characters inline, longer ones as a heap copy; trim = 1 trims a long text of
    // blanks, tabs and quotes and then of '^' at both ends. Null stores an empty text.
    void SetText(const char* s, int trim = 0);
    // Pointer kind with value 0, not filled.
    void SetEmpty();
    // The empty float (1e9), not filled.
    void SetFloatEmpty();
    void SetBulk(int on);
    // Copies other's value by kind (a long text as a new heap copy; trim as SetText).
    void SetVal(const CDataValue* other, int trim = 0);
    // Takes other's bytes as they are; other keeps its long text only as bulk (not freed).
    void TakeFrom(CDataValue* other);
    // Not filled, all bytes zero (an owned long text is freed).
    void Clear();

    // Flag tests.
    uint16_t GetFlags() const { return m_flags; }
    int IsFilled() const { return Has(DV_FILLED); }
    int IsText() const { return Has(DV_TXT | DV_TXTRAM); }
    int IsTextRam() const { return Has(DV_TXTRAM); }
    int IsDouble() const { return Has(DV_DOUBLE); }
    int IsFloat() const { return IsFilled() && !(m_flags & DV_KIND) ? 1 : 0; }
    int IsDate() const { return Has(DV_DATE); }
    int IsRange() const { return Has(DV_RNGINT | DV_RNGFLT); }
    int IsBulk() const { return Has(DV_BULK); }
    int IsInt() const { return Has(DV_INT); }
    int IsInt64() const { return Has(DV_INT64); }
    int IsPtr() const { return Has(DV_PTR); }
    // The empty float: not filled, no kind bits, payload 1e9.
    int IsFloatEmpty() const;
    // Filled and readable as a number (integer, 64-bit integer, float, double, date-time).
    int IsNumeric() const;

    // Whether the number lies within the stored range (bounds included); 0 when no range.
    int IsInRange(int n) const;
    int IsInRange(float x) const;

    // Equality with a number (numeric kinds), a text (text kinds, case-insensitive) or a
    // date-time compared to depth fields (date-time kind).
    int IsEqual(unsigned long n) const;
    int IsEqual(float x) const;
    int IsEqual(double x) const;
    int IsEqual(const char* s) const;
    int IsEqual(const CHLXDateTimePlain* dt, int depth) const;

    // 0 when not filled; otherwise *out = the integer (other kinds through their number,
    // truncated and held within the int range) and 1.
    int GetIntVal(int* out) const;
    // As GetIntVal, for the 64-bit integer.
    int GetInt64Val(long long* out) const;
    // The number (a date-time gives its packed time hhmmss); 1e9 when not filled or not numeric.
    float GetFloatVal() const;
    double GetDoubleVal() const;
    int GetIntValMin() const;
    int GetIntValMax() const;
    float GetFloatValMin() const;
    float GetFloatValMax() const;
    // The text (inline bytes are not terminated: use GetTxtLen); null when no text.
    const char* GetValTxtPtr() const;
    int GetTxtLen() const;
    void* GetValPtr() const;
    // The date-time payload seen as a full value; null when not a date-time.
    CHLXDateTime* GetDT();
    const CHLXDateTime* GetDT() const;

    // The value as text: empty when not filled, "Empty" for the 1e9 float, ranges as
    // "~min~max", a date-time in form 9. Returns the length.
    int GetValTxt(CString& out) const;
    int GetValTxt(CTxt& out) const;

    // -1, 0, 1 by this value's kind; 0 when this value is not filled.
    int Compare(const CDataValue* other) const;

  private:
    int Has(uint16_t bits) const { return (m_flags & bits) ? 1 : 0; }
    // Frees an owned long text and clears payload and flags.
    void Release();
    // Release, then the flags of the new kind.
    void Become(uint16_t flags);
    template <typename T>
    T Load(int at) const {
        T v;
        std::memcpy(&v, m_val + at, sizeof(T));
        return v;
    }
    template <typename T>
    void Store(int at, T v) {
        std::memcpy(m_val + at, &v, sizeof(T));
    }
    char* HeapTxt() const { return Load<char*>(0); }
    void FormatTxt(std::string& out) const;

    alignas(4) unsigned char m_val[8] = {};
    uint16_t m_flags = 0;
    uint16_t m_txtLen = 0;
};

static_assert(sizeof(CDataValue) == 12, "a data value is 12 bytes");
