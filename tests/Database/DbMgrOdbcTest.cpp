// The manager over an ODBC source: the SQLite ODBC driver through unixODBC, DSN-less.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTypes.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

// The same shop data is declared with the SQL type names the driver reports. Big holds 5000000000,
// which is above the 32-bit range. Items has the keys (10,1), (11,1) and (11,2), and Events has no
// key.
const char* kOdbcSchema =
    "CREATE TABLE Cats (ID INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL);"
    "CREATE TABLE Items (ItemID INTEGER, Part SMALLINT, CatID INTEGER REFERENCES Cats(ID),"
    " Title VARCHAR(30), Notes TEXT, Start TIMESTAMP, Rate REAL, Amount DOUBLE, Done BIT,"
    " Pic BLOB, Big BIGINT, PRIMARY KEY (ItemID, Part));"
    "CREATE TABLE Events (User VARCHAR(40), Start TIMESTAMP, Duration_Sec INTEGER);"
    "INSERT INTO Cats VALUES (1, 'Work'), (2, 'Home');"
    "INSERT INTO Items VALUES (10, 1, 1, 'Report', 'long text', '2008-03-03 09:00:00',"
    " 0.25, 1.5, 1, X'0102', 5000000000);"
    "INSERT INTO Items VALUES (11, 1, 2, 'Garden', NULL, '2008-03-04 17:30:00',"
    " 2, -2.75, 0, NULL, 1);"
    "INSERT INTO Items VALUES (11, 2, 2, 'Fence', NULL, NULL, NULL, NULL, NULL, NULL, NULL);";

// The fixture builds a DSN-less string that names the SQLite3 driver and the file. Tests pass it
// as the connection-string argument, which selects the ADO path, or prefix it with "ODBC;" as a
// file path.
class DbMgrOdbc : public HomeTest {
  protected:
    void SetUp() override {
        QuietDatabaseSettings();
        path = home.File("odbc.sqlite");
        MakeSqliteFile(path, kOdbcSchema);
        conn = "Driver=SQLite3;Database=" + path + ";";
    }
    std::string path, conn;
    CTxt err;
};

TEST_F(DbMgrOdbc, LoadsTheCatalogueWithAdoTypesAndKeys) {
    CDbMgr mgr;
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, conn.c_str()), 3) << err;
    // Here the connection string appears in parentheses after "from", whereas the file form puts
    // the path first.
    EXPECT_EQ(std::string(err), "OpenConnection: Loaded 3 Tables from (" + conn + ")");
    // Without a Description in the string the provider stays None, and the database name is the
    // file path.
    EXPECT_EQ(mgr.GetProvider(), ProviderKind::None);
    EXPECT_EQ(std::string(mgr.GetDbName()), path);
    EXPECT_EQ(std::string(mgr.GetConnTxt()), conn);
    EXPECT_TRUE(mgr.HasAdo());
    EXPECT_FALSE(mgr.HasDao());
    CDbTable* items = mgr.FindTable("Items");
    ASSERT_NE(items, nullptr);
    // The expected ADO types come with size, MaxLen and flags, and unlike file databases no
    // DBF_DAO is set. Long text has Len 0 and carries DBF_LONG and DBF_LONGTEXT.
    struct Col {
        const char* name;
        int type, len, maxLen;
        unsigned short flags;
    } cols[] = {
        {"ItemID", AdoType::Integer, 4, 10, DBF_INT | DBF_PRIMKEY},
        {"Part", AdoType::SmallInt, 2, 5, DBF_INT | DBF_PRIMKEY},
        {"Title", AdoType::VarChar, 30, 255, DBF_TEXT},
        {"Notes", AdoType::LongVarChar, 0, 255, DBF_LONG | DBF_LONGTEXT | DBF_TEXT},
        {"Start", AdoType::DBTimeStamp, 16, 19, DBF_DATE},
        {"Amount", AdoType::Double, 8, 15, DBF_FLOAT},
        {"Done", AdoType::Boolean, 5, 255, DBF_BOOL},  // yes/no columns have Len 5
        {"Big", AdoType::BigInt, 8, 19, DBF_INT},
    };
    for (const Col& c : cols) {
        CDbField* f = items->FindField(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->Type, c.type) << c.name;
        EXPECT_EQ(f->Len, c.len) << c.name;
        EXPECT_EQ(f->MaxLen, c.maxLen) << c.name;
        EXPECT_EQ(f->Flg, c.flags) << c.name;
    }
    EXPECT_EQ(items->NumPrim, 2);
    EXPECT_EQ(mgr.GetLinkCount(), 0);  // relations come from file databases only

    // The same string (in any case) again: nothing is reloaded.
    items->GetField(0)->Len2 = 3;
    std::string upper = conn;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(mgr.OpenConnection(0, err, nullptr, upper.c_str()), 1);
    EXPECT_EQ(items->GetField(0)->Len2, 3);
}

TEST_F(DbMgrOdbc, OdbcSourceOpenedAsAFileDatabase) {
    CDbMgr mgr;
    std::string odbcPath = "ODBC;" + conn;
    // The "ODBC;" prefix sends the same source through the file route. That route gives provider
    // ODBC, DAO types with DBF_DAO, and the foreign-key relation.
    ASSERT_EQ(mgr.OpenConnection(0, err, odbcPath.c_str(), nullptr), 3) << err;
    EXPECT_EQ(mgr.GetProvider(), ProviderKind::ODBC);
    EXPECT_FALSE(mgr.HasAdo());
    CDbTable* items = mgr.FindTable("Items");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->FindField("Part")->Type, DaoType::Integer);
    EXPECT_EQ(items->FindField("Title")->Type, DaoType::Text);
    EXPECT_EQ(items->FindField("Title")->Len, 30);
    EXPECT_EQ(items->FindField("Start")->Flg, DBF_DATE | DBF_DAO);
    EXPECT_EQ(items->NumPrim, 2);
    ASSERT_EQ(mgr.GetLinkCount(), 1);
    EXPECT_EQ(mgr.GetLink(0)->ToTable, mgr.FindTable("Cats"));
    // The same prefixed path again returns 1, and the connection still runs statements. Deleting
    // the Part 2 row leaves two rows.
    EXPECT_EQ(mgr.OpenConnection(0, err, odbcPath.c_str(), nullptr), 1);
    EXPECT_EQ(mgr.ExecuteSQL("DELETE FROM Items WHERE Part = 2", err), 0) << err;
    CDbRecordSet rs;
    EXPECT_EQ(mgr.OpenQuery(rs, "Items", err, "", "", DBRS_COUNT), 2) << err;
}

TEST_F(DbMgrOdbc, StructureCacheRoundTripKeepsAdoSizes) {
    CDbMgr writer;
    ASSERT_EQ(writer.OpenConnection(CDbMgr::OptMakeStructCache, err, nullptr, conn.c_str()), 3)
        << err;
    CDbMgr reader;
    ASSERT_EQ(reader.OpenConnection(CDbMgr::OptLoadStructCache, err, nullptr, conn.c_str()), 3)
        << err;
    EXPECT_EQ(DescribeStructure(reader), DescribeStructure(writer));
    // The described Title line keeps the ADO sizes, len 30 and max 255, after the round trip
    // through the cache.
    EXPECT_NE(DescribeStructure(reader).find("Title type=200 len=30 len2=0 max=255 flg=0002"),
              std::string::npos);
}

TEST_F(DbMgrOdbc, ProviderAndTableHintComeFromTheConnectionString) {
    CDbMgr writer;
    // The cache is written first so each manager below loads from it. Only the provider detection
    // from the connection string is then under test.
    ASSERT_EQ(writer.OpenConnection(CDbMgr::OptMakeStructCache, err, nullptr, conn.c_str()), 3);
    // The driver ignores the description; the manager reads the provider from it.
    struct Case {
        const char* extra;
        ProviderKind kind;
        const char* hint;
    } cases[] = {
        {"Description={SQL Server};", ProviderKind::SQLServer, " with (READPAST)"},
        {"Description=postgreSQL;", ProviderKind::PostgreSQL, ""},
        {"Description={SQL Server} ORACLE;", ProviderKind::Oracle, ""},
        {"", ProviderKind::None, ""},
    };
    // The case of the description does not matter ("postgreSQL"). A text naming both SQL Server
    // and ORACLE is taken as Oracle, and no description gives None with no hint.
    for (const Case& c : cases) {
        CDbMgr mgr;
        std::string s = conn + c.extra;
        ASSERT_EQ(mgr.OpenConnection(CDbMgr::OptLoadStructCache, err, nullptr, s.c_str()), 3)
            << err;
        EXPECT_EQ(mgr.GetProvider(), c.kind) << c.extra;
        EXPECT_STREQ(mgr.GetTableHint(), c.hint) << c.extra;
    }
    // Statements reach a server's dialect: a wildcard pattern in double quotes is adapted.
    CDbMgr server;
    std::string s = conn + "Description={SQL Server};";
    ASSERT_EQ(server.OpenConnection(CDbMgr::OptLoadStructCache, err, nullptr, s.c_str()), 3);
    CDbRecordSet rs;
    // With SQL Server detected, "*r*" becomes '%r%' before SQLite runs it. It matches Report and
    // Garden but not Fence, so the count is 2.
    EXPECT_EQ(server.OpenQuery(rs, "Items", err, "Title like \"*r*\"", "ItemID", DBRS_COUNT), 2)
        << err;
}

TEST_F(DbMgrOdbc, UncountedRecordsetsReportOneRowAndDoNotMove) {
    CDbMgr mgr;
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, conn.c_str()), 3) << err;
    CDbRecordSet rs;
    // Without DBRS_COUNT the result is 1 and MoveNext does not advance. Position stays 0 and the
    // first row is still current.
    EXPECT_EQ(mgr.OpenQuery(rs, "Items", err, "", "ItemID, Part", 0), 1) << err;
    CTxt v;
    EXPECT_EQ(rs.MoveNext(err), 0);
    EXPECT_EQ(rs.GetPosition(), 0);
    rs.GetFieldValueByName("Title", v, "");
    EXPECT_STREQ(v, "Report");  // no move reached the rows

    // With DBRS_COUNT there are 3 rows. Four MoveNext calls from row 0 stop at row 2, and IsEOF
    // stays 0.
    EXPECT_EQ(mgr.OpenQuery(rs, "Items", err, "", "ItemID, Part", DBRS_COUNT), 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rs.MoveNext(err), 0);
    EXPECT_EQ(rs.GetPosition(), 2);  // stays on the last row
    EXPECT_EQ(rs.IsEOF(), 0);
    rs.GetFieldValueByName("Title", v, "");
    EXPECT_STREQ(v, "Fence");
    // MoveTo takes a 0-based row index, so 1 is Garden. MovePrev then returns to Report.
    EXPECT_EQ(rs.MoveTo(1, err), 0);
    rs.GetFieldValueByName("Title", v, "");
    EXPECT_STREQ(v, "Garden");
    EXPECT_EQ(rs.MovePrev(err), 0);
    rs.GetFieldValueByName("Title", v, "");
    EXPECT_STREQ(v, "Report");
    // The format prints month/day/year with 24-hour time. Big reads back all 64 bits, and the BIT
    // column reads as TRUE.
    rs.GetFieldValueByName("Start", v, DB_DATE_TIME_FORMAT);
    EXPECT_STREQ(v, "03/03/2008 09:00:00");
    rs.GetFieldValueByName("Big", v, "");
    EXPECT_STREQ(v, "5000000000");
    rs.GetFieldValueByName("Done", v, "");
    EXPECT_STREQ(v, "TRUE");

    // A table as source: the result is the field count.
    EXPECT_EQ(rs.RunSQL("Cats", DBRS_TABLE, err), 2) << err;
    // A failed statement gives -1. Its message holds the SQL and an error code, then CRLF, the
    // connection string and the driver message.
    EXPECT_EQ(rs.RunSQL("SELECT * FROM Nowhere", 0, err), -1);
    EXPECT_EQ(std::string(err).rfind("OpenTable: SQL=SELECT * FROM Nowhere, Error=80040E14\r\n", 0),
              0u)
        << err;
    EXPECT_NE(std::string(err).find("\r\nConnect=" + conn + "\r\nMessage=IDispatch error #3092"),
              std::string::npos)
        << err;
}

TEST_F(DbMgrOdbc, WritesGoThroughBoundStatements) {
    CDbMgr mgr;
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, conn.c_str()), 3) << err;
    CDbRecordSet rs;
    // OpenTableForAdd followed by AddNew starts a new row. Fields are then set by 0-based column
    // index, and Update(1) writes the row.
    ASSERT_EQ(rs.OpenTableForAdd(&mgr, "Events", 0, err), 0) << err;
    ASSERT_EQ(rs.AddNew(err), 0);
    // A quote in a value cannot change the statement.
    ASSERT_EQ(rs.SetFieldValue(0, "o'neil'); DROP TABLE Cats; --", err), 0) << err;
    ASSERT_EQ(rs.SetFieldValue(1, "3/3/2008 09:00:00", err), 0) << err;
    ASSERT_EQ(rs.SetFieldValue(2, "60", err), 0) << err;
    ASSERT_EQ(rs.Update(1, err), 0) << err;
    // A text that does not convert to the integer column is refused with -1. The message names the
    // field and the value.
    EXPECT_EQ(rs.SetFieldValue(2, "sixty", err), -1);
    EXPECT_EQ(std::string(err).rfind("SetFieldValue: Field=Duration_Sec, Val=sixty, Error (", 0),
              0u)
        << err;

    // The quoted text is stored verbatim and Cats still exists, so the value went in as a bound
    // parameter and not as SQL text.
    ASSERT_EQ(mgr.OpenQuery(rs, "Events", err, "", "", DBRS_COUNT), 1) << err;
    CTxt v;
    rs.GetFieldValueByName("User", v, "");
    EXPECT_STREQ(v, "o'neil'); DROP TABLE Cats; --");
    rs.GetFieldValueByName("Start", v, DB_DATE_TIME_FORMAT);
    EXPECT_STREQ(v, "03/03/2008 09:00:00");
    EXPECT_NE(mgr.FindTable("Cats"), nullptr);

    // Setting a field of the current row edits it; Update writes it by its key.
    ASSERT_EQ(mgr.OpenQuery(rs, "Items", err, "ItemID = 11", "Part", DBRS_COUNT), 2) << err;
    // Ordered by Part, MoveNext reaches the second row, Fence. Title is column index 3: ItemID,
    // Part, CatID, Title.
    ASSERT_EQ(rs.MoveNext(err), 0);
    ASSERT_EQ(rs.SetFieldValue("Title", "FENCE", err), 0);
    EXPECT_EQ(rs.IsFieldChanged(3), 0);  // equal but for case
    ASSERT_EQ(rs.SetFieldValue("Title", "Gate", err), 0);
    EXPECT_EQ(rs.IsFieldChanged(3), 1);
    ASSERT_EQ(rs.Update(1, err), 0) << err;
    ASSERT_EQ(rs.Delete(err), 0) << err;  // the same row, by its key
    // The edited row (key 11,2) was deleted, so two rows remain, and the last one by ItemID, Part
    // is Garden.
    ASSERT_EQ(mgr.OpenQuery(rs, "Items", err, "", "ItemID, Part", DBRS_COUNT), 2);
    rs.MoveLast(err);
    rs.GetFieldValueByName("Title", v, "");
    EXPECT_STREQ(v, "Garden");

    // DeleteRS refuses an empty condition with -2, so a whole table cannot be emptied this way.
    // With a condition it returns the number of rows deleted, here 1.
    EXPECT_EQ(mgr.DeleteRS("Items", err, "", 0), -2);
    EXPECT_EQ(mgr.DeleteRS("Items", err, "ItemID = 10", 0), 1) << err;
    rs.Close();

    // Action statements run on a connection of their own.
    EXPECT_EQ(mgr.ExecuteSQL("UPDATE Cats SET Name = 'Job' WHERE ID = 1", err), 0) << err;
    // Here a failure is -1, where the file provider gave -2. The message starts with the SQL and
    // the error code.
    EXPECT_EQ(mgr.ExecuteSQL("UPDATE Nowhere SET A = 1", err), -1);
    EXPECT_EQ(
        std::string(err).rfind("ExecuteSQL: SQL=UPDATE Nowhere SET A = 1, Error=80040E14\r\n", 0),
        0u)
        << err;
}

TEST_F(DbMgrOdbc, PasswordsNeverReachMessagesBoxesOrLogs) {
    // The scripted host records message boxes. With DbErrBox set to YES, the failed open shows
    // exactly one box titled Database Message.
    CScriptedUiHost host;
    IniWriteTxt("Database", "DbErrBox", "YES");
    const char* secret = "TopSecret42";
    CDbMgr bad;
    std::string badConn = "Driver=NoSuchDriver;Database=x;PWD=TopSecret42;";
    EXPECT_EQ(bad.OpenConnection(0, err, nullptr, badConn.c_str()), -1);
    EXPECT_EQ(std::string(err).rfind("OpenConnection: Error (", 0), 0u) << err;
    // The connection string is echoed in the message with its PWD value replaced by three
    // asterisks.
    EXPECT_NE(strstr(err, "Connect=Driver=NoSuchDriver;Database=x;PWD=***;"), nullptr) << err;
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Database Message");
    // A failed open is not open, and the same string is tried again rather than taken as open.
    EXPECT_EQ(bad.IsOpen(), 0);
    EXPECT_EQ(bad.OpenConnection(0, err, nullptr, badConn.c_str()), -1);

    CDbMgr good;
    std::string goodConn = conn + "PWD=TopSecret42;";
    // The driver ignores the added PWD, so the open succeeds. The message on success, the failed
    // query and the failed statement all lack the password.
    ASSERT_EQ(good.OpenConnection(0, err, nullptr, goodConn.c_str()), 3) << err;
    EXPECT_EQ(strstr(err, secret), nullptr) << err;
    CDbRecordSet rs;
    EXPECT_EQ(good.OpenQuery(rs, "Nowhere", err, "", "", 0), -1);
    EXPECT_EQ(strstr(err, secret), nullptr) << err;
    EXPECT_EQ(good.ExecuteSQL("DELETE FROM Nowhere", err), -1);
    EXPECT_EQ(strstr(err, secret), nullptr) << err;

    // Every recorded box and the logs are checked. The masked form appears in the logs, so the
    // connection was logged without its value.
    for (const auto& box : host.boxes) EXPECT_EQ(box.text.find(secret), std::string::npos);
    std::string logs = AllLogs(home.Path());
    EXPECT_NE(logs.find("PWD=***"), std::string::npos);
    EXPECT_EQ(logs.find(secret), std::string::npos);
}

}  // namespace
