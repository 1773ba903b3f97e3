// Platform values as text, number texts, type names, error reports: no database needed.

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/Ini.h"
#include "Core/Text/Txt.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"
#include "Database/DbUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// Tests that turn values into text and back with no database: VariantToText for each value type
// and format, the date format read once from the settings until ResetDateFormat, TextToNumber on
// the texts the formatting writes, ADO and DAO type names, the DAO error report with and without
// error information, and ADO system messages. Text is the shared helper: it pairs a type code with
// a value, formats it through VariantToText into a CTxt and returns a std::string that EXPECT_EQ
// can compare.
std::string Text(int vt, const CSqlValue& v, const char* fmt = "") {
    CTxt out;
    CDbUtil::VariantToText({vt, v}, fmt, out);
    return std::string(static_cast<const char*>(out));
}

TEST(DbVariantToText, FormsOfEachType) {
    // Also used with the text value below, so the time and text forms of a date can be checked
    // against the same moment.
    CSqlTimestamp ts{2008, 3, 3, 9, 5, 7};
    struct Case {
        int vt;
        CSqlValue value;
        const char* fmt;
        const char* expected;
    } cases[] = {
        {VT_NULL, CSqlValue::Null(), "", ""},
        {VT_I2, CSqlValue::Int(-7), "", "-7"},
        // Integers keep all 64 bits (the engines store them so).
        {VT_I4, CSqlValue::Int(5000000000LL), "", "5000000000"},
        {VT_I8, CSqlValue::Int(-5000000000LL), "", "-5000000000"},
        {VT_R8, CSqlValue::Double(1.5), "", "1.500000e+00"},
        {VT_R4, CSqlValue::Double(-0.25), "", "-2.500000e-01"},
        {VT_CY, CSqlValue::Double(-3.456), "", "(3.46)"},
        {VT_CY, CSqlValue::Double(12.5), "", "12.50"},
        {VT_CY, CSqlValue::Text("-$1,234.56"), "", "(1234.56)"},
        // A server's numeric text with four decimals is a plain number, not digits to join.
        {VT_CY, CSqlValue::Text("60.0000"), "", "60.00"},
        {VT_CY, CSqlValue::Text("1,234"), "", "1234.00"},
        {VT_DECIMAL, CSqlValue::Text("12.5"), "", "12.50"},
        {VT_DATE, CSqlValue::Time(ts), "%m/%d/%Y %H:%M:%S", "03/03/2008 09:05:07"},
        {VT_DATE, CSqlValue::Text("2008-03-03 09:05:07"), "%Y|%d|%A", "2008|03|Monday"},
        {VT_BSTR, CSqlValue::Text("abc"), "", "abc"},
        {VT_BOOL, CSqlValue::Int(1), "", "TRUE"},
        {VT_BOOL, CSqlValue::Int(0), "", "FALSE"},
        {VT_I1, CSqlValue::Int(-3), "", "-3"},
        {VT_UI1, CSqlValue::Int(10), "", "0x0A"},
        {VT_UI2, CSqlValue::Int(0xBEEF), "", "0xBEEF"},
        // All 32 bits in the eight digits.
        {VT_UI4, CSqlValue::Int(0x12345678), "", "0x12345678"},
        {VT_DISPATCH, CSqlValue::Int(1), "", "VT_DISPATCH"},
        {VT_UI8, CSqlValue::Int(1), "", "VT_UI8"},
        {VT_LPWSTR, CSqlValue::Int(1), "", "VT_LPWSTR"},
        {VT_CLSID, CSqlValue::Int(1), "", "VT_CLSID"},
        {VT_ARRAY | VT_UI1, CSqlValue::Blob({1, 2}), "", "Object Type17"},
        {VT_BYREF | VT_I4, CSqlValue::Int(1), "", "Pointer Type3"},
        {99, CSqlValue::Int(1), "", ""},
    };
    // The type code is printed when a case fails, because several cases share the same value.
    for (const Case& c : cases) EXPECT_EQ(Text(c.vt, c.value, c.fmt), c.expected) << "vt " << c.vt;
}

TEST(DbVariantToText, EmptyFormatUsesTheDateSettingReadOnce) {
    CTempHome home;
    // Clears the cached format so this test reads it fresh from its own home folder.
    CDbUtil::ResetDateFormat();
    CSqlValue v = CSqlValue::Time({2024, 1, 31, 0, 0, 0});
    // With no stored format, the default %m/%d/%Y is used and also written to the settings, as the
    // next lines check.
    EXPECT_EQ(Text(VT_DATE, v), "01/31/2024");
    std::string stored;
    ASSERT_EQ(IniFindValue("FORMAT", "DATE", stored, nullptr), 1);
    EXPECT_EQ(stored, "%m/%d/%Y");
    // The setting changes, but the cached format is kept until it is reset.
    IniWriteTxt("FORMAT", "DATE", "%d.%m.%Y");
    EXPECT_EQ(Text(VT_DATE, v), "01/31/2024");  // still the value read first
    CDbUtil::ResetDateFormat();
    // After the reset the new setting is read: 31 January 2024 becomes 31.01.2024.
    EXPECT_EQ(Text(VT_DATE, v), "31.01.2024");
}

// Number texts as the value formatting writes them. Parentheses mean a negative amount, TRUE and
// FALSE read as 1 and 0, and text after the number is ignored.
TEST(DbTextToNumber, ReadsTheTextsValuesAreShownIn) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"(12.5)", -12.5},     {" true", 1.0},    {"FALSE", 0.0},      {"-3", -3.0},
        {"1.500000e+00", 1.5}, {"(3.46)", -3.46}, {"  7.25 kg", 7.25}, {"abc", 0.0},
    };
    // "abc" gives 0.0, so a text that is not a number cannot be told apart from zero.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CDbUtil::TextToNumber(c.text), c.expected) << c.text;
    // What the value formatting writes reads back.
    EXPECT_DOUBLE_EQ(CDbUtil::TextToNumber(Text(VT_R8, CSqlValue::Double(-2.75)).c_str()), -2.75);
}

// The bool picks the ADO or the DAO name table. The ADO table answers an unknown code with
// Type:77, the DAO table with Type9.
TEST(DbTypeName, AdoAndDaoNames) {
    CTxt out;
    struct Case {
        bool ado;
        int type;
        const char* name;
    } cases[] = {
        {true, 3, "Integer"},       {true, 18, "UnsignedSmallInt "},
        {true, 135, "DBTimeStamp"}, {true, 139, "adVarNumeric"},
        {true, 8192, "Array"},      {true, 77, "Type:77"},
        {false, 1, "BOOL"},         {false, 12, "MEMO"},
        {false, 15, "GUID"},        {false, 9, "Type9"},
    };
    for (const Case& c : cases) {
        if (c.ado)
            CDbUtil::GetAdoTypeName(c.type, out);
        else
            CDbUtil::GetDaoTypeName(c.type, out);
        // The same out buffer is used for every case, so each call must replace what the one
        // before wrote.
        EXPECT_STREQ(out, c.name) << c.type;
    }
}

TEST(DbReportDaoError, WithAndWithoutErrorInformation) {
    CTempHome home;
    CTxt out;
    CDbDaoError e = CDbDaoError::Make(3078, "The table 'X' does not exist.");
    // With no error information, the report is built from the separate SCODE fields and a
    // diagnostic text.
    e.hasInfo = 0;
    // The result is the negated DAO code in both forms of the report.
    EXPECT_EQ(CDbUtil::ReportDaoError(e, 0x2, out), -3078);
    EXPECT_NE(strstr(out, "SCODE_CODE\t=3078\n"), nullptr) << out;
    EXPECT_NE(strstr(out, "SCODE_FACILITY\t=10\n"), nullptr) << out;
    EXPECT_NE(strstr(out, "SCODE_SEVERITY\t=1\n"), nullptr) << out;
    EXPECT_NE(strstr(out, "Diagnostic      =Unknown Table or Query Name\n"), nullptr) << out;

    e.hasInfo = 1;
    EXPECT_EQ(CDbUtil::ReportDaoError(e, 0x2, out), -3078);
    // With error information, the report is just the message followed by the code in parentheses.
    EXPECT_STREQ(out, "The table 'X' does not exist. (3078)");

    // Asking the user: the help question in a yes/no box.
    CScriptedUiHost host;
    // The answer IDNO declines help, so the box is the only thing shown.
    host.answers.push_back(IDNO);
    CDbUtil::ReportDaoError(e, 0x1, out);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "The table 'X' does not exist. (3078)\n\nWould you like to see help?");
    // MB_TYPEMASK isolates the button set from the other flags of the box type.
    EXPECT_EQ(host.boxes[0].type & MB_TYPEMASK, static_cast<unsigned>(MB_YESNO));
}

// For system messages, the dispatch range gives a numbered text and other codes give the code in
// hex.
TEST(DbAdoSysMessage, DispatchRangeAndUnknownCodes) {
    CTxt out;
    CDbAdoError::SysMessage(0x80040E14UL, out);
    EXPECT_STREQ(out, "IDispatch error #3092");
    CDbAdoError::SysMessage(0x80040200UL, out);  // number 0 does not count
    EXPECT_STREQ(out, "Unknown error 0x80040200");
    CDbAdoError::SysMessage(0x80004005UL, out);
    EXPECT_STREQ(out, "Unknown error 0x80004005");
}

}  // namespace
