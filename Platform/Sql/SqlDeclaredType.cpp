/*
 * Maps a column's declared type text to an ODBC type code, a size and a scale.
 * DescribeDeclaredType first builds a normalized base name from the text before any '('. It then
 * reads the numbers inside the parentheses. Last, it looks the name up in kNames by exact match
 * and, when nothing matches, applies substring rules in a fixed order.
 */
#include "Platform/Sql/SqlDeclaredType.h"

#include <cctype>
#include <cstdlib>

namespace {

// One row of the exact-match table: a base name exactly as DescribeDeclaredType normalizes it, and
// the SqlType code it stands for.
struct TypeWord {
    const char* word;
    int sqlType;
};

// Whole type names first (the names of desktop database files included), then SQLite's own
// affinity rules by substring.
const TypeWord kNames[] = {
    {"CHAR", SqlType::VarChar},
    {"VARCHAR", SqlType::VarChar},
    {"NVARCHAR", SqlType::VarChar},
    {"NCHAR", SqlType::VarChar},
    {"CHARACTER", SqlType::VarChar},
    {"TEXT", SqlType::VarChar},
    {"STRING", SqlType::VarChar},
    {"MEMO", SqlType::LongVarChar},
    {"LONGTEXT", SqlType::LongVarChar},
    {"CLOB", SqlType::LongVarChar},
    {"DATE", SqlType::TypeTimestamp},
    {"DATETIME", SqlType::TypeTimestamp},
    {"TIMESTAMP", SqlType::TypeTimestamp},
    {"TIME", SqlType::TypeTime},
    {"INTEGER", SqlType::Integer},
    {"INT", SqlType::Integer},
    {"LONG", SqlType::Integer},
    {"INT4", SqlType::Integer},
    {"BIGINT", SqlType::BigInt},
    {"INT8", SqlType::BigInt},
    {"SMALLINT", SqlType::SmallInt},
    {"SHORT", SqlType::SmallInt},
    {"INT2", SqlType::SmallInt},
    {"BYTE", SqlType::TinyInt},
    {"TINYINT", SqlType::TinyInt},
    {"SINGLE", SqlType::Real},
    {"REAL", SqlType::Real},
    {"FLOAT4", SqlType::Real},
    {"DOUBLE", SqlType::Double},
    {"DOUBLE PRECISION", SqlType::Double},
    {"FLOAT", SqlType::Double},
    {"FLOAT8", SqlType::Double},
    {"CURRENCY", SqlType::Numeric},
    {"MONEY", SqlType::Numeric},
    {"NUMERIC", SqlType::Numeric},
    {"DECIMAL", SqlType::Decimal},
    {"BOOL", SqlType::Bit},
    {"BOOLEAN", SqlType::Bit},
    {"YESNO", SqlType::Bit},
    {"BIT", SqlType::Bit},
    {"LOGICAL", SqlType::Bit},
    {"LONGBINARY", SqlType::LongVarBinary},
    {"BLOB", SqlType::LongVarBinary},
    {"IMAGE", SqlType::LongVarBinary},
    {"BINARY", SqlType::Binary},
    {"VARBINARY", SqlType::VarBinary},
    {"GUID", SqlType::Guid},
    {"UUID", SqlType::Guid},
};

}  // namespace

void DescribeDeclaredType(const std::string& declared, CSqlColumnInfo& c) {
    // Base name: upper case, blanks folded, up to the '('.
    std::string base;
    size_t i = 0;
    // Stops at the first '(', so afterwards i indexes it, or equals the size when there is none;
    // "double   precision(10)" gives the base "DOUBLE PRECISION".
    for (; i < declared.size() && declared[i] != '('; ++i) {
        char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(declared[i])));
        if (ch == ' ' || ch == '\t') {
            // A blank is added only after a non-blank, so leading blanks vanish and runs of blanks
            // or tabs become one; a single trailing blank is trimmed below.
            if (!base.empty() && base.back() != ' ') base += ' ';
        } else {
            base += ch;
        }
    }
    while (!base.empty() && base.back() == ' ') base.pop_back();

    c.size = 0;
    c.decimalDigits = 0;
    // For "NUMERIC(19,4)", strtoll reads 19 and stops at ',', and strtol then reads 4;
    // "VARCHAR(40)" gives size 40 and scale 0, and text without digits gives 0.
    if (i < declared.size()) {  // "(size[,digits])"
        const char* p = declared.c_str() + i + 1;
        char* end = nullptr;
        c.size = strtoll(p, &end, 10);
        if (end && *end == ',') c.decimalDigits = static_cast<int>(strtol(end + 1, nullptr, 10));
    }

    c.sqlType = SqlType::Unknown;
    // An exact name wins over the substring rules, so "INT8" gives BigInt and "DOUBLE PRECISION"
    // gives Double even though they contain "INT" and "DOUB".
    for (const TypeWord& t : kNames)
        if (base == t.word) {
            c.sqlType = t.sqlType;
            return;
        }
    // A column with no declared type, such as an expression, stays Unknown instead of falling
    // through to Numeric.
    if (base.empty()) return;
    // The order of the tests decides names that hold several words: "INT" is tested first, so
    // "UNSIGNED BIG INT" and also "FLOATING POINT" become Integer; anything left, e.g. "NUMBER",
    // becomes Numeric.
    if (base.find("INT") != std::string::npos)
        c.sqlType = SqlType::Integer;
    else if (base.find("CHAR") != std::string::npos || base.find("CLOB") != std::string::npos ||
             base.find("TEXT") != std::string::npos)
        c.sqlType = SqlType::VarChar;
    else if (base.find("BLOB") != std::string::npos)
        c.sqlType = SqlType::LongVarBinary;
    else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
             base.find("DOUB") != std::string::npos)
        c.sqlType = SqlType::Double;
    else
        c.sqlType = SqlType::Numeric;
}
