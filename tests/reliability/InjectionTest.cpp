// Injection attempts: report conditions, field values and titles never change what an SQL
// statement, a launched program or a file path does.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "Core/Runtime/Launch.h"
#include "Database/DbCond.h"
#include "Database/DbField.h"
#include "Database/DbMgr.h"
#include "Database/DbTextRecordSet.h"
#include "Report/ReportEngine.h"
#include "tests/Report/ReportTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Outside quoted literals: no statement end, comment or double quote; quotes pair up.
bool OneLiteral(const std::string& sql) {
    // Each single quote toggles the quoted state, so a doubled quote inside a literal toggles
    // twice and stays inside. For example, 'a''b' ends unquoted and passes, while 'a'; fails at
    // the ';'. An unclosed quote fails at the end.
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == ';' || c == '"') return false;
        if (i + 1 < sql.size() &&
            ((c == '-' && sql[i + 1] == '-') || (c == '/' && sql[i + 1] == '*')))
            return false;
    }
    return !quoted;
}

// A field descriptor with just a name and type flags, enough for BuildSQLCond.
CDbField Column(const char* name, unsigned short flags) {
    CDbField f;
    f.Name = name;
    f.Flg = flags;
    return f;
}

// Values that try to close a literal, end a statement, add a comment or add an always-true OR.
const char* const kAttempts[] = {
    "' OR '1'='1",
    "x'; DROP TABLE Events; --",
    "1; DELETE FROM Events",
    "1 OR 1=1",
    "1/1/2008--",
    "~1/1/2008~2/1/2008 --",
    "01/01/2024 /* */",
    "\" OR \"\"=\"",
    "<>' OR ''='",
    "TRUE; --",
};

TEST(Injection, ConditionsKeepEachValueOneLiteralOrRefuseIt) {
    const CDbField columns[] = {Column("Name", DBF_TEXT), Column("Start", DBF_DATE),
                                Column("Level", DBF_INT), Column("Done", DBF_BOOL),
                                Column("Rate", DBF_FLOAT | DBF_CURRENCY)};
    const ProviderKind providers[] = {ProviderKind::File, ProviderKind::PostgreSQL,
                                      ProviderKind::SQLServer, ProviderKind::Oracle,
                                      ProviderKind::ODBC};
    // 5 columns × 5 providers × 10 values × 2 exact settings = 500 calls. Each is either refused
    // (negative, with a nonempty message) or built and must pass OneLiteral.
    int built = 0, refused = 0;
    for (const CDbField& field : columns)
        for (ProviderKind provider : providers)
            for (const char* value : kAttempts)
                for (int exact = 0; exact <= 1; ++exact) {
                    CTxt out;
                    const int n = BuildSQLCond(&field, value, out, provider, exact);
                    SCOPED_TRACE(std::string(field.GetName()) + " <- " + value);
                    if (n < 0) {
                        ++refused;
                        EXPECT_GT(out.GetLength(), 0);
                        continue;
                    }
                    ++built;
                    EXPECT_TRUE(OneLiteral(static_cast<const char*>(out))) << out;
                }
    // Every attempt on a text column is built as a literal; none on a number column is.
    EXPECT_GT(built, 0);
    EXPECT_GT(refused, 0);
    CTxt out;
    // Two dashes in a date would comment out the rest where dates go without delimiters.
    EXPECT_EQ(BuildSQLCond(&columns[1], "1/1/2008--", out, ProviderKind::PostgreSQL, 0), -3);
    EXPECT_STREQ(out, "BuildSQLCond: Value '1/1/2008--' for Field 'Start' is not a date");
}

class InjectionHome : public HomeTest {
  protected:
    CScriptedUiHost ui;
};

// Each attempt becomes both the single Name row and $Var. It is expanded bare, inside quotes, and
// inside a like pattern, and each expansion must succeed and pass OneLiteral.
TEST_F(InjectionHome, FieldValuesInStatementsStayOneLiteral) {
    CDbMgr mgr;
    for (const char* value : kAttempts) {
        SetTextRows(mgr, {"Name"}, {{value}});
        mgr.SetValue("$Var", value);
        for (const char* tmpl :
             {"SELECT * FROM T WHERE A = $Name", "SELECT * FROM T WHERE A = '$Name'",
              "SELECT * FROM T WHERE A like '%Name%' AND B = $Var"}) {
            CTxt sql;
            ASSERT_EQ(ExpandFieldRefs(&mgr, nullptr, tmpl, sql), 0);
            EXPECT_TRUE(OneLiteral(static_cast<const char*>(sql))) << value << " -> " << sql;
        }
    }
}

// If a shell ever read the ';', $( ), backticks, && or | in these commands, touch would create the
// marker file, which must never exist.
TEST_F(InjectionHome, TitlesAndArgumentsNeverRunAShell) {
    const std::string marker = home.File("pwned");
    const std::string attempts[] = {
        "!echo x; touch " + marker,           "!echo $(touch " + marker + ")",
        "!echo `touch " + marker + "`",       "!echo x && touch " + marker,
        "!echo \"x | touch " + marker + "\"",
    };
    for (const std::string& cmd : attempts) {
        const std::string waited = "<" + cmd;
        EXPECT_EQ(LaunchCmd(waited.c_str(), 0), 0) << cmd;  // echo ran, with everything as words
        EXPECT_FALSE(std::filesystem::exists(marker)) << cmd;
    }
    // The argument vector form gets the same check, with "; touch" passed as one argument to echo.
    EXPECT_EQ(LaunchArgs({"echo", "; touch " + marker}, 1, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// Names try parent folders, an absolute path and a detour through a subfolder. Run without a
// target must still write one file directly inside Reports.
TEST_F(InjectionHome, AReportNameStaysInsideTheReportsFolder) {
    CDbMgr mgr;
    SetTextRows(mgr, {"Name"}, {{"a"}});
    for (const char* name : {"../escaped", "../../escaped", "/tmp/escaped", "sub/../../escaped"}) {
        SCOPED_TRACE(name);
        RootPlainNode root;
        PlainNode* node = ParseReport(
            root, std::string("<Report Name=\"") + name + "\"><Line>@Name</Line></Report>");
        ASSERT_NE(node, nullptr);
        CReportEngine engine;
        engine.Reset(0);
        engine.SetDbMgr(&mgr);
        CTxt err;
        ASSERT_EQ(engine.LoadDefinition(node, err), 0);
        engine.Run(nullptr, nullptr, 1, err, 1);
        const std::string written = static_cast<const char*>(engine.fileName);
        // One file name inside Reports, whatever the name holds.
        ASSERT_EQ(written.rfind("Reports/", 0), 0u) << written;
        // Offset 8 is just past "Reports/", so any further '/' would mean a subfolder or an
        // escape.
        EXPECT_EQ(written.find('/', 8), std::string::npos) << written;
        EXPECT_TRUE(std::filesystem::exists(home.File(written)));
        EXPECT_FALSE(std::filesystem::exists(home.File("escaped.fpg")));
        EXPECT_FALSE(std::filesystem::exists("/tmp/escaped.fpg"));
    }
}

}  // namespace
