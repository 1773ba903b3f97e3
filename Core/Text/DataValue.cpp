/*
 * Implements the tagged value. Each setter except SetBulk goes through Become or Release, which
 * frees an owned heap text unless it is marked bulk and then zeroes the payload. The payload is
 * touched only through Load and Store at byte offsets 0 and 4. Getters convert across kinds, with
 * the float 1e9 standing for a missing or non-numeric number, and Compare chooses its rule from
 * this value's kind.
 */
#include "Core/Text/DataValue.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Core/Text/Txt.h"

namespace {

// Truncates toward zero and holds the result within the int range (NaN gives 0).
int ClampToInt(double d) {
    // Bounds are tested before the cast, because casting an out-of-range double is undefined: 3e9
    // gives INT_MAX and -2.7 gives -2.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

long long ClampToInt64(double d) {
    if (std::isnan(d)) return 0;
    // As a double, the maximum literal rounds to 2^63, so every value the cast could not hold is
    // caught here.
    if (d >= 9223372036854775807.0) return LLONG_MAX;
    if (d <= -9223372036854775808.0) return LLONG_MIN;
    return static_cast<long long>(d);
}

template <typename T>
int Sign(T a, T b) {
    // Gives -1, 0 or 1 without subtracting, so it cannot overflow; with a NaN both tests are false
    // and the result is 0.
    return (a > b) - (a < b);
}

// Case-insensitive comparison of two counted texts, as a C comparison: -1, 0, 1.
int CompareTxtNoCase(const char* a, int na, const char* b, int nb) {
    // Only the common prefix is compared; when it matches, the shorter text ranks first, so "ab"
    // against "ABC" gives -1.
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return Sign(na, nb);
}

// "%.4f" without trailing zeros (and point).
void AppendNumber(std::string& out, double v) {
    // %.4f prints every integer digit, and a double near 1e308 needs over 300 of them; 2.5 prints
    // "2.5000" and leaves as "2.5".
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    StripZeros(buf, 1);
    out += buf;
}

}  // namespace

CDataValue::~CDataValue() {
    Release();
}

void CDataValue::Release() {
    // Bulk text belongs to another value (see TakeFrom), so only a heap text without the bulk bit
    // is freed here.
    if ((m_flags & DV_TXTRAM) && !(m_flags & DV_BULK)) delete[] HeapTxt();
    std::memset(m_val, 0, sizeof m_val);
    m_flags = 0;
    m_txtLen = 0;
}

void CDataValue::Become(uint16_t flags) {
    Release();
    m_flags = flags;
}

void CDataValue::Clear() {
    Release();
}

void CDataValue::SetIntVal(int v) {
    Become(DV_FILLED | DV_INT);
    Store(0, v);
}

void CDataValue::SetInt64Val(long long v) {
    Become(DV_FILLED | DV_INT64);
    Store(0, v);
}

void CDataValue::SetFloatVal(float v) {
    // A float has no kind bit: filled with no kind bits is what IsFloat and the getters read as a
    // float.
    Become(DV_FILLED);
    Store(0, v);
}

void CDataValue::SetDoubleVal(double v) {
    Become(DV_FILLED | DV_DOUBLE);
    Store(0, v);
}

void CDataValue::SetPtr(void* p) {
    Become(DV_FILLED | DV_PTR);
    Store(0, p);
}

void CDataValue::SetDT(const CHLXDateTimePlain* dt) {
    if (!dt) {
        Release();
        return;
    }
    Become(DV_FILLED | DV_DATE);
    std::memcpy(m_val, dt, sizeof(CHLXDateTimePlain));
}

void CDataValue::SetRange(int min, int max) {
    Become(DV_FILLED | DV_RNGINT);
    Store(0, min);
    Store(4, max);
}

void CDataValue::SetRange(float min, float max) {
    Become(DV_FILLED | DV_RNGFLT);
    Store(0, min);
    Store(4, max);
}

void CDataValue::SetText(const char* s, int trim) {
    if (!s) s = "";
    const size_t len = std::strlen(s);
    // Up to 8 bytes fit the payload with no terminator, so "Price" goes inline with length 5; trim
    // applies only on the heap path.
    if (len <= sizeof m_val) {
        // s may point into this value's own payload: copy before releasing.
        unsigned char bytes[sizeof m_val] = {};
        std::memcpy(bytes, s, len);
        Become(DV_FILLED | DV_TXT);
        std::memcpy(m_val, bytes, sizeof m_val);
        m_txtLen = static_cast<uint16_t>(len);
        return;
    }
    char* copy = new char[len + 1];
    std::memcpy(copy, s, len + 1);
    size_t n = len;
    if (trim == 1) {
        TrimQuotes(copy, '"');
        n = static_cast<size_t>(TrimQuotes(copy, '^'));
    }
    // Become comes after the copy, so if s was this value's own heap text, it is freed only once
    // its bytes are safe.
    Become(DV_FILLED | DV_TXTRAM);
    Store(0, copy);
    // The length field holds 16 bits; a longer text is measured on its terminator.
    m_txtLen = static_cast<uint16_t>(n < 0xFFFF ? n : 0xFFFF);
}

void CDataValue::SetEmpty() {
    Become(DV_PTR);
}

void CDataValue::SetFloatEmpty() {
    // No flags and a payload of 1e9 is the exact state IsFloatEmpty tests; a filled 1e9 from
    // SetFloatVal does not match.
    Become(0);
    Store(0, DV_EMPTY_FLOAT);
}

void CDataValue::SetBulk(int on) {
    if (on)
        m_flags |= DV_BULK;
    else
        m_flags &= static_cast<uint16_t>(~DV_BULK);
}

void CDataValue::SetVal(const CDataValue* other, int trim) {
    if (other == this) return;
    if (!other) {
        Release();
        return;
    }
    // The text is copied out by its counted length, since inline text has no terminator, and
    // SetText then chooses inline or heap again.
    if (other->IsText() && other->IsFilled()) {
        const std::string text(other->GetValTxtPtr(), static_cast<size_t>(other->GetTxtLen()));
        SetText(text.c_str(), trim);
        return;
    }
    // Every other kind lives wholly in the payload.
    Become(other->m_flags & static_cast<uint16_t>(~(DV_TXT | DV_TXTRAM | DV_BULK)));
    std::memcpy(m_val, other->m_val, sizeof m_val);
}

void CDataValue::TakeFrom(CDataValue* other) {
    if (!other || other == this) return;
    Release();
    // A bitwise move that leaves both values pointing at the same heap text. Marking the source
    // bulk leaves the freeing to this value; a source that was already bulk passes its bulk bit
    // on, so neither value frees the text.
    std::memcpy(m_val, other->m_val, sizeof m_val);
    m_flags = other->m_flags;
    m_txtLen = other->m_txtLen;
    if (other->m_flags & DV_TXTRAM) other->m_flags |= DV_BULK;
}

int CDataValue::IsFloatEmpty() const {
    return !(m_flags & (DV_FILLED | DV_KIND)) && Load<float>(0) == DV_EMPTY_FLOAT ? 1 : 0;
}

int CDataValue::IsNumeric() const {
    if (!IsFilled()) return 0;
    // A date-time counts as numeric here.
    return (m_flags & (DV_TXT | DV_TXTRAM | DV_PTR | DV_RNGINT | DV_RNGFLT)) ? 0 : 1;
}

int CDataValue::IsInRange(int n) const {
    if (m_flags & DV_RNGINT) return Load<int>(0) <= n && n <= Load<int>(4) ? 1 : 0;
    if (m_flags & DV_RNGFLT) return IsInRange(static_cast<float>(n));
    return 0;
}

int CDataValue::IsInRange(float x) const {
    if (m_flags & DV_RNGFLT) return Load<float>(0) <= x && x <= Load<float>(4) ? 1 : 0;
    if (m_flags & DV_RNGINT) {
        // Widening to double keeps the integer bounds exact, where converting them to float could
        // round them.
        const double d = x;
        return Load<int>(0) <= d && d <= Load<int>(4) ? 1 : 0;
    }
    return 0;
}

int CDataValue::IsEqual(unsigned long n) const {
    if (!IsNumeric()) return 0;
    // The int is sign-extended, so a stored -1 equals ULONG_MAX.
    if (m_flags & DV_INT) return static_cast<unsigned long>(static_cast<long>(Load<int>(0))) == n;
    if (m_flags & DV_INT64) return static_cast<unsigned long>(Load<long long>(0)) == n;
    return GetDoubleVal() == static_cast<double>(n) ? 1 : 0;
}

int CDataValue::IsEqual(float x) const {
    return IsNumeric() && GetFloatVal() == x ? 1 : 0;
}

int CDataValue::IsEqual(double x) const {
    return IsNumeric() && GetDoubleVal() == x ? 1 : 0;
}

int CDataValue::IsEqual(const char* s) const {
    if (!s || !IsFilled() || !IsText()) return 0;
    const int n = static_cast<int>(std::strlen(s));
    // The lengths must match as well, because an equal but shorter prefix compares nonzero.
    return CompareTxtNoCase(GetValTxtPtr(), GetTxtLen(), s, n) == 0 ? 1 : 0;
}

int CDataValue::IsEqual(const CHLXDateTimePlain* dt, int depth) const {
    if (!dt || !IsFilled() || !IsDate()) return 0;
    return GetDT()->CHLXDateTimePlain::Compare(dt, depth) == 0 ? 1 : 0;
}

int CDataValue::GetIntVal(int* out) const {
    int v = 0;
    int result = 0;
    // Any filled value gives 1, even a text or a range; those reach the 1e9 from GetFloatVal, so
    // *out is 1000000000. A 64-bit value of 5e9 clamps to INT_MAX.
    if (IsFilled()) {
        result = 1;
        if (m_flags & DV_INT)
            v = Load<int>(0);
        else if (m_flags & DV_INT64)
            v = ClampToInt(static_cast<double>(Load<long long>(0)));
        else
            v = ClampToInt(GetFloatVal());
    }
    if (out) *out = v;
    return result;
}

int CDataValue::GetInt64Val(long long* out) const {
    long long v = 0;
    int result = 0;
    if (IsFilled()) {
        result = 1;
        if (m_flags & DV_INT64)
            v = Load<long long>(0);
        else if (m_flags & DV_INT)
            v = Load<int>(0);
        else
            v = ClampToInt64(GetDoubleVal());
    }
    if (out) *out = v;
    return result;
}

float CDataValue::GetFloatVal() const {
    if (!IsNumeric()) return DV_EMPTY_FLOAT;
    if (m_flags & DV_DOUBLE) return static_cast<float>(Load<double>(0));
    // With no kind bits, the payload itself is the float.
    if (!(m_flags & DV_KIND)) return Load<float>(0);
    return static_cast<float>(GetDoubleVal());
}

double CDataValue::GetDoubleVal() const {
    if (!IsNumeric()) return DV_EMPTY_FLOAT;
    if (m_flags & DV_INT) return Load<int>(0);
    if (m_flags & DV_INT64) return static_cast<double>(Load<long long>(0));
    if (m_flags & DV_DOUBLE) return Load<double>(0);
    if (m_flags & DV_DATE) return GetDT()->GetTime();
    return Load<float>(0);
}

int CDataValue::GetIntValMin() const {
    // A value that is not an integer range reports DV_NO_INT_BOUND, one below INT_MAX.
    return (m_flags & DV_RNGINT) ? Load<int>(0) : DV_NO_INT_BOUND;
}

int CDataValue::GetIntValMax() const {
    return (m_flags & DV_RNGINT) ? Load<int>(4) : DV_NO_INT_BOUND;
}

float CDataValue::GetFloatValMin() const {
    return (m_flags & DV_RNGFLT) ? Load<float>(0) : DV_EMPTY_FLOAT;
}

float CDataValue::GetFloatValMax() const {
    return (m_flags & DV_RNGFLT) ? Load<float>(4) : DV_EMPTY_FLOAT;
}

const char* CDataValue::GetValTxtPtr() const {
    if (m_flags & DV_TXTRAM) return HeapTxt();
    if (m_flags & DV_TXT) return reinterpret_cast<const char*>(m_val);
    return nullptr;
}

int CDataValue::GetTxtLen() const {
    if (m_flags & DV_TXTRAM) {
        // The stored length saturates at 0xFFFF (see SetText), so that value means the heap text
        // is measured with strlen.
        if (m_txtLen < 0xFFFF) return m_txtLen;
        const char* p = HeapTxt();
        return p ? static_cast<int>(std::strlen(p)) : 0;
    }
    return (m_flags & DV_TXT) ? m_txtLen : 0;
}

void* CDataValue::GetValPtr() const {
    return (m_flags & DV_PTR) ? Load<void*>(0) : nullptr;
}

CHLXDateTime* CDataValue::GetDT() {
    if (!(m_flags & DV_DATE)) return nullptr;
    return CHLXDateTime::FromPlain(reinterpret_cast<CHLXDateTimePlain*>(m_val));
}

const CHLXDateTime* CDataValue::GetDT() const {
    return const_cast<CDataValue*>(this)->GetDT();
}

void CDataValue::FormatTxt(std::string& out) const {
    out.clear();
    // Tested before the filled check, because the empty float is not filled.
    if (IsFloatEmpty()) {
        out = "Empty";
        return;
    }
    if (!IsFilled()) return;
    char buf[64];
    if (IsText()) {
        out.assign(GetValTxtPtr(), static_cast<size_t>(GetTxtLen()));
    } else if (m_flags & DV_INT) {
        // Signed: chart columns hold negative numbers too.
        std::snprintf(buf, sizeof buf, "%d", Load<int>(0));
        out = buf;
    } else if (m_flags & DV_INT64) {
        std::snprintf(buf, sizeof buf, "%lld", Load<long long>(0));
        out = buf;
    } else if (m_flags & DV_RNGFLT) {
        // A float range from 1.5 to 3 reads "~1.5~3".
        out += '~';
        AppendNumber(out, Load<float>(0));
        out += '~';
        AppendNumber(out, Load<float>(4));
    } else if (m_flags & DV_RNGINT) {
        std::snprintf(buf, sizeof buf, "%c%d%c%d", '~', Load<int>(0), '~', Load<int>(4));
        out = buf;
    } else if (m_flags & DV_DATE) {
        CTxt t;
        CHLXDateTime dt;
        dt = *GetDT();
        dt.GetTxt(t, DTF_MDY_TIME);
        out = static_cast<const char*>(t);
    } else if (m_flags & DV_PTR) {
        std::snprintf(buf, sizeof buf, "%p", Load<void*>(0));
        out = buf;
    } else {
        const double v = GetDoubleVal();
        // A filled float or double of 1e9 also prints "Empty".
        if (v == DV_EMPTY_FLOAT)
            out = "Empty";
        else
            AppendNumber(out, v);
    }
}

int CDataValue::GetValTxt(CString& out) const {
    std::string s;
    FormatTxt(s);
    out = s;
    return out.GetLength();
}

int CDataValue::GetValTxt(CTxt& out) const {
    std::string s;
    FormatTxt(s);
    out = s.c_str();
    return out.GetLength();
}

int CDataValue::Compare(const CDataValue* other) const {
    // An unfilled value ties with everything, while a filled one ranks above an unfilled one.
    if (!IsFilled()) return 0;
    // Something ranks above nothing.
    if (!other || !other->IsFilled()) return 1;
    // Floats and doubles compare as doubles; a non-numeric other gives 1e9, so 2.5 against a text
    // gives -1.
    if ((m_flags & DV_DOUBLE) || !(m_flags & DV_KIND))
        return Sign(GetDoubleVal(), other->GetDoubleVal());
    if (m_flags & DV_DATE) {
        if (!other->IsDate()) return 1;
        const int c = GetDT()->CHLXDateTimePlain::Compare(other->GetDT(), 6);
        return Sign(c, 0);
    }
    if (m_flags & DV_INT64) {
        long long a = 0, b = 0;
        GetInt64Val(&a);
        other->GetInt64Val(&b);
        return Sign(a, b);
    }
    if (IsText()) {
        // A non-text other compares as the empty text, so any non-empty text ranks above it.
        const char* b = other->IsText() ? other->GetValTxtPtr() : "";
        const int nb = other->IsText() ? other->GetTxtLen() : 0;
        return CompareTxtNoCase(GetValTxtPtr(), GetTxtLen(), b, nb);
    }
    // Integers, pointers and ranges end here, each read through GetIntVal: int 2 against float 2.7
    // gives 0, since 2.7 truncates to 2, and pointers and ranges read as 1000000000.
    int a = 0, b = 0;
    GetIntVal(&a);
    other->GetIntVal(&b);
    return Sign(a, b);
}
