/*
 * Maps a column described by the SQL layer (CSqlColumnInfo) to the column types of two type
 * systems, Ado and Dao, and maps those type numbers to DBF_ flag sets, variant types and
 * EDbValueKind values. AdoColumnType goes by the SQL type code, except that type names containing
 * money or currency force Currency. DaoColumnType first tries the declared type name against
 * kDeclared and only then the SQL type code. The variant mappings pick a variant type from the
 * column type and keep it only when the value's own kind fits; otherwise they use one derived from
 * the value.
 */
#include "Database/DbTypes.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "Database/DbField.h"
#include "Platform/Sql/SqlDeclaredType.h"

namespace {

// Driver sizes are 64-bit: negatives become 0 and anything above INT_MAX is pinned there, e.g.
// 4294967296 gives 2147483647.
int ClampSize(int64_t size) {
    if (size < 0) return 0;
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// Only the haystack is lowered; the needle is matched as given, so callers pass lower-case words,
// and "smallmoney" contains "money".
bool Contains(const std::string& haystack, const char* needle) {
    std::string h;
    for (char c : haystack) h += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return h.find(needle) != std::string::npos;
}

// Upper-case base word of a declared type ("VARCHAR(40)" -> "VARCHAR"), blanks folded.
std::string BaseWord(const std::string& declared) {
    std::string base;
    // Stops at the first '(' to drop the size part and folds runs of blanks to one, e.g. "varying
    // character(20)" gives "VARYING CHARACTER"; leading blanks vanish because base is still empty.
    for (char ch : declared) {
        if (ch == '(') break;
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (ch == ' ' || ch == '\t') {
            if (!base.empty() && base.back() != ' ') base += ' ';
        } else {
            base += ch;
        }
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return base;
}

// One entry of kDeclared: a base word as BaseWord yields it, the Dao type it maps to, and the
// length to report; a len of 0 or more is used as it stands.
struct DeclaredWord {
    const char* word;
    int type;
    int len;  // -1: the declared size, else 255
};

// Searched in order by exact match on the whole base word, so "INT" does not match "INTEGER" and
// "DOUBLE PRECISION" needs its own entry; BIGINT and INT8 get the same 4-byte Long as INTEGER, and
// words absent here fall through to the SQL type code.
const DeclaredWord kDeclared[] = {
    {"CHAR", DaoType::Text, -1},
    {"VARCHAR", DaoType::Text, -1},
    {"NVARCHAR", DaoType::Text, -1},
    {"NCHAR", DaoType::Text, -1},
    {"CHARACTER", DaoType::Text, -1},
    {"VARYING CHARACTER", DaoType::Text, -1},
    {"TEXT", DaoType::Text, -1},
    {"STRING", DaoType::Text, -1},
    {"MEMO", DaoType::Memo, 0},
    {"LONGTEXT", DaoType::Memo, 0},
    {"LONGCHAR", DaoType::Memo, 0},
    {"CLOB", DaoType::Memo, 0},
    {"NTEXT", DaoType::Memo, 0},
    {"DATE", DaoType::Date, 8},
    {"DATETIME", DaoType::Date, 8},
    {"TIMESTAMP", DaoType::Date, 8},
    {"TIME", DaoType::Date, 8},
    {"INTEGER", DaoType::Long, 4},
    {"INT", DaoType::Long, 4},
    {"LONG", DaoType::Long, 4},
    {"INT4", DaoType::Long, 4},
    {"COUNTER", DaoType::Long, 4},
    {"AUTOINCREMENT", DaoType::Long, 4},
    {"BIGINT", DaoType::Long, 4},
    {"INT8", DaoType::Long, 4},
    {"SMALLINT", DaoType::Integer, 2},
    {"SHORT", DaoType::Integer, 2},
    {"INT2", DaoType::Integer, 2},
    {"BYTE", DaoType::Byte, 1},
    {"TINYINT", DaoType::Byte, 1},
    {"SINGLE", DaoType::Single, 4},
    {"REAL", DaoType::Single, 4},
    {"FLOAT4", DaoType::Single, 4},
    {"DOUBLE", DaoType::Double, 8},
    {"DOUBLE PRECISION", DaoType::Double, 8},
    {"FLOAT", DaoType::Double, 8},
    {"FLOAT8", DaoType::Double, 8},
    {"NUMERIC", DaoType::Double, 8},
    {"DECIMAL", DaoType::Double, 8},
    {"CURRENCY", DaoType::Currency, 8},
    {"MONEY", DaoType::Currency, 8},
    {"BOOL", DaoType::Boolean, 1},
    {"BOOLEAN", DaoType::Boolean, 1},
    {"YESNO", DaoType::Boolean, 1},
    {"BIT", DaoType::Boolean, 1},
    {"LOGICAL", DaoType::Boolean, 1},
    {"LONGBINARY", DaoType::LongBinary, 0},
    {"BLOB", DaoType::LongBinary, 0},
    {"IMAGE", DaoType::LongBinary, 0},
    {"OLEOBJECT", DaoType::LongBinary, 0},
    {"BINARY", DaoType::Binary, -1},
    {"VARBINARY", DaoType::Binary, -1},
    {"GUID", DaoType::GUID, 16},
    {"UUID", DaoType::GUID, 16},
    {"UNIQUEIDENTIFIER", DaoType::GUID, 16},
};

// Int and Double values both fit every integer, boolean and float variant type; no range check is
// made, so a Double fits VT_I2.
bool IsNumberKind(const CSqlValue& v) {
    return v.Kind() == ESqlKind::Int || v.Kind() == ESqlKind::Double;
}

bool IsIsoText(const CSqlValue& v) {
    // A text value fits a date column when CSqlTimestamp::FromIso parses it; the parsed result in
    // ts is discarded.
    CSqlTimestamp ts;
    return v.Kind() == ESqlKind::Text && CSqlTimestamp::FromIso(v.AsText(), ts);
}

// The variant type of the value's own kind.
int KindVariantType(const CSqlValue& v) {
    // Blob maps to a byte array and Timestamp to VT_DATE; Text and any other kind read as a
    // string.
    switch (v.Kind()) {
        case ESqlKind::Null:
            return VT_NULL;
        case ESqlKind::Int:
            return VT_I8;
        case ESqlKind::Double:
            return VT_R8;
        case ESqlKind::Blob:
            return VT_ARRAY | VT_UI1;
        case ESqlKind::Timestamp:
            return VT_DATE;
        default:
            return VT_BSTR;
    }
}

// The column's variant type when the value fits it, else the value's own.
int FitVariantType(int vt, const CSqlValue& v) {
    // A null value stays VT_NULL whatever the column type.
    if (v.IsNull()) return VT_NULL;
    bool fits;
    switch (vt) {
        case VT_DATE:
            fits = v.Kind() == ESqlKind::Timestamp || IsIsoText(v);
            break;
        case VT_CY:
        case VT_DECIMAL:
            // Exact numerics arrive as text.
            fits = IsNumberKind(v) || v.Kind() == ESqlKind::Text;
            break;
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        case VT_BOOL:
        case VT_R4:
        case VT_R8:
            fits = IsNumberKind(v);
            break;
        case VT_ARRAY | VT_UI1:
            fits = v.Kind() == ESqlKind::Blob;
            break;
        case VT_BSTR:
            fits = v.Kind() == ESqlKind::Text;
            break;
        // Other variant types, including the -1 that DaoVariantType passes for an unlisted column
        // type, do not fit, so the value's kind decides.
        default:
            fits = false;
            break;
    }
    // E.g. VT_R8 with a Text value gives VT_BSTR, while VT_DATE with a Timestamp value keeps
    // VT_DATE.
    return fits ? vt : KindVariantType(v);
}

}  // namespace

CDbColumnType AdoColumnType(const CSqlColumnInfo& c) {
    CDbColumnType t;
    // The clamped size is used only by the character and binary cases, the numeric case and the
    // default.
    int size = ClampSize(c.size);
    // The type-name check runs before the SQL type code, so a DECIMAL column declared as money
    // becomes Currency.
    if (Contains(c.typeName, "money") || Contains(c.typeName, "currency")) {
        t = {AdoType::Currency, 8, 19};
        return t;
    }
    switch (c.sqlType) {
        case SqlType::Char:
            t = {AdoType::Char, size, 255};
            break;
        case SqlType::VarChar:
            t = {AdoType::VarChar, size, 255};
            break;
        case SqlType::LongVarChar:
            t = {AdoType::LongVarChar, size, 255};
            break;
        case SqlType::WChar:
            t = {AdoType::WChar, size, 255};
            break;
        case SqlType::WVarChar:
            t = {AdoType::VarWChar, size, 255};
            break;
        case SqlType::WLongVarChar:
            t = {AdoType::LongVarWChar, size, 255};
            break;
        case SqlType::Numeric:
        case SqlType::Decimal:
            // For exact numerics the fixed 19 goes in the size slot and the driver's size in the
            // third member.
            t = {AdoType::Numeric, 19, size};
            break;
        case SqlType::Integer:
            t = {AdoType::Integer, 4, 10};
            break;
        case SqlType::SmallInt:
            t = {AdoType::SmallInt, 2, 5};
            break;
        case SqlType::TinyInt:
            t = {AdoType::TinyInt, 1, 3};
            break;
        case SqlType::BigInt:
            t = {AdoType::BigInt, 8, 19};
            break;
        case SqlType::Real:
            t = {AdoType::Single, 4, 7};
            break;
        case SqlType::Float:
        case SqlType::Double:
            t = {AdoType::Double, 8, 15};
            break;
        case SqlType::Bit:
            // Bit is given size 2 here, while DaoColumnType gives it 1.
            t = {AdoType::Boolean, 2, 255};
            break;
        case SqlType::TypeDate:
            t = {AdoType::DBDate, 6, 10};
            break;
        case SqlType::TypeTime:
            t = {AdoType::DBTime, 6, 8};
            break;
        case SqlType::DateTime:
        case SqlType::TypeTimestamp:
            t = {AdoType::DBTimeStamp, 16, 19};
            break;
        case SqlType::Binary:
            t = {AdoType::Binary, size, 255};
            break;
        case SqlType::VarBinary:
            t = {AdoType::VarBinary, size, 255};
            break;
        case SqlType::LongVarBinary:
            t = {AdoType::LongVarBinary, size, 255};
            break;
        case SqlType::Guid:
            t = {AdoType::GUID, 16, 255};
            break;
        default:
            // Unknown SQL types read as VarChar of the driver's size.
            t = {AdoType::VarChar, size, 255};
            break;
    }
    return t;
}

CDbColumnType DaoColumnType(const CSqlColumnInfo& c, bool declared) {
    CDbColumnType t;
    int size = ClampSize(c.size);
    // ClampSize turns an unlimited size into INT_MAX, which becomes 0 here, so text and binary
    // columns report no size rather than INT_MAX.
    if (size == INT_MAX) size = 0;  // "unlimited" reads as no size
    // Only when declared is set and a type name exists is the base word looked up; on a match
    // DescribeDeclaredType re-reads the size from the full type name.
    if (declared && !c.typeName.empty()) {
        std::string base = BaseWord(c.typeName);
        for (const DeclaredWord& w : kDeclared) {
            if (base != w.word) continue;
            CSqlColumnInfo sized;
            DescribeDeclaredType(c.typeName, sized);
            int declaredSize = ClampSize(sized.size);
            t.type = w.type;
            // A -1 entry takes a positive declared size, e.g. 40 for a Text column read as 40,
            // else 255; fixed entries such as DATE give their own 8 and ignore the declared size.
            t.len = w.len >= 0 ? w.len : (declaredSize > 0 ? declaredSize : 255);
            return t;
        }
    }
    // Without a declared match the SQL type code decides; every case in this switch leaves the
    // third member 0.
    switch (c.sqlType) {
        case SqlType::Bit:
            return {DaoType::Boolean, 1, 0};
        case SqlType::TinyInt:
            return {DaoType::Byte, 1, 0};
        case SqlType::SmallInt:
            return {DaoType::Integer, 2, 0};
        case SqlType::Integer:
        case SqlType::BigInt:
            // BigInt is narrowed to a 4-byte Long, as kDeclared does for BIGINT.
            return {DaoType::Long, 4, 0};
        case SqlType::Real:
            return {DaoType::Single, 4, 0};
        case SqlType::Float:
        case SqlType::Double:
            return {DaoType::Double, 8, 0};
        case SqlType::Numeric:
        case SqlType::Decimal:
            // Exact numerics become Double unless the type name contains money or currency.
            if (Contains(c.typeName, "money") || Contains(c.typeName, "currency"))
                return {DaoType::Currency, 8, 0};
            return {DaoType::Double, 8, 0};
        case SqlType::DateTime:
        case SqlType::TypeDate:
        case SqlType::TypeTime:
        case SqlType::TypeTimestamp:
            return {DaoType::Date, 8, 0};
        case SqlType::Char:
        case SqlType::VarChar:
        case SqlType::WChar:
        case SqlType::WVarChar:
            return {DaoType::Text, size, 0};
        case SqlType::LongVarChar:
        case SqlType::WLongVarChar:
            return {DaoType::Memo, 0, 0};
        case SqlType::Binary:
        case SqlType::VarBinary:
            return {DaoType::Binary, size, 0};
        case SqlType::LongVarBinary:
            return {DaoType::LongBinary, 0, 0};
        case SqlType::Guid:
            return {DaoType::GUID, 16, 0};
        default:
            // An unlisted SQL type gives type number 0 with the clamped size.
            return {0, size, 0};
    }
}

// Exact numerics share DBF_INT with the integer types; DBTime, Binary and VarBinary are not listed
// and get 0.
unsigned short AdoTypeFlags(int t) {
    switch (t) {
        case AdoType::SmallInt:
        case AdoType::Integer:
        case AdoType::Decimal:
        case AdoType::TinyInt:
        case AdoType::UnsignedTinyInt:
        case AdoType::UnsignedSmallInt:
        case AdoType::UnsignedInt:
        case AdoType::BigInt:
        case AdoType::UnsignedBigInt:
        case AdoType::Numeric:
            return DBF_INT;
        case AdoType::Single:
        case AdoType::Double:
            return DBF_FLOAT;
        case AdoType::Currency:
            // Currency carries the float flag too, so a test for DBF_FLOAT also catches it.
            return DBF_CURRENCY | DBF_FLOAT;
        case AdoType::Date:
        case AdoType::DBDate:
        case AdoType::DBTimeStamp:
            return DBF_DATE;
        case AdoType::BSTR:
        case AdoType::GUID:
        case AdoType::Char:
        case AdoType::WChar:
        case AdoType::VarChar:
        case AdoType::VarWChar:
            return DBF_TEXT;
        case AdoType::Boolean:
            return DBF_BOOL;
        case AdoType::LongVarChar:
        case AdoType::LongVarWChar:
            // Long text carries DBF_LONG along with both text flags, while long binary carries
            // DBF_LONG alone.
            return DBF_LONG | DBF_LONGTEXT | DBF_TEXT;
        case AdoType::LongVarBinary:
            return DBF_LONG;
        default:
            return 0;
    }
}

// Binary and LongBinary fall to the default and get no flags, and Memo gets plain DBF_TEXT without
// DBF_LONGTEXT.
unsigned short DaoTypeFlags(int t) {
    switch (t) {
        case DaoType::Boolean:
            return DBF_BOOL;
        case DaoType::Byte:
        case DaoType::Integer:
        case DaoType::Long:
            return DBF_INT;
        case DaoType::Currency:
            return DBF_CURRENCY | DBF_FLOAT;
        case DaoType::Single:
        case DaoType::Double:
            return DBF_FLOAT;
        case DaoType::Date:
            return DBF_DATE;
        case DaoType::Text:
        case DaoType::Memo:
        case DaoType::GUID:
            return DBF_TEXT;
        default:
            return 0;
    }
}

// The column type picks a preferred variant type, which FitVariantType keeps only when the value's
// kind fits; unlisted types, the character kinds and GUID among them, prefer VT_BSTR.
int AdoVariantType(int t, const CSqlValue& v) {
    int vt;
    switch (t) {
        case AdoType::SmallInt:
            vt = VT_I2;
            break;
        case AdoType::Integer:
            vt = VT_I4;
            break;
        case AdoType::Single:
            vt = VT_R4;
            break;
        case AdoType::Double:
            vt = VT_R8;
            break;
        case AdoType::Currency:
            vt = VT_CY;
            break;
        case AdoType::Date:
        case AdoType::DBDate:
        case AdoType::DBTime:
        case AdoType::DBTimeStamp:
            vt = VT_DATE;
            break;
        case AdoType::Boolean:
            vt = VT_BOOL;
            break;
        case AdoType::Decimal:
        case AdoType::Numeric:
        case AdoType::VarNumeric:
            // Exact numerics prefer VT_DECIMAL, which a Text value also fits, since FitVariantType
            // accepts exact numerics arriving as text.
            vt = VT_DECIMAL;
            break;
        case AdoType::TinyInt:
            // TinyInt maps to signed VT_I1 here, while the Dao Byte maps to unsigned VT_UI1.
            vt = VT_I1;
            break;
        case AdoType::UnsignedTinyInt:
            vt = VT_UI1;
            break;
        case AdoType::UnsignedSmallInt:
            vt = VT_UI2;
            break;
        case AdoType::UnsignedInt:
            vt = VT_UI4;
            break;
        case AdoType::BigInt:
            vt = VT_I8;
            break;
        case AdoType::UnsignedBigInt:
            vt = VT_UI8;
            break;
        case AdoType::Binary:
        case AdoType::VarBinary:
        case AdoType::LongVarBinary:
            vt = VT_ARRAY | VT_UI1;
            break;
        default:
            vt = VT_BSTR;
            break;
    }
    return FitVariantType(vt, v);
}

// E.g. a Long column with an Int value gives VT_I4, and with a Text value VT_BSTR.
int DaoVariantType(int t, const CSqlValue& v) {
    int vt;
    switch (t) {
        case DaoType::Boolean:
            vt = VT_BOOL;
            break;
        case DaoType::Byte:
            vt = VT_UI1;
            break;
        case DaoType::Integer:
            vt = VT_I2;
            break;
        case DaoType::Long:
            vt = VT_I4;
            break;
        case DaoType::Currency:
            vt = VT_CY;
            break;
        case DaoType::Single:
            vt = VT_R4;
            break;
        case DaoType::Double:
            vt = VT_R8;
            break;
        case DaoType::Date:
            vt = VT_DATE;
            break;
        case DaoType::Binary:
        case DaoType::LongBinary:
            vt = VT_ARRAY | VT_UI1;
            break;
        case DaoType::Text:
        case DaoType::Memo:
        case DaoType::GUID:
            vt = VT_BSTR;
            break;
        default:
            vt = -1;  // no type: the value decides
            break;
    }
    return FitVariantType(vt, v);
}

// Unlike AdoTypeFlags, DBTime counts as a date here, and binary columns of every length are Blob.
EDbValueKind AdoValueKind(int t) {
    switch (t) {
        case AdoType::SmallInt:
        case AdoType::Integer:
        case AdoType::TinyInt:
        case AdoType::UnsignedTinyInt:
        case AdoType::UnsignedSmallInt:
        case AdoType::UnsignedInt:
        case AdoType::BigInt:
        case AdoType::UnsignedBigInt:
            return EDbValueKind::Int;
        case AdoType::Single:
        case AdoType::Double:
            return EDbValueKind::Float;
        case AdoType::Currency:
            return EDbValueKind::Currency;
        case AdoType::Date:
        case AdoType::DBDate:
        case AdoType::DBTime:
        case AdoType::DBTimeStamp:
            return EDbValueKind::Date;
        case AdoType::Boolean:
            return EDbValueKind::Bool;
        case AdoType::Binary:
        case AdoType::VarBinary:
        case AdoType::LongVarBinary:
            return EDbValueKind::Blob;
        default:
            return EDbValueKind::Text;  // exact numerics too: the server converts the digits
    }
}

// Text, Memo, GUID and any unlisted Dao type read as Text, and Byte counts as Int.
EDbValueKind DaoValueKind(int t) {
    switch (t) {
        case DaoType::Boolean:
            return EDbValueKind::Bool;
        case DaoType::Byte:
        case DaoType::Integer:
        case DaoType::Long:
            return EDbValueKind::Int;
        case DaoType::Currency:
            return EDbValueKind::Currency;
        case DaoType::Single:
        case DaoType::Double:
            return EDbValueKind::Float;
        case DaoType::Date:
            return EDbValueKind::Date;
        case DaoType::Binary:
        case DaoType::LongBinary:
            return EDbValueKind::Blob;
        default:
            return EDbValueKind::Text;
    }
}
