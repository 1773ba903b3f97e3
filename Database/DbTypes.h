#pragma once
// Type codes of the database manager: the ADO codes it keeps for ODBC sources, the DAO codes
// it keeps for file databases, the variant types its value formatting works with, and the
// mapping of the SQL layer's column descriptions to them.

#include "Platform/Sql/SqlTypes.h"

namespace AdoType {
constexpr int Empty = 0, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7,
              BSTR = 8, IDispatch = 9, Error = 10, Boolean = 11, Variant = 12, IUnknown = 13,
              Decimal = 14, TinyInt = 16, UnsignedTinyInt = 17, UnsignedSmallInt = 18,
              UnsignedInt = 19, BigInt = 20, UnsignedBigInt = 21, FileTime = 64, GUID = 72,
              Binary = 128, Char = 129, WChar = 130, Numeric = 131, UserDefined = 132, DBDate = 133,
              DBTime = 134, DBTimeStamp = 135, Chapter = 136, PropVariant = 138, VarNumeric = 139,
              VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203, VarBinary = 204,
              LongVarBinary = 205, Array = 8192;
}  // namespace AdoType

namespace DaoType {
constexpr int Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6, Double = 7,
              Date = 8, Binary = 9, Text = 10, LongBinary = 11, Memo = 12, GUID = 15;
}  // namespace DaoType

// Variant types of platform values.
enum : int {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_STREAM = 66,
    VT_STORAGE = 67,
    VT_STREAMED_OBJECT = 68,
    VT_STORED_OBJECT = 69,
    VT_BLOB_OBJECT = 70,
    VT_CF = 71,
    VT_CLSID = 72,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

// One platform value with its variant type.
struct CDbVariant {
    int vt = VT_EMPTY;
    CSqlValue value;
};

// ADO type code, defined size and precision of a column described by an ODBC source.
struct CDbColumnType {
    int type = 0;
    int len = 0;
    int precision = 0;
};
CDbColumnType AdoColumnType(const CSqlColumnInfo& c);
// DAO type code and size of a column of a file database: with declared (SQLite, which keeps
// only the declared type text) from the type text when there is one, else from the SQL type.
CDbColumnType DaoColumnType(const CSqlColumnInfo& c, bool declared);

// Column flags (DBF_*) of an ADO or a DAO type code.
unsigned short AdoTypeFlags(int adoType);
unsigned short DaoTypeFlags(int daoType);

// The variant type an ADO or DAO column delivers its values in; when the value's own kind does
// not fit the column's type (SQLite keeps any value in any column) the kind decides.
int AdoVariantType(int adoType, const CSqlValue& v);
int DaoVariantType(int daoType, const CSqlValue& v);

// What a value written into a column must become before it is bound.
enum class EDbValueKind { Text, Int, Float, Currency, Date, Bool, Blob };
EDbValueKind AdoValueKind(int adoType);
EDbValueKind DaoValueKind(int daoType);
