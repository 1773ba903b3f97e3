// Conditions from the users' short notation: the text of each form, refusals of values that
// would leave their literal, and the conditions run on a real SQLite file.

#include <gtest/gtest.h>

#include <string>

#include "Database/DbCond.h"
#include "Database/DbRecordSet.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

CDbField Column(const char* name, unsigned short flags) {
    CDbField f;
    f.Name = name;
    f.Flg = flags;
    return f;
}

const CDbField kName = Column("Name", DBF_TEXT);
const CDbField kStart = Column("Start", DBF_DATE);
const CDbField kLevel = Column("Level", DBF_INT);
const CDbField kRate = Column("Rate", DBF_FLOAT | DBF_CURRENCY);
const CDbField kDone = Column("Done", DBF_BOOL);

TEST(BuildSQLCond, WritesEachFormInTheProvidersDialect) {
    using P = ProviderKind;
    struct Case {
        const CDbField* field;
        const char* value;
        P provider;
        int exact;
        const char* expected;
    } cases[] = {
        // Text columns: containment with the provider's wildcards, equality when exact.
        {&kName, "abc", P::File, 0, "Name  like '*abc*'"},
        {&kName, "abc", P::SQLServer, 0, "Name  like '%abc%'"},
        {&kName, "abc", P::Oracle, 0, "Name  like '%abc%'"},
        {&kName, "abc", P::PostgreSQL, 0, "Name  like '*abc*'"},
        {&kName, "<>abc", P::File, 0, "Name  NOT like  '*abc*'"},
        {&kName, "<>abc", P::SQLServer, 0, "Name  NOT like  '%abc%'"},
        {&kName, "abc", P::File, 1, "Name  = 'abc'"},
        {&kName, "<>abc", P::File, 1, "Name  = '<>abc'"},
        {&kName, "~a~m", P::File, 0, "Name  between 'a' and 'm'"},
        {&kName, "~a~m~z", P::File, 1, "Name  between 'a' and 'm'"},
        // Double quotes, '#' and characters outside printable ASCII never pass.
        {&kName, "a\"b#c", P::File, 1, "Name  = 'abc'"},
        {&kName, "Caf\xc3\xa9\t", P::File, 0, "Name  like '*Caf*'"},
        // Dates: '#' for file databases, quotes for SQL Server and Oracle, none otherwise.
        {&kStart, "~01/01/2024~01/31/2024", P::File, 0,
         "Start  between #01/01/2024# and #01/31/2024 23:59#"},
        {&kStart, "~01/01/2024~01/31/2024", P::SQLServer, 0,
         "Start  between '01/01/2024' and '01/31/2024 23:59'"},
        {&kStart, "~01/01/2024~01/31/2024", P::PostgreSQL, 0,
         "Start  between 01/01/2024 and 01/31/2024"},
        {&kStart, ">=3/3/2008 09:00:00", P::File, 0, "Start  >= #3/3/2008 09:00:00#"},
        {&kStart, "2024-01-31", P::Oracle, 0, "Start  = '2024-01-31'"},
        // Other columns: the operator prefix, longest first, "=" without one.
        {&kLevel, ">=3", P::File, 0, "Level  >= 3"},
        {&kLevel, "<>5", P::File, 0, "Level  <> 5"},
        {&kLevel, "<=5", P::File, 0, "Level  <= 5"},
        {&kLevel, "<5", P::File, 0, "Level  < 5"},
        {&kLevel, ">5", P::File, 0, "Level  > 5"},
        {&kLevel, "=5", P::File, 0, "Level  = 5"},
        {&kLevel, "-7", P::File, 0, "Level  = -7"},
        {&kLevel, "~1~10", P::File, 0, "Level  between 1 and 10"},
        {&kRate, "<2.5e1", P::SQLServer, 0, "Rate  < 2.5e1"},
        {&kDone, "true", P::File, 0, "Done  = true"},
    };
    for (const Case& c : cases) {
        CTxt out;
        const int n = BuildSQLCond(c.field, c.value, out, c.provider, c.exact);
        EXPECT_STREQ(out, c.expected) << c.value;
        EXPECT_EQ(n, out.GetLength()) << c.value;
    }
}

TEST(BuildSQLCond, KeepsInjectionAttemptsInsideOneLiteralOrRefusesThem) {
    CTxt out;
    // A quote in a text value is doubled, so the value stays one literal.
    BuildSQLCond(&kName, "' OR '1'='1", out, ProviderKind::File, 1);
    EXPECT_STREQ(out, "Name  = ''' OR ''1''=''1'");
    BuildSQLCond(&kName, "x'; DROP TABLE Tasks; --", out, ProviderKind::SQLServer, 0);
    EXPECT_STREQ(out, "Name  like '%x''; DROP TABLE Tasks; --%'");

    // Values of other columns are not quoted: they must be a number or a date.
    struct Refusal {
        const CDbField* field;
        const char* value;
        ProviderKind provider;
        int code;
        const char* message;
    } refusals[] = {
        {&kLevel, "1; DROP TABLE x", ProviderKind::File, -2,
         "BuildSQLCond: Value '1; DROP TABLE x' for Field 'Level' is not a number"},
        {&kLevel, "' OR '1'='1", ProviderKind::File, -2,
         "BuildSQLCond: Value '' OR '1'='1' for Field 'Level' is not a number"},
        {&kLevel, "1 OR 1=1", ProviderKind::PostgreSQL, -2, nullptr},
        {&kLevel, "~1~2 OR 1=1", ProviderKind::File, -2, nullptr},
        {&kLevel, "", ProviderKind::File, -2, nullptr},
        {&kLevel, ">=", ProviderKind::File, -2, nullptr},
        {&kLevel, "=~1~2", ProviderKind::File, -2, nullptr},  // a prefix and a range
        {&kRate, "1e", ProviderKind::File, -2, nullptr},
        {&kDone, "yes", ProviderKind::File, -2, nullptr},
        {&kDone, "", ProviderKind::File, -2, nullptr},
        {&kStart, "01/01/2024; DROP TABLE x", ProviderKind::PostgreSQL, -3,
         "BuildSQLCond: Value '01/01/2024; DROP TABLE x' for Field 'Start' is not a date"},
        {&kStart, "01/01/2024 OR 1=1", ProviderKind::File, -3, nullptr},
        {&kStart, "Today", ProviderKind::SQLServer, -3, nullptr},
        {&kStart, "13/45/2024", ProviderKind::File, -3, nullptr},
        {&kStart, "~01/01/2024~", ProviderKind::File, -3, nullptr},
    };
    for (const Refusal& r : refusals) {
        out = "before";
        EXPECT_EQ(BuildSQLCond(r.field, r.value, out, r.provider, 0), r.code) << r.value;
        if (r.message) {
            EXPECT_STREQ(out, r.message);
        }
    }
    EXPECT_EQ(BuildSQLCond(nullptr, "1", out, ProviderKind::File, 0), -1);
}

TEST(ApplyDisplayMask, FillsTheMaskFromTheValue) {
    struct Case {
        const char* mask;
        const char* value;
        const char* expected;
    } cases[] = {
        {"###\\-####", "1234567", "123-4567"},
        {"###\\-####", "123456789", "123-4567"},  // the rest of the value is dropped
        {"###\\-####", "12", "12-"},              // literals still come when it runs out
        {"\\(###\\)\\ ###", "555123", "(555) 123"},
        {"\\(###\\) ###", "555123", "(555)123"},  // every unescaped character takes one
        {"##\\", "123", "12"},                    // a backslash at the end copies nothing
        {"", "123", ""},
    };
    for (const Case& c : cases) {
        CTxt v(c.value);
        ApplyDisplayMask(v, c.mask);
        EXPECT_STREQ(v, c.expected) << c.mask << " on " << c.value;
    }
}

// The conditions against a real SQLite file, with the columns as the manager loaded them.
class BuildSQLCondOnFile : public HomeTest {
  protected:
    void SetUp() override {
        QuietDatabaseSettings();
        const std::string path = home.File("tasks.sqlite");
        MakeSqliteFile(path,
                       "CREATE TABLE Tasks (ID INTEGER PRIMARY KEY, Name VARCHAR(40),"
                       " Level INTEGER, Rate DOUBLE);"
                       "INSERT INTO Tasks VALUES (1, 'Alpha', 1, 10.5), (2, 'O''Brien', 3, 0),"
                       " (3, 'Gamma', 5, 99.25);");
        ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 1) << err;
        tasks = mgr.FindTable("Tasks");
        ASSERT_NE(tasks, nullptr);
    }
    // The rows the condition on column selects; -100 when it is refused.
    int Rows(const char* column, const char* value, int exact = 0) {
        CTxt cond;
        if (BuildSQLCond(tasks->FindField(column), value, cond, mgr.GetProvider(), exact) < 0)
            return -100;
        CDbRecordSet rs;
        const int n = mgr.OpenQuery(rs, "Tasks", err, cond, "", DBRS_COUNT);
        EXPECT_GE(n, 0) << err << " for " << cond;
        return n;
    }
    CDbMgr mgr;
    CTxt err;
    CDbTable* tasks = nullptr;
};

TEST_F(BuildSQLCondOnFile, SelectsTheRowsTheNotationMeans) {
    EXPECT_EQ(Rows("Level", ">=3"), 2);
    EXPECT_EQ(Rows("Level", "<>5"), 2);
    EXPECT_EQ(Rows("Level", "~1~3"), 2);
    EXPECT_EQ(Rows("Rate", "<10.5"), 1);
    EXPECT_EQ(Rows("Name", "O'Brien", 1), 1);
    EXPECT_EQ(Rows("Name", "~A~H", 1), 2);
}

TEST_F(BuildSQLCondOnFile, InjectionAttemptsNeitherWidenTheResultNorRunStatements) {
    EXPECT_EQ(Rows("Name", "' OR '1'='1", 1), 0);
    EXPECT_EQ(Rows("Name", "x'; DROP TABLE Tasks; --", 1), 0);
    EXPECT_EQ(Rows("Level", "1; DROP TABLE Tasks"), -100);
    EXPECT_EQ(Rows("Level", "' OR '1'='1"), -100);
    EXPECT_EQ(Rows("Level", "1 OR 1=1"), -100);
    CDbRecordSet rs;
    EXPECT_EQ(mgr.OpenQuery(rs, "Tasks", err, "", "", DBRS_COUNT), 3) << err;
}

}  // namespace
