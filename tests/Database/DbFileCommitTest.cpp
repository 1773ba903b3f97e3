// SQLite files: statements kept for reuse, and how far a commit waits for the disk.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Database/DbMgr.h"
#include "Platform/Sql/SqlConnection.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

class DbFileCommit : public HomeTest {
  protected:
    void SetUp() override { QuietDatabaseSettings(); }

    std::unique_ptr<CSqlConnection> Connect(const char* setup) {
        CSqlError e;
        auto conn = OpenSQLiteConnection(home.File("t.sqlite"), true, e);
        EXPECT_TRUE(conn) << e.message;
        if (conn && setup) {
            EXPECT_GE(conn->Execute(setup), 0) << conn->LastError().message;
        }
        return conn;
    }

    // The rows of a query, each value as text ("NULL" for none), rows split by ';'.
    static std::string Rows(CSqlConnection& conn, const char* sql) {
        auto st = conn.Prepare(sql);
        if (!st || st->Execute() < 0) return "error";
        std::string out;
        while (st->Fetch() == 1) {
            if (!out.empty()) out += ";";
            for (int i = 0; i < st->ColumnCount(); ++i) {
                CSqlValue v = st->GetValue(i);
                out += (i ? "," : "") + (v.IsNull() ? std::string("NULL") : v.AsText());
            }
        }
        return out;
    }
    CTxt err;
};

TEST_F(DbFileCommit, StatementPreparedAgainStartsClean) {
    auto conn = Connect("CREATE TABLE t (a, b)");
    const char* insert = "INSERT INTO t (a, b) VALUES (?, ?)";
    {
        auto st = conn->Prepare(insert);
        ASSERT_TRUE(st);
        st->Bind(1, CSqlValue::Int(1));
        st->Bind(2, CSqlValue::Text("one"));
        ASSERT_EQ(st->Execute(), 0);
    }
    {
        // The same text again: no value of the earlier use is left bound.
        auto st = conn->Prepare(insert);
        st->Bind(1, CSqlValue::Int(2));
        ASSERT_EQ(st->Execute(), 0) << st->LastError().message;
        EXPECT_EQ(st->RowsAffected(), 1);
    }
    EXPECT_EQ(Rows(*conn, "SELECT a, b FROM t ORDER BY a"), "1,one;2,NULL");

    // Two uses of one text at the same time are two statements.
    auto outer = conn->Prepare("SELECT a FROM t ORDER BY a");
    auto inner = conn->Prepare("SELECT a FROM t ORDER BY a");
    ASSERT_EQ(outer->Execute(), 0);
    ASSERT_EQ(outer->Fetch(), 1);
    EXPECT_EQ(Rows(*conn, "SELECT a FROM t ORDER BY a"), "1;2");
    ASSERT_EQ(inner->Execute(), 0);
    ASSERT_EQ(inner->Fetch(), 1);
    ASSERT_EQ(outer->Fetch(), 1);
    EXPECT_EQ(outer->GetValue(0).AsInt(), 2);
    EXPECT_EQ(inner->GetValue(0).AsInt(), 1);
}

TEST_F(DbFileCommit, StatementPreparedAgainFollowsTheSchema) {
    auto conn = Connect("CREATE TABLE t (a); INSERT INTO t VALUES (1)");
    EXPECT_EQ(Rows(*conn, "SELECT * FROM t"), "1");
    {
        // Changed by another connection: the kept statement is prepared again by the engine.
        CSqlError e;
        auto other = OpenSQLiteConnection(home.File("t.sqlite"), false, e);
        ASSERT_GE(other->Execute("ALTER TABLE t ADD COLUMN b DEFAULT 'x'"), 0);
    }
    auto st = conn->Prepare("SELECT * FROM t");
    ASSERT_EQ(st->Execute(), 0);
    EXPECT_EQ(st->ColumnCount(), 2);
    EXPECT_EQ(st->Column(1).name, "b");
    st.reset();
    EXPECT_EQ(Rows(*conn, "SELECT * FROM t"), "1,x");

    ASSERT_GE(conn->Execute("DROP TABLE t"), 0);
    st = conn->Prepare("SELECT * FROM t");
    EXPECT_TRUE(!st || st->Execute() < 0);
}

TEST_F(DbFileCommit, StatementMayOutliveItsConnection) {
    auto conn = Connect("CREATE TABLE t (a); INSERT INTO t VALUES (1)");
    EXPECT_EQ(Rows(*conn, "SELECT a FROM t"), "1");  // one kept
    auto st = conn->Prepare("SELECT a FROM t");
    auto other = conn->Prepare("SELECT a + 1 FROM t");
    ASSERT_TRUE(st && other);
    ASSERT_EQ(st->Execute(), 0);
    conn.reset();
    st.reset();  // released after the connection closed: finalized, nothing kept
    other.reset();
}

TEST_F(DbFileCommit, CommitSyncIsAnOptionOfTheFileDatabase) {
    MakeSqliteFile(home.File("t.sqlite"), "CREATE TABLE t (a)");
    // PRAGMA synchronous: 1 NORMAL, 2 FULL; both in WAL mode.
    for (auto [options, sync] : {std::pair{0u, "2"}, {CDbMgr::OptNoCommitSync, "1"}}) {
        CDbMgr mgr;
        ASSERT_GE(mgr.OpenConnection(options, err, home.File("t.sqlite").c_str(), nullptr), 0)
            << err;
        auto conn = mgr.GetDaoConnection();
        ASSERT_TRUE(conn);
        EXPECT_EQ(Rows(*conn, "PRAGMA synchronous"), sync) << options;
        EXPECT_EQ(Rows(*conn, "PRAGMA journal_mode"), "wal");
    }
    CSqlError e;
    auto normal = OpenSQLiteConnection(home.File("t.sqlite"), false, e, ESqliteSync::Normal);
    ASSERT_TRUE(normal);
    ASSERT_GE(normal->Execute("INSERT INTO t VALUES (7)"), 0);
    // Committed for every other connection at once.
    auto reader = OpenSQLiteConnection(home.File("t.sqlite"), false, e);
    EXPECT_EQ(Rows(*reader, "SELECT a FROM t"), "7");
    EXPECT_EQ(Rows(*reader, "PRAGMA synchronous"), "2");
}

}  // namespace
