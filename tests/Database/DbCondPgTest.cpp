// Conditions and field texts through the PostgreSQL server of the test run (ODBC source).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Database/DbCond.h"
#include "Database/DbRecordSet.h"
#include "Platform/Sql/SqlConnection.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace {

// Skipped unless ctest's PostgreSQL fixture is running; creates lowercase tables through a direct
// ODBC connection, with an apostrophe in a name and a NULL timestamp, then opens a CDbMgr on the
// same connection string and requires the PostgreSQL provider.
class DbCondPg : public HomeTest {
  protected:
    void SetUp() override {
        if (!CPgTestDatabase::UnderFixture())
            GTEST_SKIP()
                << "PostgreSQL tests run under ctest, which starts the server (fixture pg)";
        QuietDatabaseSettings();
        pg.emplace();
        ASSERT_TRUE(pg->Ok()) << pg->Error();
        {
            CSqlError e;
            std::unique_ptr<CSqlConnection> conn =
                OpenOdbcConnection(pg->ConnectionString(), 10, e);
            ASSERT_TRUE(conn) << e.message;
            ASSERT_GE(conn->Execute(
                          "CREATE TABLE customers (custid INTEGER PRIMARY KEY, name VARCHAR(40),"
                          " phone CHAR(7));"
                          "CREATE TABLE orders (orderid INTEGER PRIMARY KEY,"
                          " custid INTEGER REFERENCES customers(custid),"
                          " amount DOUBLE PRECISION, placed TIMESTAMP);"
                          "INSERT INTO customers VALUES (1, 'Alice', '5551234'),"
                          " (2, 'O''Brien', '5559876');"
                          "INSERT INTO orders VALUES (100, 1, 12.5, '2024-01-15 10:00:00'),"
                          " (101, 2, 3, '2024-02-01 09:00:00'), (102, 2, 7, NULL);"),
                      0)
                << conn->LastError().message;
        }
        mgr.emplace();
        ASSERT_EQ(mgr->OpenConnection(0, err, nullptr, pg->ConnectionString().c_str()), 2) << err;
        ASSERT_EQ(mgr->GetProvider(), ProviderKind::PostgreSQL);
    }
    void TearDown() override { mgr.reset(); }  // before the test database is dropped

    // The rows of table that the condition on column selects; -100 when it is refused.
    int Rows(const char* table, const char* column, const char* value, int exact = 0) {
        CTxt cond;
        const CDbField* f = mgr->FindTable(table)->FindField(column);
        // The condition is written in the manager's provider dialect; -100 cannot be a row count,
        // so a refusal is never mistaken for zero rows.
        if (BuildSQLCond(f, value, cond, mgr->GetProvider(), exact) < 0) return -100;
        CDbRecordSet rs;
        const int n = mgr->OpenQuery(rs, table, err, cond, "", DBRS_COUNT);
        EXPECT_GE(n, 0) << err << " for " << cond;
        return n;
    }

    std::optional<CPgTestDatabase> pg;
    std::optional<CDbMgr> mgr;
    CTxt err;
};

TEST_F(DbCondPg, ConditionsSelectRowsAndInjectionAttemptsDoNot) {
    // amount 12.5, 3, 7: ">=7" and "<>3" each match 12.5 and 7; the range "~1~1" on custid matches
    // only order 100.
    EXPECT_EQ(Rows("orders", "amount", ">=7"), 2);
    EXPECT_EQ(Rows("orders", "amount", "<>3"), 2);
    EXPECT_EQ(Rows("orders", "custid", "~1~1"), 1);
    EXPECT_EQ(Rows("customers", "name", "O'Brien", 1), 1);

    // Quoted text values match nothing, non-text values that are not a number or date are refused,
    // and the final count of 3 shows orders intact.
    EXPECT_EQ(Rows("customers", "name", "' OR '1'='1", 1), 0);
    EXPECT_EQ(Rows("customers", "name", "x'; DROP TABLE orders; --", 1), 0);
    EXPECT_EQ(Rows("orders", "custid", "1; DROP TABLE orders"), -100);
    EXPECT_EQ(Rows("orders", "custid", "1 OR 1=1"), -100);
    EXPECT_EQ(Rows("orders", "placed", "01/01/2024 OR 1=1"), -100);
    CDbRecordSet rs;
    EXPECT_EQ(mgr->OpenQuery(rs, "orders", err, "", "", DBRS_COUNT), 3) << err;
}

TEST_F(DbCondPg, FieldTextsAndReportFieldsOfAnOdbcRecordSet) {
    // The mask turns "5559876" into "555-9876" (8 characters); "Phone" finds the lowercase column.
    mgr->FindTable("customers")->FindField("phone")->SetMask("###\\-####");
    CDbRecordSet rs;
    ASSERT_EQ(mgr->OpenQuery(rs, "customers", err, "custid = 2", "", DBRS_COUNT), 1) << err;
    CTxt v;
    EXPECT_EQ(GetFieldText(&*mgr, rs, "Phone", v), 8) << v;
    EXPECT_STREQ(v, "555-9876");
    EXPECT_EQ(RSGetReportFld(&*mgr, &rs, "name", v, 0), 7) << v;
    EXPECT_STREQ(v, "O'Brien");

    // The value goes back into a statement as one literal.
    ExpandFieldRefs(&*mgr, &rs, "Select * from customers where name = '%name%'", v);
    // The apostrophe from the field is doubled, and the statement then selects exactly one row.
    EXPECT_STREQ(v, "Select * from customers where name = 'O''Brien'");
    CDbRecordSet again;
    EXPECT_EQ(mgr->OpenQuery(again, nullptr, err, v, "", DBRS_COUNT), 1) << err;

    ASSERT_EQ(mgr->OpenQuery(rs, "orders", err, "orderid = 100", "", DBRS_COUNT), 1) << err;
    // The format "%Y-%m-%d %H:%M" yields "2024-01-15 10:00", 16 characters.
    EXPECT_EQ(GetRecordFieldValue(rs, "placed", v, "%Y-%m-%d %H:%M"), 16);
    EXPECT_STREQ(v, "2024-01-15 10:00");
}

}  // namespace
