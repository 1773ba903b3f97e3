/*
 * Keeps a column of CDataValue in one contiguous block that grows in whole chunks, plus a view of
 * pointers into that block that can be sorted. Every store goes through Slot, which grows the
 * block with SetRam and raises the count, so writing past the end appends. Growing or rebuilding
 * the block moves every value and empties the view. So the order is CopyToSortArray, then one Sort
 * call, then optionally CopyFromSortArray, with no store in between. The file-local comparators
 * read those view entries and rank missing values last.
 */
#include "Core/Text/DataValueSet.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// The view holds CDataValue pointers, and the sort hands each comparator the address of an entry,
// so one dereference gives the value.
const CDataValue* SlotValue(const void* slot) {
    return *static_cast<const CDataValue* const*>(slot);
}

template <typename T>
int Sign(T a, T b) {
    // Gives -1, 0 or 1 from two comparisons rather than a subtraction, so integer operands cannot
    // overflow.
    return (a > b) - (a < b);
}

// Missing numbers (1e9, NaN) rank after every real one, so each order is a total one.
template <typename T>
int CompareNumbers(T a, T b) {
    const bool ma = std::isnan(a) || a == static_cast<T>(DV_EMPTY_FLOAT);
    const bool mb = std::isnan(b) || b == static_cast<T>(DV_EMPTY_FLOAT);
    // Example: a = 1e9 and b = 5 gives ma true and mb false, so Sign(true, false) = 1 and a sorts
    // after b. Two missing values compare equal.
    if (ma || mb) return Sign(ma, mb);
    return Sign(a, b);
}

int CompareFlt(const void* l, const void* r) {
    return CompareNumbers(SlotValue(l)->GetFloatVal(), SlotValue(r)->GetFloatVal());
}

int CompareDbl(const void* l, const void* r) {
    return CompareNumbers(SlotValue(l)->GetDoubleVal(), SlotValue(r)->GetDoubleVal());
}

int CompareInt(const void* l, const void* r) {
    const CDataValue* a = SlotValue(l);
    const CDataValue* b = SlotValue(r);
    // Unfilled values rank after filled ones, in the same way as missing numbers.
    if (!a->IsFilled() || !b->IsFilled()) return Sign(!a->IsFilled(), !b->IsFilled());
    int x = 0, y = 0;
    a->GetIntVal(&x);
    b->GetIntVal(&y);
    return Sign(x, y);
}

int CompareDate(const void* l, const void* r) {
    const CHLXDateTime* a = SlotValue(l)->GetDT();
    const CHLXDateTime* b = SlotValue(r)->GetDT();
    // A value without a date-time object ranks last. Compare over 6 fields is reduced to -1, 0 or
    // 1.
    if (!a || !b) return Sign(!a, !b);
    return Sign(a->CHLXDateTimePlain::Compare(b, 6), 0);
}

const SDataXYRange* RangeRec(const void* slot) {
    // In SortRngY each value is a pointer to an SDataXYRange record, not the record itself.
    return static_cast<const SDataXYRange*>(SlotValue(slot)->GetValPtr());
}

int CompareRngY(const void* l, const void* r) {
    const SDataXYRange* a = RangeRec(l);
    const SDataXYRange* b = RangeRec(r);
    if (!a || !b) return Sign(!a, !b);
    return CompareNumbers(a->Y, b->Y);
}

}  // namespace

CDataValueSet::CDataValueSet() = default;

CDataValueSet::CDataValueSet(const char* name) {
    SetName(name);
}

CDataValueSet::~CDataValueSet() {
    ReleaseData(1);
}

int CDataValueSet::SetRam(int i) {
    if (i < 0) return -1;
    if (i < m_ram) return 0;
    const int chunk = m_chunk > 0 ? m_chunk : kDefaultChunk;
    // Rounds up to whole chunks. With chunk 1000, i = 999 gives 1000 slots and i = 1000 gives
    // 2000. The long long product keeps a huge i from overflowing before the INT_MAX check.
    const long long slots = (static_cast<long long>(i) / chunk + 1) * chunk;
    if (slots > INT_MAX) return -1;
    // The count is unchanged. Slots from m_num upward are default-constructed until something
    // stores into them.
    CDataValue* block = new CDataValue[static_cast<size_t>(slots)];
    // The moved long texts stay only as bulk in the old block, so they are freed once.
    for (int k = 0; k < m_num; ++k) block[k].TakeFrom(&m_data[k]);
    delete[] m_data;
    m_data = block;
    m_ram = static_cast<int>(slots);
    // The view pointed into the old block.
    m_sort.RemoveAll();
    return 0;
}

CDataValue* CDataValueSet::Slot(int i) {
    if (SetRam(i) < 0) return nullptr;
    // Storing past the end raises the count to i + 1. Any slots skipped between the old count and
    // i stay as default values.
    if (i >= m_num) m_num = i + 1;
    return &m_data[i];
}

int CDataValueSet::SetVal(const CDataValue* v, int i) {
    // A value of this set would move away if the block grows: copy it first.
    CDataValue own;
    // std::less gives a defined order even for pointers outside the block. A v inside [m_data,
    // m_data + m_num) would be left pointing into the freed block if Slot grows it.
    if (v && std::less_equal<const CDataValue*>()(m_data, v) &&
        std::less<const CDataValue*>()(v, m_data + m_num)) {
        own.SetVal(v);
        v = &own;
    }
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    // A null v clears the slot instead of copying.
    if (v)
        slot->SetVal(v);
    else
        slot->Clear();
    return i;
}

int CDataValueSet::SetIntVal(int n, int i) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetIntVal(n);
    return i;
}

int CDataValueSet::SetInt64Val(long long n, int i) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetInt64Val(n);
    return i;
}

int CDataValueSet::SetFloatVal(float x, int i) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetFloatVal(x);
    return i;
}

int CDataValueSet::SetDoubleVal(double x, int i) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetDoubleVal(x);
    return i;
}

int CDataValueSet::SetTxtVal(const char* s, int i, int trim) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetText(s, trim);
    return i;
}

int CDataValueSet::SetDTVal(const CHLXDateTimePlain* dt, int i) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetDT(dt);
    return i;
}

int CDataValueSet::SetPtr(void* p, int i) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetPtr(p);
    return i;
}

int CDataValueSet::SetEmpty(int i) {
    CDataValue* slot = Slot(i);
    if (!slot) return -1;
    slot->SetEmpty();
    return i;
}

int CDataValueSet::AddVal(const CDataValue* v) {
    // Passing the current count as the index makes every Add call an append that returns the new
    // last index.
    return SetVal(v, m_num);
}
int CDataValueSet::AddIntVal(int n) {
    return SetIntVal(n, m_num);
}
int CDataValueSet::AddInt64Val(long long n) {
    return SetInt64Val(n, m_num);
}
int CDataValueSet::AddFloatVal(float x) {
    return SetFloatVal(x, m_num);
}
int CDataValueSet::AddDoubleVal(double x) {
    return SetDoubleVal(x, m_num);
}
int CDataValueSet::AddTxt(const char* s, int trim) {
    return SetTxtVal(s, m_num, trim);
}
int CDataValueSet::AddDTVal(const CHLXDateTimePlain* dt) {
    return SetDTVal(dt, m_num);
}
int CDataValueSet::AddPtr(void* p) {
    return SetPtr(p, m_num);
}
int CDataValueSet::AddEmpty() {
    return SetEmpty(m_num);
}

CDataValue* CDataValueSet::GetVal(int i) const {
    // Returns a non-const pointer even from a const set, so callers may change the value in place.
    // Any pointer stays valid only until the block grows.
    return (i >= 0 && i < m_num) ? &m_data[i] : nullptr;
}

int CDataValueSet::GetValInt(int i, int* out) const {
    const CDataValue* v = GetVal(i);
    if (!v) {
        // An out-of-range index reads as 0 and returns 0.
        if (out) *out = 0;
        return 0;
    }
    return v->GetIntVal(out);
}

int CDataValueSet::GetValInt64(int i, long long* out) const {
    const CDataValue* v = GetVal(i);
    if (!v) {
        if (out) *out = 0;
        return 0;
    }
    return v->GetInt64Val(out);
}

float CDataValueSet::GetValFloat(int i) const {
    const CDataValue* v = GetVal(i);
    // Out of range reads as the missing-number value, the same as an empty float.
    return v ? v->GetFloatVal() : DV_EMPTY_FLOAT;
}

double CDataValueSet::GetValDouble(int i) const {
    const CDataValue* v = GetVal(i);
    return v ? v->GetDoubleVal() : DV_EMPTY_FLOAT;
}

int CDataValueSet::GetValTxt(int i, CTxt& out) const {
    const CDataValue* v = GetVal(i);
    if (!v) {
        out.Empty();
        return 0;
    }
    return v->GetValTxt(out);
}

CHLXDateTime* CDataValueSet::GetValDT(int i) const {
    CDataValue* v = GetVal(i);
    return v ? v->GetDT() : nullptr;
}

void* CDataValueSet::GetValPtr(int i) const {
    const CDataValue* v = GetVal(i);
    return v ? v->GetValPtr() : nullptr;
}

int CDataValueSet::IncValInt(int i, int n) {
    // This goes through Slot, so incrementing past the end adds the value. The returned 0 on
    // failure cannot be told apart from a sum of 0.
    CDataValue* slot = Slot(i);
    if (!slot) return 0;
    int cur = 0;
    // A value whose float reading is the missing value counts as 0.
    if (slot->GetFloatVal() != DV_EMPTY_FLOAT) slot->GetIntVal(&cur);
    // Wraps like the machine's integers instead of overflowing.
    const int sum = static_cast<int>(static_cast<unsigned>(cur) + static_cast<unsigned>(n));
    slot->SetIntVal(sum);
    return sum;
}

float CDataValueSet::IncValFlt(int i, float x) {
    CDataValue* slot = Slot(i);
    // Failure returns the missing value. An empty slot starts from 0, so IncValFlt(i, 2.5) on an
    // empty slot stores 2.5.
    if (!slot) return DV_EMPTY_FLOAT;
    float cur = slot->GetFloatVal();
    if (cur == DV_EMPTY_FLOAT) cur = 0;
    slot->SetFloatVal(cur + x);
    return cur + x;
}

CDataValue* CDataValueSet::FindValueByInt(int n) const {
    for (int i = 0; i < m_num; ++i) {
        // Only numeric values take part, compared as doubles. A stored 3.0 matches n = 3 but 3.5
        // does not.
        if (m_data[i].IsNumeric() && m_data[i].GetDoubleVal() == n) return &m_data[i];
    }
    return nullptr;
}

CDataValue* CDataValueSet::FindValueByFloat(float x) const {
    for (int i = 0; i < m_num; ++i)
        if (m_data[i].IsEqual(x)) return &m_data[i];
    return nullptr;
}

CDataValue* CDataValueSet::FindValueByDouble(double x) const {
    for (int i = 0; i < m_num; ++i)
        if (m_data[i].IsEqual(x)) return &m_data[i];
    return nullptr;
}

CDataValue* CDataValueSet::FindValueByText(const char* s) const {
    for (int i = 0; i < m_num; ++i)
        if (m_data[i].IsEqual(s)) return &m_data[i];
    return nullptr;
}

CDataValue* CDataValueSet::FindValueByDate(const CHLXDateTimePlain* dt, int depth) const {
    if (depth > 0) {
        for (int i = 0; i < m_num; ++i)
            if (m_data[i].IsEqual(dt, depth)) return &m_data[i];
        return nullptr;
    }
    // Negative and zero depths search from the end. Depth 0 compares 6 fields, and depth -3
    // compares 3.
    const int d = depth == 0 ? 6 : -depth;
    for (int i = m_num - 1; i >= 0; --i)
        if (m_data[i].IsEqual(dt, d)) return &m_data[i];
    return nullptr;
}

CDataValue* CDataValueSet::FindValueByTextSegment(const char* s, int n) const {
    if (!s) return nullptr;
    const int len = static_cast<int>(std::strlen(s));
    // n is clamped to [0, strlen(s)], so with n = 0 the first filled text value matches.
    if (n > len) n = len;
    if (n < 0) n = 0;
    for (int i = 0; i < m_num; ++i) {
        const CDataValue& v = m_data[i];
        if (!v.IsFilled() || !v.IsText() || v.GetTxtLen() < n) continue;
        const char* t = v.GetValTxtPtr();
        int k = 0;
        // Example: s = "Temp" with n = 3 matches a stored "temperature", because only 't', 'e',
        // 'm' are compared and case is ignored.
        while (k < n && std::tolower(static_cast<unsigned char>(t[k])) ==
                            std::tolower(static_cast<unsigned char>(s[k])))
            ++k;
        if (k == n) return &m_data[i];
    }
    return nullptr;
}

int CDataValueSet::FindSortValueByFloat(float x) const {
    // Searches the sorted view, not the block, so the result is a position in the view and is -1
    // until CopyToSortArray has run.
    for (int i = 0; i < m_sort.GetSize(); ++i) {
        const CDataValue* v = static_cast<const CDataValue*>(m_sort.GetAt(i));
        if (v && v->IsEqual(x)) return i;
    }
    return -1;
}

int CDataValueSet::CopyToSortArray() {
    // Any earlier view is dropped first, so the view always mirrors the current block in block
    // order.
    m_sort.RemoveAll();
    if (m_num == 0) return 0;
    if (m_sort.SetSize(m_num) < 0) return -1;
    for (int i = 0; i < m_num; ++i) m_sort.Add(&m_data[i]);
    return m_num;
}

void CDataValueSet::SortDbl() {
    m_sort.Sort(CompareDbl);
}
void CDataValueSet::SortFlt() {
    m_sort.Sort(CompareFlt);
}
void CDataValueSet::SortInt() {
    m_sort.Sort(CompareInt);
}
void CDataValueSet::SortDate() {
    m_sort.Sort(CompareDate);
}
void CDataValueSet::SortRngY() {
    m_sort.Sort(CompareRngY);
}

int CDataValueSet::CopyFromSortArray() {
    // Rejects a view that was not built from this block with the current count, for example one
    // emptied by a later growth.
    if (m_sort.GetSize() != m_num) return -1;
    if (m_num == 0) return 0;
    for (int i = 0; i < m_num; ++i) {
        // Only pointers into this block can be taken over.
        const auto at = reinterpret_cast<uintptr_t>(m_sort.GetAt(i));
        const auto begin = reinterpret_cast<uintptr_t>(m_data);
        if (at < begin || at >= begin + sizeof(CDataValue) * static_cast<size_t>(m_num) ||
            (at - begin) % sizeof(CDataValue) != 0)
            return -1;
    }
    // The new block is exactly m_num long. Each value is moved from the old slot the view names,
    // and the view entry is pointed at its new home.
    CDataValue* block = new CDataValue[static_cast<size_t>(m_num)];
    for (int i = 0; i < m_num; ++i) {
        block[i].TakeFrom(static_cast<CDataValue*>(m_sort.GetAt(i)));
        m_sort.SetAt(i, &block[i]);
    }
    delete[] m_data;
    m_data = block;
    m_ram = m_num;
    // With the chunk equal to the count, the next growth doubles the block. For 250 values,
    // SetRam(250) gives (250 / 250 + 1) * 250 = 500 slots.
    m_chunk = m_num;
    return m_num;
}

int CDataValueSet::CheckRange(int* first, int* last) const {
    if (!first || !last) return 0;
    if (m_num == 0) {
        *first = 0;
        *last = -1;
        return 0;
    }
    const int top = m_num - 1;
    // Example with 10 values: first = 12 and last = -1 become first = 9 and last = 9, so the
    // result is 1. first = 7 and last = 3 are swapped to 3..7, so the result is 5.
    if (*last < 0 || *last > top) *last = top;
    if (*first < 0) *first = 0;
    if (*first > top) *first = top;
    if (*first > *last) {
        const int t = *first;
        *first = *last;
        *last = t;
    }
    return *last - *first + 1;
}

int CDataValueSet::GetMinMax(int first, int last) {
    // The reset comes before the range check, so an empty set or range leaves both at the missing
    // value.
    m_min = m_max = DV_EMPTY_FLOAT;
    int counted = 0;
    if (CheckRange(&first, &last) == 0) return 0;
    for (int i = first; i <= last; ++i) {
        const float x = m_data[i].GetFloatVal();
        // NaN is skipped as well as 1e9, so min and max come from real numbers only.
        if (x == DV_EMPTY_FLOAT || std::isnan(x)) continue;
        if (counted == 0 || x < m_min) m_min = x;
        if (counted == 0 || x > m_max) m_max = x;
        ++counted;
    }
    return counted;
}

int CDataValueSet::GetMinMaxTime(CDataValueSet* out, CDataValue* min, CDataValue* max, int first,
                                 int last) const {
    // Writing into this set while reading from it could grow and move the block under the loop.
    if (out == this) return -1;
    const CDataValue* lo = nullptr;
    const CDataValue* hi = nullptr;
    const int n = CheckRange(&first, &last);
    for (int i = first; n > 0 && i <= last; ++i) {
        const CDataValue* v = &m_data[i];
        // Every value in the range is copied to out, filled or not. Only filled ones are
        // considered for lo and hi, and lo and hi are compared with CDataValue::Compare.
        if (out) out->AddVal(v);
        if (!v->IsFilled()) continue;
        if (!lo || v->Compare(lo) < 0) lo = v;
        if (!hi || v->Compare(hi) > 0) hi = v;
    }
    if (min) min->SetVal(lo);
    if (max) max->SetVal(hi);
    return n;
}

int CDataValueSet::CalcValueVariationsFltSort(CDataValueSet* out) const {
    if (!out || out == this) return -1;
    int added = 0;
    bool havePrev = false;
    float prev = 0;
    for (int i = 0; i < m_num; ++i) {
        const float x = m_data[i].GetFloatVal();
        if (x == DV_EMPTY_FLOAT) continue;
        // Only repeats of the immediately previous value are dropped. 1, 1, 2, 2, 1 appends 1, 2,
        // 1, and on a sorted set this leaves each value once.
        if (!havePrev || x != prev) {
            out->AddFloatVal(x);
            ++added;
        }
        prev = x;
        havePrev = true;
    }
    return added;
}

int CDataValueSet::CalcValueVariationsFltNoSort(CDataValueSet* out) const {
    if (!out || out == this) return -1;
    int added = 0;
    bool havePrev = false;
    float prev = 0;
    for (int i = 0; i < m_num; ++i) {
        const float x = m_data[i].GetFloatVal();
        if (x == DV_EMPTY_FLOAT) continue;
        // The extra lookup in out drops earlier repeats too, so 1, 2, 1 appends 1, 2. Each lookup
        // scans out, so the work grows with the square of the number of distinct values.
        if ((!havePrev || x != prev) && !out->FindValueByFloat(x)) {
            out->AddFloatVal(x);
            ++added;
        }
        prev = x;
        havePrev = true;
    }
    return added;
}

void CDataValueSet::ReleaseData(int values) {
    if (m_data && !values)
        for (int i = 0; i < m_num; ++i) m_data[i].SetBulk(1);
    delete[] m_data;
    m_data = nullptr;
    m_sort.RemoveAll();
    m_num = 0;
    m_ram = 0;
    // Everything except the name goes back to its initial state, including the chunk, the minimum
    // and maximum, and both user fields.
    m_chunk = kDefaultChunk;
    m_min = m_max = DV_EMPTY_FLOAT;
    m_user1 = 1;
    m_user2 = 0;
}
