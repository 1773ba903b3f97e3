// Engine-neutral parts of the SQL layer: timestamps, values, SQLSTATE classes, password masking,
// declared types.

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Sql/SqlDeclaredType.h"
#include "Platform/Sql/SqlTypes.h"

// Each case parses into a timestamp pre-filled with 1s, so a rejected text must leave the target
// untouched: FromIso has to check the whole text before writing any field. Fractional seconds are
// accepted but dropped ("08:05:07.123456" gives second 7). 1900 is refused because a year
// divisible by 100 is a leap year only when it is also divisible by 400, while 2024 is a leap
// year.
TEST(SqlTimestamp, ParsesIsoFormsAndRejectsImpossibleDates) {
    struct Case {
        const char* text;
        bool ok;
        CSqlTimestamp expected;
    } cases[] = {
        {"2024-02-29 23:59:59", true, {2024, 2, 29, 23, 59, 59}},
        {"2024-03-01", true, {2024, 3, 1, 0, 0, 0}},
        {"2024-03-01T08:05", true, {2024, 3, 1, 8, 5, 0}},
        {"2024-03-01 08:05:07.123456", true, {2024, 3, 1, 8, 5, 7}},
        {"2023-02-29 00:00:00", false, {}},  // not a leap year
        {"1900-02-29", false, {}},
        {"2024-13-01", false, {}},
        {"2024-04-31", false, {}},
        {"2024-01-01 24:00:00", false, {}},
        {"2024-01-01 10:60", false, {}},
        {"2024-1-01", false, {}},
        {"01/02/2024", false, {}},
        {"2024-01-01 10:00:00x", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // The sentinel {1,1,1,1,1,1} matches no expected result, so a parser that wrote a partial
        // value before failing would be caught.
        CSqlTimestamp t{1, 1, 1, 1, 1, 1};
        EXPECT_EQ(CSqlTimestamp::FromIso(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.expected) << c.text;
        } else {
            EXPECT_EQ(t, (CSqlTimestamp{1, 1, 1, 1, 1, 1})) << "changed by " << c.text;
        }
    }
    // ToIso writes the space-separated form with two-digit fields and no fraction, the same form
    // FromIso reads back.
    EXPECT_EQ((CSqlTimestamp{2024, 3, 1, 8, 5, 7}).ToIso(), "2024-03-01 08:05:07");
}

TEST(SqlValue, ConvertsBetweenKinds) {
    EXPECT_EQ(CSqlValue::Int(-42).AsText(), "-42");
    EXPECT_EQ(CSqlValue::Text("12").AsInt(), 12);
    // Text to int truncates the fraction: "12.75" gives 12, not 13.
    EXPECT_EQ(CSqlValue::Text("12.75").AsInt(), 12);
    EXPECT_DOUBLE_EQ(CSqlValue::Text("12.5000").AsDouble(), 12.5);
    // A default CSqlValue reads as an empty string and as 0, not as a failure.
    EXPECT_EQ(CSqlValue().AsText(), "");
    EXPECT_EQ(CSqlValue().AsInt(), 0);
    // Doubles print in a form that reads back to the same number.
    for (double d : {0.1, 1.0 / 3, 1e300, -2.5e-12, 123456.789}) {
        // The text must read back through strtod to exactly the same double; a short fixed
        // precision would turn 1.0/3 or 123456.789 into a different number.
        std::string text = CSqlValue::Double(d).AsText();
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
    }
    CSqlTimestamp t;
    EXPECT_TRUE(CSqlValue::Text("2024-05-06 07:08:09").AsTimestamp(t));
    EXPECT_EQ(t, (CSqlTimestamp{2024, 5, 6, 7, 8, 9}));
    // Only text is parsed as a timestamp; an integer that looks like a date, such as 20240506, is
    // refused.
    EXPECT_FALSE(CSqlValue::Int(20240506).AsTimestamp(t));
    EXPECT_EQ(CSqlValue::Time({2024, 5, 6, 7, 8, 9}).AsText(), "2024-05-06 07:08:09");
    // Blob bytes pass into the text unchanged, including the embedded NUL, so the result has
    // length 3.
    EXPECT_EQ(CSqlValue::Blob({'a', 0, 'b'}).AsText(), std::string("a\0b", 3));
    EXPECT_TRUE(CSqlValue::Null().IsNull());
}

// The empty state gives None, and states outside the listed families, such as 23505 or 42601, give
// Other.
TEST(SqlError, ClassifiesSqlStatesForRetries) {
    struct Case {
        const char* state;
        ESqlErrorClass cls;
    } cases[] = {
        {"40001", ESqlErrorClass::Deadlock},
        {"40P01", ESqlErrorClass::Deadlock},
        {"HYT00", ESqlErrorClass::Timeout},
        {"HYT01", ESqlErrorClass::Timeout},
        {"57014", ESqlErrorClass::Timeout},
        {"08S01", ESqlErrorClass::ConnectionLost},
        {"08003", ESqlErrorClass::ConnectionLost},
        {"08006", ESqlErrorClass::ConnectionLost},
        {"08001", ESqlErrorClass::ConnectionLost},
        {"57P01", ESqlErrorClass::ConnectionLost},
        {"23505", ESqlErrorClass::Other},
        {"42601", ESqlErrorClass::Other},
        {"", ESqlErrorClass::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifySqlState(c.state), c.cls) << c.state;
    // psqlODBC's general error for a server gone without a word; other HY000 stay Other.
    const struct {
        const char* state;
        const char* message;
        ESqlErrorClass cls;
    } messages[] = {
        {"HY000",
         "server closed the connection unexpectedly\n\tThis probably means the server "
         "terminated abnormally",
         ESqlErrorClass::ConnectionLost},
        {"HY000", "could not receive data from server: Connection reset by peer",
         ESqlErrorClass::ConnectionLost},
        {"HY000", "no connection to the server", ESqlErrorClass::ConnectionLost},
        {"HY000", "invalid input syntax for type integer", ESqlErrorClass::Other},
        {"42601", "server closed the connection unexpectedly", ESqlErrorClass::Other},
    };
    // The message matters only for HY000: the same "server closed" text under 42601 stays Other.
    // ClassifySqlError and CSqlError::Set followed by Class must agree for every case.
    for (const auto& m : messages) {
        EXPECT_EQ(ClassifySqlError(m.state, m.message), m.cls) << m.message;
        CSqlError e;
        e.Set(m.state, 0, m.message);
        EXPECT_EQ(e.Class(), m.cls) << m.message;
    }
    // The class values are fixed at -97, -98 and -99; changing the enum would break callers that
    // compare against these numbers.
    EXPECT_EQ(static_cast<int>(ESqlErrorClass::ConnectionLost), -97);
    EXPECT_EQ(static_cast<int>(ESqlErrorClass::Deadlock), -98);
    EXPECT_EQ(static_cast<int>(ESqlErrorClass::Timeout), -99);

    CSqlError e;
    // Set masks the password in the message text, while the class still comes from the SQLSTATE
    // alone.
    e.Set("08S01", 7, "Connect=Driver=x;PWD=hunter22;");
    EXPECT_EQ(e.Class(), ESqlErrorClass::ConnectionLost);
    EXPECT_EQ(e.message.find("hunter22"), std::string::npos);
}

// A refused row is sent again in vain; a lost connection or a time-out is worth a retry.
TEST(SqlError, TellsRefusedDataFromFailuresWorthARetry) {
    // Data refusals are recognised across engines and states: 22xxx and 23xxx states, and SQLite
    // CHECK or datatype messages under S1000 or HY000. A locked database, a lost connection, a
    // time-out or a missing table is not a refusal.
    const struct {
        const char* state;
        const char* message;
        bool refused;
    } cases[] = {
        {"22001", "value too long for type character varying(255)", true},
        {"23514", "new row violates check constraint", true},
        {"23000", "CHECK constraint failed: x", true},
        {"S1000", "[SQLite]CHECK constraint failed: length(a) < 5 (19)", true},
        {"HY000", "datatype mismatch (20)", true},
        {"S1000", "database is locked (5)", false},
        {"08S01", "could not send data to server", false},
        {"HYT00", "Timeout expired", false},
        {"42S02", "no such table: Events", false},
    };
    for (const auto& c : cases) {
        CSqlError e;
        e.Set(c.state, 0, c.message);
        EXPECT_EQ(e.RefusesData(), c.refused) << c.state << " " << c.message;
    }
}

// The key match ignores case (PWD, Pwd, password). The spaces before '=' are kept, while the value
// and its trailing spaces up to ';' become ***. A braced value may hold ';' and "}}" as an escaped
// brace, and an unclosed brace masks to the end of the text. An empty value stays empty, and a
// line end stops the value just as ';' does.
TEST(SqlConnectionMask, HidesEveryPasswordPart) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Driver={PostgreSQL Unicode};Server=h;Uid=u;Pwd=s3cret;Database=d",
         "Driver={PostgreSQL Unicode};Server=h;Uid=u;Pwd=***;Database=d"},
        {"DSN=x;PWD=abc", "DSN=x;PWD=***"},
        {"dsn=x;password = abc ;uid=u", "dsn=x;password =***;uid=u"},
        {"Pwd={a;b}}c};Uid=u", "Pwd=***;Uid=u"},
        {"Pwd={never closed", "Pwd=***"},
        // Two strings in one text, and the line end of an error text stops the value.
        {"Connect=PWD=one;x\r\nagain PWD=two\r\nMessage=m",
         "Connect=PWD=***;x\r\nagain PWD=***\r\nMessage=m"},
        {"Pwd=;Uid=u", "Pwd=;Uid=u"},
        // Not a key: part of a longer name, or the word without '='.
        {"MYPWD=abc;password authentication failed", "MYPWD=abc;password authentication failed"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskConnectionPassword(c.in), c.out) << c.in;
}

TEST(SqlDeclaredType, GivesTypeCodeSizeAndDigits) {
    struct Case {
        const char* decl;
        int type;
        int64_t size;
        int digits;
    } cases[] = {
        {"VARCHAR(40)", SqlType::VarChar, 40, 0},
        {"char(10)", SqlType::VarChar, 10, 0},
        {"TEXT", SqlType::VarChar, 0, 0},
        {"MEMO", SqlType::LongVarChar, 0, 0},
        {"DATETIME", SqlType::TypeTimestamp, 0, 0},
        {"DATE", SqlType::TypeTimestamp, 0, 0},
        {"timestamp", SqlType::TypeTimestamp, 0, 0},
        {"INTEGER", SqlType::Integer, 0, 0},
        {"SMALLINT", SqlType::SmallInt, 0, 0},
        {"BYTE", SqlType::TinyInt, 0, 0},
        {"SINGLE", SqlType::Real, 0, 0},
        {"REAL", SqlType::Real, 0, 0},
        {"DOUBLE", SqlType::Double, 0, 0},
        {"double  precision", SqlType::Double, 0, 0},
        {"FLOAT", SqlType::Double, 0, 0},
        {"CURRENCY", SqlType::Numeric, 0, 0},
        {"MONEY", SqlType::Numeric, 0, 0},
        {"NUMERIC(19, 4)", SqlType::Numeric, 19, 4},
        {"YESNO", SqlType::Bit, 0, 0},
        {"BOOL", SqlType::Bit, 0, 0},
        {"LONGBINARY", SqlType::LongVarBinary, 0, 0},
        {"BLOB", SqlType::LongVarBinary, 0, 0},
        // SQLite's affinity rules for other names.
        {"UNSIGNED BIG INT", SqlType::Integer, 0, 0},
        {"NATIVE CHARACTER(70)", SqlType::VarChar, 70, 0},
        {"", SqlType::Unknown, 0, 0},
    };
    // size starts at 99 so that each case also checks that DescribeDeclaredType resets the size to
    // 0 when the declaration gives no length. CHAR maps to VarChar, "NUMERIC(19, 4)" gives size 19
    // and 4 digits despite the space, and unknown names fall back on whether they contain INT or
    // CHAR.
    for (const Case& c : cases) {
        CSqlColumnInfo col;
        col.size = 99;
        DescribeDeclaredType(c.decl, col);
        EXPECT_EQ(col.sqlType, c.type) << c.decl;
        EXPECT_EQ(col.size, c.size) << c.decl;
        EXPECT_EQ(col.decimalDigits, c.digits) << c.decl;
    }
}
