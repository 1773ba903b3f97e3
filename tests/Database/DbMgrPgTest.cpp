// The manager on the PostgreSQL server of the test run, through its ODBC driver: structure,
// typed writes, and the retry of a statement that runs out of time.

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTypes.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test is skipped unless ctest runs it under the PostgreSQL fixture. The tables are created
// through a direct ODBC connection: cats with one row, and an empty items table with a composite
// key and a foreign key.
class DbMgrPg : public HomeTest {
  protected:
    void SetUp() override {
        if (!CPgTestDatabase::UnderFixture()) GTEST_SKIP() << "PostgreSQL runs under ctest";
        ASSERT_TRUE(db.Ok()) << db.Error();
        QuietDatabaseSettings();
        CSqlError e;
        auto conn = OpenOdbcConnection(db.ConnectionString(), 10, e);
        ASSERT_TRUE(conn) << e.message;
        ASSERT_GE(
            conn->Execute("CREATE TABLE cats (id integer PRIMARY KEY, name varchar(40) NOT NULL);"
                          "CREATE TABLE items (item_id integer, part smallint, cat_id integer "
                          "REFERENCES cats(id), title varchar(30), notes text, start timestamp, "
                          "rate real, price numeric(10,2), PRIMARY KEY (item_id, part));"
                          "INSERT INTO cats VALUES (1, 'Work');"),
            0)
            << conn->LastError().message;
    }
    CPgTestDatabase db;
    CTxt err;
};

TEST_F(DbMgrPg, CatalogueTypesAndKeys) {
    CDbMgr mgr;
    // The two tables are loaded by connection string, and the provider and database name are read
    // from that string.
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, db.ConnectionString().c_str()), 2) << err;
    EXPECT_EQ(mgr.GetProvider(), ProviderKind::PostgreSQL);
    EXPECT_EQ(std::string(mgr.GetDbName()), db.Name());
    CDbTable* items = mgr.FindTable("items");
    ASSERT_NE(items, nullptr);
    struct Col {
        const char* name;
        int type;
        unsigned short flags;
    } cols[] = {
        {"item_id", AdoType::Integer, DBF_INT | DBF_PRIMKEY},
        {"part", AdoType::SmallInt, DBF_INT | DBF_PRIMKEY},
        {"title", AdoType::VarChar, DBF_TEXT},
        {"start", AdoType::DBTimeStamp, DBF_DATE},
        {"rate", AdoType::Single, DBF_FLOAT},
        {"price", AdoType::Numeric, DBF_INT},
    };
    for (const Col& c : cols) {
        CDbField* f = items->FindField(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->Type, c.type) << c.name;
        EXPECT_EQ(f->Flg, c.flags) << c.name;
    }
    // The varchar(30) length becomes Len 30, and the two-column primary key gives NumPrim 2.
    EXPECT_EQ(items->FindField("title")->Len, 30);
    EXPECT_EQ(items->NumPrim, 2);
}

TEST_F(DbMgrPg, OpenedAsAFileDatabaseTheOwnerPrefixIsDropped) {
    CDbMgr mgr;
    std::string path = "ODBC;" + db.ConnectionString();
    // The file route is taken through the "ODBC;" prefix. The stored connection text is "ODBC:"
    // followed by the prefixed string itself.
    ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 2) << err;
    EXPECT_EQ(mgr.GetProvider(), ProviderKind::PostgreSQL);
    EXPECT_EQ(std::string(mgr.GetConnTxt()), "ODBC:" + path);
    // The catalogue names tables with their owner prefix, which is removed, so only the bare name
    // is found.
    CDbTable* items = mgr.FindTable("items");  // "public.items" in the catalogue
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(mgr.FindTable("public.items"), nullptr);
    EXPECT_EQ(items->FindField("start")->Type, DaoType::Date);
    EXPECT_EQ(items->FindField("title")->Flg, DBF_TEXT | DBF_DAO);
    // This server's double-precision numbers are taken for currency.
    EXPECT_EQ(items->FindField("price")->Type, DaoType::Currency);
    EXPECT_EQ(items->FindField("rate")->Type, DaoType::Single);
    EXPECT_EQ(items->NumPrim, 2);
    EXPECT_EQ(mgr.GetLinkCount(), 0);  // relations are not read from this server
    CDbRecordSet rs;
    EXPECT_EQ(mgr.OpenQuery(rs, "cats", err, "", "", DBRS_COUNT), 1) << err;
}

TEST_F(DbMgrPg, TextValuesAreBoundAsTheColumnsTypes) {
    CDbMgr mgr;
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, db.ConnectionString().c_str()), 2) << err;
    CDbRecordSet rs;
    ASSERT_EQ(rs.OpenTableForAdd(&mgr, "items", 0, err), 0) << err;
    ASSERT_EQ(rs.AddNew(err), 0);
    // Every value is given as text and set by column name. item_id 7 and part 1 form the key of
    // the new row.
    const char* values[][2] = {{"item_id", "7"},
                               {"part", "1"},
                               {"cat_id", "1"},
                               {"title", "Report"},
                               {"start", "3/3/2008 09:00:00"},
                               {"rate", "0.5"},
                               {"price", "12.5"}};
    for (auto& v : values) ASSERT_EQ(rs.SetFieldValue(v[0], v[1], err), 0) << v[0] << err;
    ASSERT_EQ(rs.Update(1, err), 0) << err;

    ASSERT_EQ(mgr.OpenQuery(rs, "items", err, "item_id = 7", "", DBRS_COUNT), 1) << err;
    CTxt v;
    // The date text was stored as a timestamp. price reads back with the two decimals of
    // numeric(10,2), and rate reads back in exponent form.
    rs.GetFieldValueByName("start", v, DB_DATE_TIME_FORMAT);
    EXPECT_STREQ(v, "03/03/2008 09:00:00");
    rs.GetFieldValueByName("price", v, "");
    EXPECT_STREQ(v, "12.50");
    rs.GetFieldValueByName("rate", v, "");
    EXPECT_STREQ(v, "5.000000e-01");

    // An edit of the current row, written by its key.
    ASSERT_EQ(rs.SetFieldValue("title", "Summary", err), 0) << err;
    ASSERT_EQ(rs.Update(1, err), 0) << err;
    // Querying for the new title finds one row, so the update reached the row that was just added.
    ASSERT_EQ(mgr.OpenQuery(rs, "items", err, "title = 'Summary'", "", DBRS_COUNT), 1) << err;
}

TEST_F(DbMgrPg, TimedOutStatementIsRetriedOnceWithTheLongWait) {
    CDbMgr mgr;
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, db.ConnectionString().c_str()), 2) << err;
    // A 2-second sleep outlasts the 1-second limit. RunSQL logs "retry0" and runs the statement
    // again through SQLCmdWait with the 30-second wait, which succeeds. Each log line appears
    // once.
    mgr.SetCommandTimeout(1);  // the ordinary open gives up after a second
    mgr.SetTimeout(30);        // the long wait does not
    CDbRecordSet rs;
    // Attaching the recordset makes RunSQL use this manager's connection and timeouts.
    mgr.AttachRecordSet(rs);
    ASSERT_GE(rs.RunSQL("SELECT pg_sleep(2) AS slept", DBRS_COUNT, err), 0) << err;
    EXPECT_EQ(rs.GetRecordCount(), 1);
    std::string logs = AllLogs(home.Path());
    EXPECT_EQ(CountOf(logs, "RunSQL: Timeout - retry0 (SQL=SELECT pg_sleep(2) AS slept"), 1)
        << logs;
    EXPECT_EQ(CountOf(logs, "SQLCmdWait: Open, SQL=SELECT pg_sleep(2) AS slept"), 1) << logs;
    EXPECT_EQ(CountOf(logs, "SQLCmdWait: Open Done"), 1);

    // When the long wait runs out as well, it is not tried again.
    mgr.SetTimeout(1);
    // With both limits at 1 second, the 3-second sleep fails with -1. SQLCmdWait is logged once
    // and no "retry1" follows.
    EXPECT_EQ(rs.RunSQL("SELECT pg_sleep(3) AS again", 0, err), -1);
    EXPECT_EQ(std::string(err).rfind("OpenTable: SQL=SELECT pg_sleep(3) AS again, Error=", 0), 0u)
        << err;
    EXPECT_NE(std::string(err).find("\r\nSQL: SELECT pg_sleep(3) AS again"), std::string::npos);
    logs = AllLogs(home.Path());
    EXPECT_EQ(CountOf(logs, "SQLCmdWait: Open, SQL=SELECT pg_sleep(3) AS again"), 1);
    EXPECT_EQ(CountOf(logs, "retry1 (SQL=SELECT pg_sleep(3)"), 0);
}

TEST_F(DbMgrPg, WrongPasswordIsReportedMasked) {
    std::string conn = db.ConnectionString();
    size_t p = conn.find("Pwd=");
    ASSERT_NE(p, std::string::npos);
    // Everything from "Pwd=" to the end is replaced with a wrong value. The open fails with -1,
    // and err and the logs show "Pwd=***" with the key's case kept.
    std::string wrong = conn.substr(0, p) + "Pwd=Wr0ngPassw0rd;";
    CDbMgr mgr;
    EXPECT_EQ(mgr.OpenConnection(0, err, nullptr, wrong.c_str()), -1);
    EXPECT_EQ(strstr(err, "Wr0ngPassw0rd"), nullptr) << err;
    EXPECT_NE(strstr(err, "Pwd=***"), nullptr) << err;
    EXPECT_EQ(AllLogs(home.Path()).find("Wr0ngPassw0rd"), std::string::npos);
}

}  // namespace
