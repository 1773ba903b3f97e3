// One behaviour table, three real engines: an SQLite file, the SQLite ODBC driver and a
// PostgreSQL server through its ODBC driver.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "Platform/Sql/SqlConnection.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace {

// The engines each parameterized test runs against, one instantiation each.
enum class EEngine { SqliteFile, SqliteOdbc, Postgres };

// Postgres is reached through default, the only enumerator without its own case.
const char* NameOf(EEngine e) {
    switch (e) {
        case EEngine::SqliteFile:
            return "SqliteFile";
        case EEngine::SqliteOdbc:
            return "SqliteOdbc";
        default:
            return "Postgres";
    }
}
// Supplies the suffix of each instantiated test's name, such as .../SqliteFile.
std::string EngineName(const ::testing::TestParamInfo<EEngine>& info) {
    return NameOf(info.param);
}
// Keeps the parameter readable in test listings (and so in ctest's test names).
void PrintTo(EEngine e, std::ostream* os) {
    *os << NameOf(e);
}

// The event table's columns; "End" is reserved on PostgreSQL and quoted everywhere.
const char kCreateEvents[] =
    "CREATE TABLE Events (UserID VARCHAR(40) NOT NULL, Category VARCHAR(40), "
    "ItemName VARCHAR(80), Start TIMESTAMP, \"End\" TIMESTAMP, Duration INTEGER, "
    "Rate NUMERIC(19,4))";

class SqlEngineTest : public ::testing::TestWithParam<EEngine> {
  protected:
    // Each test gets its own store: a new SQLite file or ODBC database file in the temporary home,
    // or a PostgreSQL test database; connString is kept so a test can reconnect.
    void SetUp() override {
        switch (GetParam()) {
            case EEngine::SqliteFile:
                conn = OpenSQLiteConnection(home.File("t.sqlite"), true, err);
                break;
            case EEngine::SqliteOdbc:
                connString = "Driver=SQLite3;Database=" + home.File("t.db") + ";";
                conn = OpenOdbcConnection(connString, 10, err);
                break;
            case EEngine::Postgres:
                // Without the ctest fixture no server runs, so the Postgres cases are skipped
                // rather than failed.
                if (!CPgTestDatabase::UnderFixture())
                    GTEST_SKIP() << "PostgreSQL tests run under ctest, which starts the server "
                                    "(fixture pg); CHRONOTALLY_PG_STATE is not set";
                // pg lives in an optional so the SQLite cases never create a test database.
                pg.emplace();
                ASSERT_TRUE(pg->Ok()) << pg->Error();
                connString = pg->ConnectionString();
                conn = OpenOdbcConnection(connString, 10, err);
                break;
        }
        ASSERT_TRUE(conn) << err.sqlState << " " << err.message;
    }
    void TearDown() override { conn.reset(); }  // before the test database is dropped

    bool IsPg() const { return GetParam() == EEngine::Postgres; }
    // Names as the catalog holds them: PostgreSQL folds unquoted names to lower case.
    std::string Stored(const std::string& name) const {
        // The SQLite engines keep names as written, so expected names pass through unchanged.
        if (!IsPg()) return name;
        std::string s = name;
        for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return s;
    }
    void Exec(const std::string& sql) {
        // A failing statement is reported with its text and the driver's message.
        ASSERT_GE(conn->Execute(sql), 0) << sql << ": " << conn->LastError().message;
    }
    // Every row of a query, values as text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        auto st = conn->Prepare(sql);
        EXPECT_TRUE(st) << conn->LastError().message;
        // A failed prepare or execute gives an empty result, which the callers' comparisons then
        // report.
        if (!st || st->Execute() < 0) return rows;
        // Fetch returns 1 per row; any other value ends the loop, end of rows or error alike.
        while (st->Fetch() == 1) {
            rows.emplace_back();
            for (int i = 0; i < st->ColumnCount(); ++i)
                rows.back().push_back(st->GetValue(i).AsText());
        }
        return rows;
    }

    CTempHome home;
    std::optional<CPgTestDatabase> pg;
    std::string connString;
    CSqlError err;
    std::unique_ptr<CSqlConnection> conn;
};

TEST_P(SqlEngineTest, EventRowsRoundTripThroughBoundParameters) {
    Exec(kCreateEvents);
    auto ins = conn->Prepare(
        "INSERT INTO Events (UserID, Category, ItemName, Start, \"End\", Duration, Rate) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    ASSERT_TRUE(ins) << conn->LastError().message;
    ASSERT_EQ(ins->ParamCount(), 7);

    // Row one holds a quote, a comma, double quotes, non-ASCII text and a leap-day start whose end
    // crosses midnight into March; row two has empty text, SQL-shaped text that must arrive as
    // plain data, equal start and end, a zero duration and a null rate.
    struct Row {
        std::string user, category, item;
        CSqlTimestamp start, end;
        int duration;
        std::optional<double> rate;
    } rows[] = {
        {"o'brien",
         "Work, \"billable\"",
         "Müller; Ünïcode ✓",
         {2024, 2, 29, 23, 59, 59},
         {2024, 3, 1, 0, 4, 1},
         242,
         85.125},
        {"x",
         "",
         "'); DROP TABLE Events; --",
         {2024, 1, 1, 9, 0, 0},
         {2024, 1, 1, 9, 0, 0},
         0,
         std::nullopt},
    };
    // One prepared statement is executed for each row with new binds, so reuse after Execute is
    // covered too.
    for (const Row& r : rows) {
        ins->Bind(1, CSqlValue::Text(r.user));
        ins->Bind(2, CSqlValue::Text(r.category));
        ins->Bind(3, CSqlValue::Text(r.item));
        ins->Bind(4, CSqlValue::Time(r.start));
        ins->Bind(5, CSqlValue::Time(r.end));
        ins->Bind(6, CSqlValue::Int(r.duration));
        // An empty optional binds SQL NULL instead of a number.
        ins->Bind(7, r.rate ? CSqlValue::Double(*r.rate) : CSqlValue::Null());
        ASSERT_EQ(ins->Execute(), 0) << ins->LastError().message;
        EXPECT_EQ(ins->RowsAffected(), 1);
    }
    // A NULL in every nullable column of another type.
    ASSERT_EQ(ins->Bind(8, CSqlValue::Int(1)), -1);
    // Only UserID is NOT NULL, so it gets a value while parameters 2 to 7 are bound to NULL.
    for (int i = 2; i <= 7; ++i) ins->Bind(i, CSqlValue::Null());
    ins->Bind(1, CSqlValue::Text("z"));
    ASSERT_EQ(ins->Execute(), 0) << ins->LastError().message;

    auto sel = conn->Prepare(
        "SELECT UserID, Category, ItemName, Start, \"End\", Duration, Rate FROM Events "
        "ORDER BY UserID");
    ASSERT_TRUE(sel) << conn->LastError().message;
    ASSERT_EQ(sel->Execute(), 0) << sel->LastError().message;
    ASSERT_EQ(sel->ColumnCount(), 7);
    // Column lookup ignores case: "itemname" finds ItemName at index 2 on every engine.
    EXPECT_EQ(sel->ColumnIndex("itemname"), 2);
    EXPECT_EQ(sel->ColumnIndex("nothing"), -1);
    // ORDER BY UserID returns the two inserted rows in insertion order, then the "z" row of nulls.
    for (const Row& r : {rows[0], rows[1]}) {
        ASSERT_EQ(sel->Fetch(), 1) << sel->LastError().message;
        EXPECT_EQ(sel->GetValue(0).AsText(), r.user);
        EXPECT_EQ(sel->GetValue(1).AsText(), r.category);
        EXPECT_EQ(sel->GetValue(2).AsText(), r.item);
        CSqlTimestamp t;
        ASSERT_EQ(sel->GetValue(3).Kind(), ESqlKind::Timestamp);
        // Timestamps come back as their own kind, not as text, and compare equal to what was
        // bound.
        ASSERT_TRUE(sel->GetValue(3).AsTimestamp(t));
        EXPECT_EQ(t, r.start);
        ASSERT_TRUE(sel->GetValue(4).AsTimestamp(t));
        EXPECT_EQ(t, r.end);
        EXPECT_EQ(sel->GetValue(5).AsInt(), r.duration);
        if (r.rate) {
            EXPECT_DOUBLE_EQ(sel->GetValue(6).AsDouble(), *r.rate);
        } else {
            EXPECT_TRUE(sel->GetValue(6).IsNull());
        }
    }
    ASSERT_EQ(sel->Fetch(), 1);
    EXPECT_EQ(sel->GetValue(0).AsText(), "z");
    for (int i = 1; i < 7; ++i) EXPECT_TRUE(sel->GetValue(i).IsNull()) << "column " << i;
    // Fetch returns 0 once the rows are exhausted.
    EXPECT_EQ(sel->Fetch(), 0);

    // Re-executing after new binds starts a fresh result.
    auto one = conn->Prepare("SELECT Duration FROM Events WHERE UserID = ?");
    ASSERT_TRUE(one);
    // Executing again with a new bind replaces the earlier result; each user yields exactly one
    // row, 242 for the first and 0 for "x".
    for (const char* user : {"o'brien", "x"}) {
        one->Bind(1, CSqlValue::Text(user));
        ASSERT_EQ(one->Execute(), 0);
        ASSERT_EQ(one->Fetch(), 1);
        EXPECT_EQ(one->GetValue(0).AsInt(), std::string(user) == "x" ? 0 : 242);
        EXPECT_EQ(one->Fetch(), 0);
    }
}

TEST_P(SqlEngineTest, CatalogDescribesTablesKeysAndRelations) {
    Exec(kCreateEvents);
    Exec("CREATE TABLE Parent (Id INTEGER PRIMARY KEY, Name VARCHAR(20) NOT NULL)");
    Exec(
        "CREATE TABLE Child (Cid INTEGER NOT NULL, Pid INTEGER NOT NULL, Note VARCHAR(10), "
        "PRIMARY KEY (Pid, Cid), FOREIGN KEY (Pid) REFERENCES Parent (Id))");
    Exec("CREATE TABLE Has_Under (A INTEGER)");
    Exec("CREATE TABLE HasXUnder (B INTEGER, C INTEGER)");

    std::vector<CSqlTableInfo> tables;
    // Five tables; both name lists are sorted because engines list tables in their own order.
    ASSERT_EQ(conn->Tables(tables), 5) << conn->LastError().message;
    std::vector<std::string> names;
    for (auto& t : tables) {
        names.push_back(t.name);
        EXPECT_EQ(t.type, "TABLE") << t.name;
    }
    std::vector<std::string> expected = {Stored("Child"), Stored("Events"), Stored("HasXUnder"),
                                         Stored("Has_Under"), Stored("Parent")};
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    // Type codes per engine: the SQLite ODBC driver reports NUMERIC as DOUBLE.
    int numeric = GetParam() == EEngine::SqliteOdbc ? SqlType::Double : SqlType::Numeric;
    struct Col {
        const char* name;
        int type;
        bool nullable;
    } cols[] = {
        {"UserID", SqlType::VarChar, false},
        {"Category", SqlType::VarChar, true},
        {"ItemName", SqlType::VarChar, true},
        {"Start", SqlType::TypeTimestamp, true},
        {"End", SqlType::TypeTimestamp, true},
        {"Duration", SqlType::Integer, true},
        {"Rate", numeric, true},
    };
    std::vector<CSqlColumnInfo> columns;
    ASSERT_EQ(conn->Columns(Stored("Events"), columns), 7) << conn->LastError().message;
    // Columns come back in declaration order, so index i matches cols[i].
    for (size_t i = 0; i < columns.size(); ++i) {
        // "End" was quoted, so PostgreSQL keeps its case.
        std::string name = std::string(cols[i].name) == "End" ? "End" : Stored(cols[i].name);
        EXPECT_EQ(columns[i].name, name);
        EXPECT_EQ(columns[i].sqlType, cols[i].type) << name;
        // The SQLite ODBC driver's nullability and sizes are unreliable.
        if (GetParam() != EEngine::SqliteOdbc) {
            EXPECT_EQ(columns[i].nullable, cols[i].nullable) << name;
        }
    }
    if (GetParam() != EEngine::SqliteOdbc) {
        // VARCHAR(40) reports size 40; NUMERIC(19,4) reports precision 19 and 4 decimal digits.
        EXPECT_EQ(columns[0].size, 40);
        EXPECT_EQ(columns[6].size, 19);
        EXPECT_EQ(columns[6].decimalDigits, 4);
    }
    // '_' in a name is no wildcard: each table gets its own columns only.
    ASSERT_EQ(conn->Columns(Stored("Has_Under"), columns), 1);
    EXPECT_EQ(columns[0].name, Stored("A"));

    std::vector<std::string> keys;
    ASSERT_EQ(conn->PrimaryKeys(Stored("Child"), keys), 2) << conn->LastError().message;
    // Keys come in key order, Pid then Cid as in PRIMARY KEY (Pid, Cid), not in column order,
    // where Cid is declared first.
    EXPECT_EQ(keys, (std::vector<std::string>{Stored("Pid"), Stored("Cid")}));
    // A table without a primary key returns 0, not an error.
    ASSERT_EQ(conn->PrimaryKeys(Stored("Events"), keys), 0);

    std::vector<CSqlForeignKey> fks;
    ASSERT_EQ(conn->ForeignKeys(Stored("Child"), fks), 1) << conn->LastError().message;
    EXPECT_EQ(fks[0].fromTable, Stored("Child"));
    EXPECT_EQ(fks[0].toTable, Stored("Parent"));
    ASSERT_EQ(fks[0].columns.size(), 1u);
    // Each pair is (column of the referring table, column it refers to).
    EXPECT_EQ(fks[0].columns[0], std::make_pair(Stored("Pid"), Stored("Id")));
    // Parent is only referred to; it holds no foreign key of its own, so the count is 0.
    EXPECT_EQ(conn->ForeignKeys(Stored("Parent"), fks), 0);

    EXPECT_EQ(conn->Columns("NoSuchTable", columns), -1);
    // A missing table fails with -1 and SQLSTATE 42S02 on every engine.
    EXPECT_EQ(conn->LastError().sqlState, "42S02");
}

TEST_P(SqlEngineTest, FailuresCarrySqlStateAndLeaveTheConnectionUsable) {
    Exec("CREATE TABLE Parent (Id INTEGER PRIMARY KEY, Name VARCHAR(20) NOT NULL)");
    Exec("INSERT INTO Parent (Id, Name) VALUES (1, 'one')");

    // A syntax error returns -1 and falls in the ordinary class, not the timeout class.
    EXPECT_EQ(conn->Execute("SELEC nonsense"), -1);
    EXPECT_TRUE(conn->LastError().Failed());
    EXPECT_EQ(conn->LastError().Class(), ESqlErrorClass::Other);
    EXPECT_FALSE(conn->LastError().message.empty());

    // A missing table already fails at Prepare, which returns an empty pointer.
    EXPECT_FALSE(conn->Prepare("SELECT * FROM NoSuchTable"));
    EXPECT_TRUE(conn->LastError().Failed());

    auto ins = conn->Prepare("INSERT INTO Parent (Id, Name) VALUES (?, ?)");
    ASSERT_TRUE(ins);
    ins->Bind(1, CSqlValue::Int(1));
    ins->Bind(2, CSqlValue::Text("dup"));
    // Id 1 exists, so this insert breaks the primary key.
    EXPECT_EQ(ins->Execute(), -1);
    // Integrity violations are class 23 wherever the driver tells SQLSTATEs.
    if (GetParam() != EEngine::SqliteOdbc) {
        EXPECT_EQ(ins->LastError().sqlState.substr(0, 2), "23");
    }
    EXPECT_EQ(ins->LastError().Class(), ESqlErrorClass::Other);

    // Execute returns the affected rows: one insert, an update of both rows (the failed duplicate
    // added none), and 0 for a delete that matches nothing.
    EXPECT_EQ(conn->Execute("INSERT INTO Parent (Id, Name) VALUES (2, 'two')"), 1);
    EXPECT_EQ(conn->Execute("UPDATE Parent SET Name = 'x'"), 2);
    EXPECT_EQ(conn->Execute("DELETE FROM Parent WHERE Id = 99"), 0);
    // After three failures the connection still answers.
    EXPECT_TRUE(conn->IsAlive());
}

TEST_P(SqlEngineTest, TransactionsCommitOrRollBack) {
    Exec("CREATE TABLE T (A INTEGER)");
    ASSERT_EQ(conn->Begin(), 0) << conn->LastError().message;
    Exec("INSERT INTO T (A) VALUES (1)");
    ASSERT_EQ(conn->Rollback(), 0) << conn->LastError().message;
    EXPECT_TRUE(Rows("SELECT A FROM T").empty());

    ASSERT_EQ(conn->Begin(), 0);
    Exec("INSERT INTO T (A) VALUES (2)");
    ASSERT_EQ(conn->Commit(), 0) << conn->LastError().message;
    // Back to auto-commit: this row stays without a Commit.
    Exec("INSERT INTO T (A) VALUES (3)");
    // Reopening reads through a new session, so only rows that reached storage are seen; the
    // SQLite file is reopened with false where SetUp passed true.
    conn.reset();
    if (GetParam() == EEngine::SqliteFile)
        conn = OpenSQLiteConnection(home.File("t.sqlite"), false, err);
    else
        conn = OpenOdbcConnection(connString, 10, err);
    ASSERT_TRUE(conn) << err.message;
    // 1 was rolled back, 2 committed, 3 kept by auto-commit.
    EXPECT_EQ(Rows("SELECT A FROM T ORDER BY A"),
              (std::vector<std::vector<std::string>>{{"2"}, {"3"}}));
}

TEST_P(SqlEngineTest, QueryTimeoutFailsWithTheTimeoutClass) {
    std::string slow;
    switch (GetParam()) {
        case EEngine::SqliteFile:
            // The recursive CTE never ends on its own, so only the time-out stops it.
            slow =
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                "SELECT count(*) FROM c";
            break;
        case EEngine::SqliteOdbc:
            // GTEST_SKIP returns from the test, so this case does not fall through.
            GTEST_SKIP() << "the SQLite ODBC driver ignores the query time-out";
        case EEngine::Postgres:
            slow = "SELECT pg_sleep(30)";
            break;
    }
    conn->SetQueryTimeout(1);
    EXPECT_EQ(conn->QueryTimeout(), 1);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(conn->Execute(slow), -1);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(conn->LastError().Class(), ESqlErrorClass::Timeout)
        << conn->LastError().sqlState << " " << conn->LastError().message;
    // Ten seconds is well below pg_sleep's 30, so the time-out ended the query, not the query
    // itself.
    EXPECT_LT(seconds, 10.0);
    // The same limit holds for prepared statements, and the connection still works afterwards.
    auto st = conn->Prepare(slow);
    ASSERT_TRUE(st);
    // The time-out may show at Execute or at the first Fetch; either way -1 is expected.
    EXPECT_EQ(st->Execute() < 0 ? -1 : st->Fetch(), -1);
    EXPECT_EQ(st->LastError().Class(), ESqlErrorClass::Timeout);
    // 0 lifts the limit before the check that the connection still works.
    conn->SetQueryTimeout(0);
    EXPECT_EQ(Rows("SELECT 1 + 1"), (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_P(SqlEngineTest, BlobsAndLongTextSurviveIntact) {
    // PostgreSQL has no BLOB type, so it stores the bytes as BYTEA.
    Exec(IsPg() ? "CREATE TABLE B (Id INTEGER, Data BYTEA, Memo TEXT)"
                : "CREATE TABLE B (Id INTEGER, Data BLOB, Memo TEXT)");
    std::vector<uint8_t> bytes(10000);
    // 7 and 256 share no factor, so every run of 256 positions holds all 256 byte values, zero and
    // high bytes included.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    std::string memo;
    // 3000 pieces of 8 to 11 characters, 31,890 characters in all.
    for (int i = 0; i < 3000; ++i) memo += "line " + std::to_string(i) + ", ";
    auto ins = conn->Prepare("INSERT INTO B (Id, Data, Memo) VALUES (?, ?, ?)");
    ASSERT_TRUE(ins) << conn->LastError().message;
    ins->Bind(1, CSqlValue::Int(1));
    ins->Bind(2, CSqlValue::Blob(bytes));
    ins->Bind(3, CSqlValue::Text(memo));
    ASSERT_EQ(ins->Execute(), 0) << ins->LastError().message;
    auto sel = conn->Prepare("SELECT Data, Memo FROM B");
    ASSERT_TRUE(sel);
    ASSERT_EQ(sel->Execute(), 0);
    ASSERT_EQ(sel->Fetch(), 1) << sel->LastError().message;
    EXPECT_EQ(sel->GetValue(0).Kind(), ESqlKind::Blob);
    // The bytes come back as a Blob value, equal byte for byte.
    EXPECT_EQ(sel->GetValue(0).BlobBytes(), bytes);
    EXPECT_EQ(sel->GetValue(1).AsText(), memo);
}

// One instance per engine, named through EngineName.
INSTANTIATE_TEST_SUITE_P(Sql, SqlEngineTest,
                         ::testing::Values(EEngine::SqliteFile, EEngine::SqliteOdbc,
                                           EEngine::Postgres),
                         EngineName);

TEST(SqlOdbcConnect, PasswordNeverReachesAnErrorText) {
    CSqlError err;
    // The driver manager's own failure (no such driver).
    EXPECT_FALSE(OpenOdbcConnection("Driver=NoSuchDriver;Uid=u;Pwd=Hunter2Secret;", 5, err));
    EXPECT_TRUE(err.Failed());
    EXPECT_EQ(err.message.find("Hunter2Secret"), std::string::npos) << err.message;
    // An empty string is refused before any driver is asked, with its own message.
    EXPECT_FALSE(OpenOdbcConnection("", 5, err));
    EXPECT_EQ(err.message, "Missing database connection string!");

    if (!CPgTestDatabase::UnderFixture()) GTEST_SKIP() << "the PostgreSQL part runs under ctest";
    std::string conn = PgStateConnectionString();
    ASSERT_FALSE(conn.empty());
    // A wrong password for the server's role; the server answers with an authentication error.
    std::string wrong = conn.substr(0, conn.find("Pwd=")) + "Pwd={Wrong;Pass-7788};";
    EXPECT_FALSE(OpenOdbcConnection(wrong, 5, err));
    EXPECT_TRUE(err.Failed());
    EXPECT_EQ(err.message.find("Wrong;Pass-7788"), std::string::npos) << err.message;
    EXPECT_EQ(err.message.find("Pass-7788"), std::string::npos) << err.message;
    // The server's own message must still come through, with only the password kept out.
    EXPECT_NE(err.message.find("password authentication failed"), std::string::npos) << err.message;

    auto ok = OpenOdbcConnection(conn, 5, err);
    ASSERT_TRUE(ok) << err.message;
    // A good connection reports the server's DBMS name and the ODBC engine.
    EXPECT_EQ(ok->DbmsName(), "PostgreSQL");
    EXPECT_EQ(ok->Engine(), ESqlEngine::Odbc);
}

}  // namespace
