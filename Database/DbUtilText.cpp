// Column type names, platform values as text, number texts as numbers.

#include <monetary.h>
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbUtil.h"

namespace {

// Cache of the FORMAT/DATE setting, filled on first use and cleared by ResetDateFormat.
bool g_dateFormatRead = false;
std::string g_dateFormat;

const char* DefaultDateFormat() {
    if (!g_dateFormatRead) {
        CTxt fmt;
        IniReadTxt("FORMAT", "DATE", "%m/%d/%Y", fmt);
        // Writing it back puts the default into the settings file when it is missing.
        IniWriteTxt("FORMAT", "DATE", fmt);
        g_dateFormat = fmt.GetData() ? fmt.GetData() : "";
        g_dateFormatRead = true;
    }
    return g_dateFormat.c_str();
}

// A money text as the engine gives it ("$1,234.50", "-3.46", "(3.46)", "12,50 EUR") read as a
// number: its digits and the last '.' or ',' followed by at most two digits as the fraction.
double MoneyTextValue(const std::string& text) {
    // A plain number ("60.0000", "-3.4567") as servers return numeric columns: read as it stands.
    {
        const char* begin = text.c_str();
        while (*begin == ' ') ++begin;
        char* end = nullptr;
        double plain = strtod(begin, &end);
        // A text that strtod reads in full (spaces around allowed) is taken as is. "inf" or "nan"
        // fail isfinite and fall through, where having no digits gives 0.
        if (end != begin) {
            while (*end == ' ') ++end;
            if (*end == '\0' && std::isfinite(plain)) return plain;
        }
    }
    // Any '-' or '(' anywhere makes the result negative: "(3.46)" gives -3.46.
    bool negative = text.find('-') != std::string::npos || text.find('(') != std::string::npos;
    std::string digits;
    size_t sep = std::string::npos;
    // All digits are joined. A '.' or ',' followed by one or two digits, then a non-digit or the
    // end, marks the fraction start; the last such mark wins. "$1,234.50": ",234" has three digits
    // and is skipped, ".50" marks position 4, "123450" becomes "1234.50", giving 1234.5.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else if (c == '.' || c == ',') {
            size_t n = 0;
            while (i + 1 + n < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[i + 1 + n])))
                ++n;
            if (n > 0 && n <= 2 &&
                (i + 1 + n == text.size() ||
                 !std::isdigit(static_cast<unsigned char>(text[i + 1 + n]))))
                sep = digits.size();
        }
    }
    // A text with no digits counts as 0.
    if (digits.empty()) return 0;
    if (sep != std::string::npos && sep < digits.size()) digits.insert(sep, ".");
    double v = strtod(digits.c_str(), nullptr);
    return negative ? -v : v;
}

double NumberOf(const CSqlValue& v) {
    // Text values go through the money reading, so currency texts from the engine still give
    // numbers.
    if (v.Kind() == ESqlKind::Text) return MoneyTextValue(v.AsText());
    return v.AsDouble();
}

int FormatDate(const CSqlValue& v, const char* fmt, CTxt& out) {
    CSqlTimestamp ts;
    // A value that is not a timestamp is shown as its plain text.
    if (!v.AsTimestamp(ts)) {
        out = v.AsText().c_str();
        return out.GetLength();
    }
    if (!fmt || !*fmt) fmt = DefaultDateFormat();
    struct tm tm = {};
    tm.tm_year = ts.year - 1900;
    tm.tm_mon = ts.month - 1;
    tm.tm_mday = ts.day;
    tm.tm_hour = ts.hour;
    tm.tm_min = ts.minute;
    tm.tm_sec = ts.second;
    tm.tm_isdst = -1;
    // Weekday and day of the year for the codes that show them.
    struct tm probe = tm;
    time_t t = timegm(&probe);
    if (t != static_cast<time_t>(-1)) {
        tm.tm_wday = probe.tm_wday;
        tm.tm_yday = probe.tm_yday;
    }
    char buf[512];
    // strftime returns 0 when the result does not fit in 512 bytes, and out is then empty.
    size_t n = strftime(buf, sizeof buf, fmt, &tm);
    out.SetTxtFixLen(buf, static_cast<int>(n));
    return out.GetLength();
}

// Names for variant types 21–31 in order, indexed by vt - 21, as kVtNames64 is by vt - 64 for
// 64–72.
const char* const kVtNames21[] = {"VT_UI8",         "VT_INT",   "VT_UINT",      "VT_VOID",
                                  "VT_HRESULT",     "VT_PTR",   "VT_SAFEARRAY", "VT_CARRAY",
                                  "VT_USERDEFINED", "VT_LPSTR", "VT_LPWSTR"};
const char* const kVtNames64[] = {
    "VT_FILETIME",      "VT_BLOB",        "VT_STREAM", "VT_STORAGE", "VT_STREAMED_OBJECT",
    "VT_STORED_OBJECT", "VT_BLOB_OBJECT", "VT_CF",     "VT_CLSID"};

}  // namespace

void CDbUtil::ResetDateFormat() {
    g_dateFormatRead = false;
    g_dateFormat.clear();
}

const char* CDbUtil::BoolText(int value) {
    return value ? "TRUE" : "FALSE";
}

// Each case writes a fixed shape. Variant types not listed leave out empty. Array and by-reference
// types replace whatever the case wrote.
int CDbUtil::VariantToText(const CDbVariant& var, const char* dateFormat, CTxt& out) {
    const CSqlValue& v = var.value;
    out = "";
    switch (var.vt) {
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_I2:
        case VT_I1:
            out.Format("%hd", static_cast<short>(v.AsInt()));
            break;
        case VT_I4:
        case VT_I8:
            // All 64 bits: the engines keep integers of that size.
            out.Format("%lld", static_cast<long long>(v.AsInt()));
            break;
        case VT_R4:
        case VT_R8:
            // Floats are shown in exponent form: 1.5 gives "1.500000e+00".
            out.Format("%e", v.AsDouble());
            break;
        case VT_CY: {
            // Currency is rounded to cents and negatives are shown in brackets: -3.456 gives
            // "(3.46)".
            double d = std::round(NumberOf(v) * 100.0) / 100.0;
            if (d >= 0)
                out.Format("%.2f", d);
            else
                out.Format("(%.2f)", -d);
            break;
        }
        case VT_DATE:
            FormatDate(v, dateFormat, out);
            break;
        case VT_BSTR:
            out = v.AsText().c_str();
            break;
        case VT_BOOL:
            // A value kept as a double is true when nonzero, so 0.5 is TRUE and not truncated to
            // 0.
            out = BoolText(v.Kind() == ESqlKind::Double ? v.AsDouble() != 0 : v.AsInt() != 0);
            break;
        case VT_DECIMAL: {
            // The currency text of the process's locale.
            char buf[256];
            // strfmon "%n" uses the locale's national currency format. On failure (-1), out stays
            // empty.
            ssize_t n = strfmon(buf, sizeof buf, "%n", NumberOf(v));
            if (n >= 0) out.SetTxtFixLen(buf, static_cast<int>(n));
            break;
        }
        case VT_UI1:
            // Unsigned types are shown as hex of their width: 300 as VT_UI1 gives "0x2C".
            out.Format("0x%02hX", static_cast<unsigned short>(v.AsInt() & 0xFF));
            break;
        case VT_UI2:
            out.Format("0x%04hX", static_cast<unsigned short>(v.AsInt() & 0xFFFF));
            break;
        case VT_UI4:
            // All 32 bits in the eight digits.
            out.Format("0x%08X", static_cast<unsigned>(v.AsInt() & 0xFFFFFFFF));
            break;
        case VT_DISPATCH:
            out = "VT_DISPATCH";
            break;
        case VT_ERROR:
            out = "VT_ERROR";
            break;
        case VT_VARIANT:
            out = "VT_VARIANT";
            break;
        case VT_UNKNOWN:
            out = "VT_UNKNOWN";
            break;
        default:
            if (var.vt >= 21 && var.vt <= 31)
                out = kVtNames21[var.vt - 21];
            else if (var.vt >= 64 && var.vt <= 72)
                out = kVtNames64[var.vt - 64];
            break;
    }
    // The array bit is tested first, so a type with both bits shows as "Object Type…": 0x2003
    // gives "Object Type3".
    if (var.vt & VT_ARRAY)
        out.Format("Object Type%d", var.vt & ~VT_ARRAY);
    else if (var.vt & VT_BYREF)
        out.Format("Pointer Type%d", var.vt & ~VT_BYREF);
    return out.GetLength();
}

// Leading spaces and tabs are skipped. The TRUE and FALSE tests look only at the text's start, in
// any case. After '(' or '-', strtod reads the rest, so "(12.5)" gives -12.5.
double CDbUtil::TextToNumber(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    if (strncasecmp(text, "TRUE", 4) == 0) return 1.0;
    if (strncasecmp(text, "FALSE", 5) == 0) return 0.0;
    if (*text == '(' || *text == '-') return -strtod(text + 1, nullptr);
    return strtod(text, nullptr);
}

// Unknown codes give "Type<n>", with no colon as in the ADO names.
int CDbUtil::GetDaoTypeName(int type, CTxt& out) {
    switch (type) {
        case 1:
            out = "BOOL";
            break;
        case 2:
            out = "BYTE";
            break;
        case 3:
            out = "INTSHORT";
            break;
        case 4:
            out = "INTLONG";
            break;
        case 5:
            out = "CURRENCY";
            break;
        case 6:
            out = "FLOATSHORT";
            break;
        case 7:
            out = "FLOATLONG";
            break;
        case 8:
            out = "DATE";
            break;
        case 10:
            out = "TEXT";
            break;
        case 11:
            out = "LONGBINARY";
            break;
        case 12:
            out = "MEMO";
            break;
        case 15:
            out = "GUID";
            break;
        default:
            out.Format("Type%d", type);
            break;
    }
    return out.GetLength();
}

int CDbUtil::GetAdoTypeName(int type, CTxt& out) {
    static const struct {
        int code;
        const char* name;
    } kNames[] = {
        {0, "Empty"},
        {2, "SmallInt"},
        {3, "Integer"},
        {4, "Single"},
        {5, "Double"},
        {6, "Currency"},
        {7, "Date"},
        {8, "BSTR"},
        {9, "IDispatch"},
        {10, "Error"},
        {11, "Boolean"},
        {12, "Variant"},
        {13, "IUnknown"},
        {14, "Decimal"},
        {16, "TinyInt"},
        {17, "UnsignedTinyInt"},
        {18, "UnsignedSmallInt "},
        {19, "UnsignedInt"},
        {20, "BigInt"},
        {21, "UnsignedBigInt"},
        {64, "FileTime"},
        {72, "GUID"},
        {128, "Binary"},
        {129, "Char"},
        {130, "WChar"},
        {131, "Numeric"},
        {132, "UserDefined"},
        {133, "DBDate"},
        {134, "DBTime"},
        {135, "DBTimeStamp"},
        {136, "Chapter"},
        {138, "PropVariant"},
        {139, "adVarNumeric"},
        {200, "VarChar"},
        {201, "LongVarChar"},
        {202, "VarWChar"},
        {203, "LongVarWChar"},
        {204, "VarBinary"},
        {205, "LongVarBinary"},
        {8192, "Array"},
    };
    // A linear search through the table. Unknown codes give "Type:<n>".
    for (const auto& n : kNames)
        if (n.code == type) {
            out = n.name;
            return out.GetLength();
        }
    out.Format("Type:%d", type);
    return out.GetLength();
}

int CDbUtil::GetTypeName(const CDbMgr* mgr, int type, CTxt& out) {
    // Without a manager, or when it has no ODBC source, the DAO names are used.
    if (mgr && mgr->HasAdo()) return GetAdoTypeName(type, out);
    return GetDaoTypeName(type, out);
}
