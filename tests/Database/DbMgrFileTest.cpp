// The manager over SQLite files: settings, opening, structure, owner, cache, statements.

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTypes.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

class DbMgrFile : public HomeTest {
  protected:
    void SetUp() override {
        QuietDatabaseSettings();
        path = home.File("shop.sqlite");
        MakeSqliteFile(path, kShopSchema);
    }
    std::string path;
    CTxt err;
};

// The settings are written to the Database section before any manager exists because the
// constructor reads them once. Afterwards the test checks both the getters and which keys the
// constructor wrote back.
TEST_F(DbMgrFile, ConstructorReadsTheSettingsAndWritesTypedDefaultsBack) {
    IniWriteTxt("Database", "BrennSw1", "yes");
    IniWriteTxt("Database", "RollBack", "NO");
    IniWriteTxt("Database", "SA_Pwd", "sa-secret");
    CDbMgr mgr;
    // These expectations fix how each text maps to the getter: "yes" gives 0 here, and the second
    // manager below shows that "NO" gives 1.
    EXPECT_EQ(mgr.GetBrennSw1(), 0);
    EXPECT_EQ(mgr.GetOptions(), static_cast<unsigned>(CDbMgr::OptSQLWait));  // DbErrBox is NO
    EXPECT_STREQ(mgr.GetSAPwd(), "sa-secret");
    // 600 and 30 come from defaults, because the test writes neither Timeout nor MaxWaitReport.
    EXPECT_EQ(mgr.GetTimeout(), 600);
    EXPECT_EQ(mgr.GetMaxWaitReport(), 30);
    std::string v;
    // None of these keys was written by the test. Finding each one with its default text
    // (IniFindValue returns 1) therefore shows that the constructor stored it.
    for (auto [key, def] : {std::pair{"MaxWaitReport", "30"},
                            {"Timeout", "600"},
                            {"SQLWait", "YES"},
                            {"ShowSetField", "NO"},
                            {"CacheExeThread", "NO"}}) {
        ASSERT_EQ(IniFindValue("Database", key, v, nullptr), 1) << key;
        EXPECT_EQ(v, def) << key;
    }
    // The plain text keys are only read.
    EXPECT_EQ(IniFindValue("Database", "BrennSw2", v, nullptr), 0);

    // A new manager reads the changed settings. An empty RollBack and a YES BrennSw2 each switch
    // on their option bit, and masking GetOptions with both bits keeps exactly those two.
    IniWriteTxt("Database", "BrennSw1", "NO");
    IniWriteTxt("Database", "RollBack", "");
    IniWriteTxt("Database", "BrennSw2", "YES");
    CDbMgr other;
    EXPECT_EQ(other.GetBrennSw1(), 1);
    EXPECT_EQ(other.GetOptions() & (CDbMgr::OptRollBack | CDbMgr::OptBrennSw2),
              static_cast<unsigned>(CDbMgr::OptRollBack | CDbMgr::OptBrennSw2));
}

TEST_F(DbMgrFile, LoadsTablesColumnsKeysAndRelationsFromTheFile) {
    CDbMgr mgr;
    // A file path with a null connection string selects the file provider. The result 3 is the
    // number of tables loaded: Cats, Events and Items, but not the view.
    ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 3) << err;
    EXPECT_EQ(std::string(err), "OpenConnection: Loaded 3 Tables from " + path + "()");
    EXPECT_EQ(mgr.GetProvider(), ProviderKind::File);
    // The database name is the file name without its directory or extension.
    EXPECT_STREQ(mgr.GetDbName(), "shop");
    EXPECT_EQ(std::string(mgr.GetConnTxt()), "File:" + path);
    EXPECT_STRNE(mgr.GetUserName(), "");
    EXPECT_STREQ(mgr.GetTableHint(), "");
    EXPECT_EQ(mgr.IsOpen(), 1);
    EXPECT_EQ(mgr.FindTable("catnames"), nullptr);  // a view is no table definition

    // Table lookup ignores case, so "ITEMS" finds Items, just as "part" finds Part further down.
    CDbTable* items = mgr.FindTable("ITEMS");
    ASSERT_NE(items, nullptr);
    // The expected columns are listed in declaration order with their DAO type, size and flags.
    // Memo and LongBinary report size 0, and the loop adds DBF_DAO to each expected flag value.
    struct Col {
        const char* name;
        int type, len;
        unsigned short flags;
    } cols[] = {
        {"ItemID", DaoType::Long, 4, DBF_INT | DBF_PRIMKEY},
        {"Part", DaoType::Integer, 2, DBF_INT | DBF_PRIMKEY},
        {"CatID", DaoType::Long, 4, DBF_INT},
        {"Title", DaoType::Text, 30, DBF_TEXT},
        {"Notes", DaoType::Memo, 0, DBF_TEXT},
        {"Start", DaoType::Date, 8, DBF_DATE},
        {"Rate", DaoType::Single, 4, DBF_FLOAT},
        {"Price", DaoType::Currency, 8, DBF_FLOAT | DBF_CURRENCY},
        {"Done", DaoType::Boolean, 1, DBF_BOOL},
        {"Pic", DaoType::LongBinary, 0, 0},
        {"Amount", DaoType::Double, 8, DBF_FLOAT},
        {"Code", DaoType::Byte, 1, DBF_INT},
    };
    ASSERT_EQ(items->GetFieldCount(), 12);
    for (int i = 0; i < 12; ++i) {
        CDbField* f = items->GetField(i);
        EXPECT_STREQ(f->Name, cols[i].name);
        EXPECT_EQ(f->Type, cols[i].type) << cols[i].name;
        EXPECT_EQ(f->Len, cols[i].len) << cols[i].name;
        EXPECT_EQ(f->Flg, cols[i].flags | DBF_DAO) << cols[i].name;
        EXPECT_EQ(f->Table, items);
    }
    // PrimKeys holds column positions counted from 1 (ItemID is 1, Part is 2). GetPrimKeyField
    // takes a 0-based key index, so index 1 returns Part.
    EXPECT_EQ(items->NumPrim, 2);
    EXPECT_EQ(items->PrimKeys[0], 1);
    EXPECT_EQ(items->PrimKeys[1], 2);
    EXPECT_EQ(items->GetPrimKeyField(1), items->FindField("part"));
    EXPECT_EQ(items->FindFieldIndex("nosuch"), -1);
    EXPECT_EQ(mgr.FindTable("Events")->NumPrim, 0);

    // The relation: Items (referencing) to Cats (referenced).
    ASSERT_EQ(mgr.GetLinkCount(), 1);
    // The single link comes from the CatID foreign key. Its source field also points at the
    // referenced Cats.ID through LinkTarget.
    CDbLink* link = mgr.GetLink(0);
    EXPECT_EQ(link->FromTable, items);
    EXPECT_EQ(link->ToTable, mgr.FindTable("Cats"));
    EXPECT_EQ(link->FromField, items->FindField("CatID"));
    EXPECT_EQ(link->ToField, mgr.FindTable("Cats")->FindField("ID"));
    EXPECT_EQ(link->FromField->LinkTarget, link->ToField);

    // The same file again is a no-op.
    EXPECT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 1);
    // After the repeated open returns 1, the table and field counts are unchanged, so nothing was
    // appended a second time.
    EXPECT_EQ(mgr.GetTableCount(), 3);
    EXPECT_EQ(items->GetFieldCount(), 12);
    // With 3 tables, both index 3 and a negative index are out of range and give null.
    EXPECT_EQ(mgr.GetTable(3), nullptr);
    EXPECT_EQ(mgr.GetTable(-1), nullptr);

    // Close also empties the table list, so the count drops to 0.
    mgr.Close();
    EXPECT_EQ(mgr.IsOpen(), 0);
    EXPECT_EQ(mgr.GetTableCount(), 0);
}

// Failures have distinct codes. A file that cannot be opened gives -1 with a message that starts
// with its location. No file and no connection string gives -2.
TEST_F(DbMgrFile, OpenFailuresAndCreatingTheFile) {
    CDbMgr mgr;
    std::string missing = home.File("none.sqlite");
    EXPECT_EQ(mgr.OpenConnection(0, err, missing.c_str(), nullptr), -1);
    EXPECT_EQ(std::string(err).rfind("Could not open database Loc=" + missing + " (", 0), 0u)
        << err;
    EXPECT_EQ(mgr.IsOpen(), 0);

    EXPECT_EQ(mgr.OpenConnection(0, err, nullptr, ""), -2);
    EXPECT_STREQ(err, "Missing database connection string!");

    // With the create option a new, empty file is made and opened.
    CDbMgr creator;
    // OptCreateMdb makes the missing file and returns 0 because it holds no tables yet. After one
    // table is created and the file is reopened without the option, the count is 1.
    EXPECT_EQ(creator.OpenConnection(CDbMgr::OptCreateMdb, err, missing.c_str(), nullptr), 0)
        << err;
    EXPECT_EQ(creator.IsOpen(), 1);
    EXPECT_EQ(creator.ExecuteSQL("CREATE TABLE T (A INTEGER)", err), 0) << err;
    creator.Close();
    EXPECT_EQ(creator.OpenConnection(0, err, missing.c_str(), nullptr), 1) << err;
}

// The owner records each OnStructureLoaded call: the call count, the code passed in, and the table
// count at that moment. It returns a preset answer that steers the rest of the open.
class RecordingOwner : public CReportOwner {
  public:
    int OnStructureLoaded(CDbMgr* mgr, int code, CTxt& e) override {
        (void)e;
        ++calls;
        lastCode = code;
        tablesSeen = mgr->GetTableCount();
        return answer;
    }
    int answer = 0, calls = 0, lastCode = 0, tablesSeen = 0;
};

TEST_F(DbMgrFile, OwnerSeesTheStructureAndMayRefuseOrReloadIt) {
    RecordingOwner owner;
    owner.answer = -1;
    CDbMgr refused;
    refused.SetOwner(&owner);
    // Answer -1 makes OpenConnection fail with -4. The owner receives code 66 and already sees all
    // 3 tables.
    EXPECT_EQ(refused.OpenConnection(0, err, path.c_str(), nullptr), -4);
    EXPECT_EQ(owner.lastCode, 66);
    EXPECT_EQ(owner.tablesSeen, 3);  // loaded before the owner was asked

    // Answer 1 makes the manager load the structure again. The call count of 2 is one call from
    // each manager, and the counts below show that the reload replaces entries rather than adding
    // to them.
    owner.answer = 1;
    CDbMgr reloaded;
    reloaded.SetOwner(&owner);
    EXPECT_EQ(reloaded.OpenConnection(0, err, path.c_str(), nullptr), 3) << err;
    EXPECT_EQ(owner.calls, 2);
    // Loading again does not duplicate columns, keys or relations.
    EXPECT_EQ(reloaded.FindTable("Items")->GetFieldCount(), 12);
    EXPECT_EQ(reloaded.FindTable("Items")->NumPrim, 2);
    EXPECT_EQ(reloaded.GetLinkCount(), 1);
}

TEST_F(DbMgrFile, StructureCacheIsWrittenAndReadBackExactly) {
    CDbMgr writer;
    // OptMakeStructCache writes CacheDbStruct.xml into the home directory. The file has a comment
    // header, then ROOT, then one Table element per table, each holding Field elements, with CRLF
    // line ends.
    ASSERT_EQ(writer.OpenConnection(CDbMgr::OptMakeStructCache, err, path.c_str(), nullptr), 3)
        << err;
    std::string cache = ReadFileText(home.File("CacheDbStruct.xml"));
    EXPECT_EQ(cache.rfind("<!--- DB STRUCTURE ", 0), 0u);
    // The Prim attribute lists the key positions joined by commas and is left out when a table has
    // no key, as for Events.
    EXPECT_NE(cache.find(" -->\r\n<ROOT>\r\n<Table Name=\"Cats\" Fields=\"2\" Prim=\"1\">\r\n"),
              std::string::npos)
        << cache;
    EXPECT_NE(cache.find("<Table Name=\"Events\" Fields=\"5\">\r\n"), std::string::npos);
    EXPECT_NE(cache.find("<Table Name=\"Items\" Fields=\"12\" Prim=\"1,2\">\r\n"),
              std::string::npos);
    EXPECT_NE(cache.find("    <Field Name=\"Price\" MaxLen=\"0\" Len=\"8\" Len2=\"0\" Type=\"5\" "
                         "Flg=\"00000288\"/>\r\n"),
              std::string::npos);
    // 19 is the length of the closing text: "</Table>" and "</ROOT>" are 8 and 7 characters, each
    // followed by a two-character CRLF.
    EXPECT_EQ(cache.substr(cache.size() - 19), "</Table>\r\n</ROOT>\r\n");

    // The cache alone gives the same structure, with a second size kept; links are not cached.
    writer.FindTable("Cats")->GetField(1)->Len2 = 7;
    ASSERT_EQ(writer.WriteStructCache(err), 0) << err;
    CDbMgr reader;
    // With OptLoadStructCache the structure comes from the cache alone, which is why the reader
    // has no relations.
    ASSERT_EQ(reader.OpenConnection(CDbMgr::OptLoadStructCache, err, path.c_str(), nullptr), 3)
        << err;
    EXPECT_EQ(DescribeStructure(reader), DescribeStructure(writer));
    EXPECT_EQ(reader.GetLinkCount(), 0);

    // An unclosed Table element makes the load fail with -3 and a parse message that names the
    // cache file.
    WriteFileText(home.File("CacheDbStruct.xml"), "<ROOT><Table Name=\"x\"></ROOT>");
    CDbMgr broken;
    EXPECT_EQ(broken.OpenConnection(CDbMgr::OptLoadStructCache, err, path.c_str(), nullptr), -3);
    EXPECT_EQ(std::string(err).rfind("Parse Erorr in 'CacheDbStruct.xml' (", 0), 0u) << err;

    remove(home.File("CacheDbStruct.xml").c_str());
    CDbMgr missing;
    // A missing cache file also gives -3, and err then holds just the file name.
    EXPECT_EQ(missing.OpenConnection(CDbMgr::OptLoadStructCache, err, path.c_str(), nullptr), -3);
    EXPECT_STREQ(err, "CacheDbStruct.xml");
}

TEST_F(DbMgrFile, AdaptSqlRewritesQuotesAndWildcardsForTwoProvidersOnly) {
    CDbMgr mgr;
    // Expected rewrite for the two server kinds: double-quoted strings become single-quoted, and *
    // becomes % only inside quotes. A*B outside quotes is left alone. File and PostgreSQL
    // providers leave the text unchanged.
    const char* in = "Name like \"*ab*\" and Code = 'x*y' and A*B > 2";
    struct Case {
        ProviderKind kind;
        const char* out;
    } cases[] = {
        {ProviderKind::SQLServer, "Name like '%ab%' and Code = 'x%y' and A*B > 2"},
        {ProviderKind::Oracle, "Name like '%ab%' and Code = 'x%y' and A*B > 2"},
        {ProviderKind::File, in},
        {ProviderKind::PostgreSQL, in},
    };
    for (const Case& c : cases) {
        mgr.SetProvider(c.kind);
        CTxt sql = in;
        mgr.AdaptSQL(sql);
        EXPECT_STREQ(sql, c.out) << static_cast<int>(c.kind);
    }
    // The table hint follows the provider: SQL Server gets READPAST and Oracle gets an empty hint.
    mgr.SetProvider(ProviderKind::SQLServer);
    EXPECT_STREQ(mgr.GetTableHint(), " with (READPAST)");
    mgr.SetProvider(ProviderKind::Oracle);
    EXPECT_STREQ(mgr.GetTableHint(), "");
}

TEST_F(DbMgrFile, ExecuteSqlAdaptsEverythingButInserts) {
    CDbMgr mgr;
    // Before any connection, ExecuteSQL refuses with -1.
    EXPECT_EQ(mgr.ExecuteSQL("DELETE FROM Cats", err), -1);
    EXPECT_STREQ(err, "ExecuteSQL: Database not initialized");

    ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 3) << err;
    // The provider is forced while the engine stays SQLite. The UPDATE is rewritten, so 'b*' is
    // stored as 'b%', but the INSERT is passed through, so 'a*' is kept.
    mgr.SetProvider(ProviderKind::SQLServer);  // rewrite as for a server
    ASSERT_EQ(mgr.ExecuteSQL("INSERT INTO Cats (ID, Name) VALUES (5, 'a*')", err), 0) << err;
    ASSERT_EQ(mgr.ExecuteSQL("UPDATE Cats SET Name = 'b*' WHERE ID = 1", err), 0) << err;
    CDbRecordSet rs;
    // The result is the row count, 3, which includes the inserted row. Ordering by ID puts ID 1
    // first and the inserted ID 5 last.
    ASSERT_EQ(mgr.OpenQuery(rs, "Cats", err, "", "ID", DBRS_COUNT), 3) << err;
    CTxt v;
    rs.GetFieldValueByName("Name", v, "");
    EXPECT_STREQ(v, "b%");
    rs.MoveLast(err);
    rs.GetFieldValueByName("Name", v, "");
    EXPECT_STREQ(v, "a*");

    // An engine error gives -2. The message holds the engine text, its code in parentheses, CRLF,
    // and then the statement.
    EXPECT_EQ(mgr.ExecuteSQL("UPDATE NoSuch SET A = 1", err), -2);
    EXPECT_STREQ(err, "ExecuteSQL Error: no such table: NoSuch (1)\r\nSQL=UPDATE NoSuch SET A = 1");
}

TEST_F(DbMgrFile, OpenQueryBuildsTheStatementWithHintOrderAndCondition) {
    CDbMgr mgr;
    ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 3) << err;
    CDbRecordSet rs;
    // The table name, condition and order are put together into a SELECT. Category 2 has two rows,
    // and ordering by Part descending puts Fence first.
    EXPECT_EQ(mgr.OpenQuery(rs, "Items", err, "CatID = 2", "Part DESC", DBRS_COUNT), 2) << err;
    CTxt v;
    rs.GetFieldValueByName("Title", v, "");
    EXPECT_STREQ(v, "Fence");
    // With a null table the condition argument is the whole statement. The result is 1 row with
    // the single selected column.
    EXPECT_EQ(mgr.OpenQuery(rs, nullptr, err, "SELECT Name FROM Cats WHERE ID = 2", "", DBRS_COUNT),
              1);
    EXPECT_EQ(rs.GetFieldCount(), 1);

    // A server's hint is appended only when asked for; this engine rejects it, which shows the
    // statement in the message.
    mgr.SetProvider(ProviderKind::SQLServer);
    // DBRS_HINT places the hint after the table name, and the condition is adapted as well. SQLite
    // rejects the hint, so the call returns -1 and err shows the statement that was built.
    EXPECT_EQ(mgr.OpenQuery(rs, "Cats", err, "Name = \"W*\"", "", DBRS_HINT), -1);
    EXPECT_NE(strstr(err, "\r\nSQL: Select * From Cats with (READPAST) where Name = 'W%'"), nullptr)
        << err;
    // Without DBRS_HINT no hint is added, so the query runs; without DBRS_COUNT the result is 0
    // instead of a row count.
    EXPECT_EQ(mgr.OpenQuery(rs, "Cats", err, "", "", 0), 0) << err;
}

}  // namespace
