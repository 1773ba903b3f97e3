#pragma once
// Engine-neutral values, catalog records and errors of the SQL layer. Nothing here includes an
// engine header, so the database manager can use these types without seeing SQLite or ODBC.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// ODBC SQL data type codes (the same numbers as sql.h / sqlext.h), used by every engine of this
// layer to describe columns, so callers never need the engine headers.
namespace SqlType {
constexpr int Unknown = 0;
constexpr int Char = 1;
constexpr int Numeric = 2;
constexpr int Decimal = 3;
constexpr int Integer = 4;
constexpr int SmallInt = 5;
constexpr int Float = 6;
constexpr int Real = 7;
constexpr int Double = 8;
constexpr int DateTime = 9;
constexpr int VarChar = 12;
constexpr int TypeDate = 91;
constexpr int TypeTime = 92;
constexpr int TypeTimestamp = 93;
constexpr int LongVarChar = -1;
constexpr int Binary = -2;
constexpr int VarBinary = -3;
constexpr int LongVarBinary = -4;
constexpr int BigInt = -5;
constexpr int TinyInt = -6;
constexpr int Bit = -7;
constexpr int WChar = -8;
constexpr int WVarChar = -9;
constexpr int WLongVarChar = -10;
constexpr int Guid = -11;
}  // namespace SqlType

// A civil date and time without zone (what a TIMESTAMP column holds). All zero = none.
struct CSqlTimestamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // "YYYY-MM-DD HH:MM:SS", the form date columns of SQLite files store.
    std::string ToIso() const;
    // Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (also with 'T'); false when the text
    // is no such date or a field is out of range (the result is then left unchanged).
    static bool FromIso(const std::string& text, CSqlTimestamp& out);
    bool operator==(const CSqlTimestamp&) const = default;
};

enum class ESqlKind { Null, Int, Double, Text, Blob, Timestamp };

// One field value or statement parameter.
class CSqlValue {
  public:
    CSqlValue() = default;  // NULL
    static CSqlValue Null() { return CSqlValue(); }
    static CSqlValue Int(int64_t v);
    static CSqlValue Double(double v);
    static CSqlValue Text(std::string v);
    static CSqlValue Blob(std::vector<uint8_t> v);
    static CSqlValue Time(const CSqlTimestamp& v);

    ESqlKind Kind() const { return m_kind; }
    bool IsNull() const { return m_kind == ESqlKind::Null; }

    // Conversions; a value of another kind is converted (text parsed, NULL gives 0 / empty).
    int64_t AsInt() const;
    double AsDouble() const;
    // Integers in decimal, doubles in the shortest form that reads back exactly, timestamps in
    // ISO form, blobs as their bytes, NULL empty.
    std::string AsText() const;
    // A timestamp, or a text holding an ISO date; false otherwise.
    bool AsTimestamp(CSqlTimestamp& out) const;
    const std::vector<uint8_t>& BlobBytes() const { return m_blob; }

    bool operator==(const CSqlValue&) const = default;

  private:
    ESqlKind m_kind = ESqlKind::Null;
    int64_t m_int = 0;
    double m_double = 0;
    std::string m_text;
    std::vector<uint8_t> m_blob;
    CSqlTimestamp m_time;
};

// A column of a table (catalog) or of a result set.
struct CSqlColumnInfo {
    std::string name;
    int sqlType = SqlType::Unknown;  // SqlType code
    std::string typeName;            // the declared / driver type name, e.g. "VARCHAR(40)", "int4"
    int64_t size = 0;                // characters or precision; 0 when unknown
    int decimalDigits = 0;           // scale of numeric columns
    bool nullable = true;
    bool autoIncrement = false;
};

struct CSqlTableInfo {
    std::string name;    // as the engine stores it (PostgreSQL folds unquoted names to lower case)
    std::string schema;  // empty for SQLite
    std::string type;    // "TABLE" or "VIEW"
};

// A foreign key of a table: the referencing (from) side and the referenced (to) side, with its
// column pairs in key order.
struct CSqlForeignKey {
    std::string name;  // constraint name; may be empty (SQLite)
    std::string fromTable, toTable;
    std::vector<std::pair<std::string, std::string>> columns;  // (from column, to column)
};

// What a failure means for a caller's retry policy. The numbers are the database manager's
// result codes for these classes.
enum class ESqlErrorClass {
    None = 0,
    Other = -1,
    ConnectionLost = -97,  // 08S01, 08003, 08006, 08001, 57P01..57P03 (server shut down)
    Deadlock = -98,        // 40001, 40P01
    Timeout = -99,         // HYT00, HYT01, 57014
};

// Classifies a five-character SQLSTATE (empty: None).
ESqlErrorClass ClassifySqlState(const std::string& sqlState);
// The same, and a driver's general error (HY000) whose message tells of a lost connection (as
// psqlODBC reports a server that went away without a word) is ConnectionLost.
ESqlErrorClass ClassifySqlError(const std::string& sqlState, const std::string& message);

// A failure of the engine or driver. The message has passed MaskConnectionPassword.
struct CSqlError {
    std::string sqlState;  // five characters; "" when there was no failure
    int nativeCode = 0;    // engine's own code (SQLite result code, server error number)
    std::string message;

    bool Failed() const { return !sqlState.empty(); }
    ESqlErrorClass Class() const { return ClassifySqlError(sqlState, message); }
    // The statement's data was refused (a value too long or of the wrong type, a constraint
    // broken): sending it again fails again, whatever the connection does.
    bool RefusesData() const;
    void Clear() { *this = CSqlError(); }
    // Sets all three fields, masking passwords in the message.
    void Set(std::string state, int native, const std::string& text);
};

// Replaces the value of every password part of a connection string ("PWD=" or "PASSWORD=",
// any case, up to the next ';' or, for a value in braces, the closing brace) by asterisks.
// Safe on any text: error messages that echo a connection string pass through it.
std::string MaskConnectionPassword(const std::string& text);
