// What an SQLite database file promises beyond the common behaviour: opening rules, the journal,
// enforced foreign keys, committed rows surviving a crash, the online backup.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/Sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

namespace {

// Returns the first column of the first row as text, or "<failed>" when the prepare, the execute
// or the first fetch fails; Fetch must return 1 for a row.
std::string One(CSqlConnection& c, const std::string& sql) {
    auto st = c.Prepare(sql);
    if (!st || st->Execute() < 0 || st->Fetch() != 1) return "<failed>";
    return st->GetValue(0).AsText();
}

// Without the create flag a missing file fails with 08001, the message names the path, and no file
// is made. A text file is refused and left unchanged. Even with the flag a missing folder is not
// created. A new file opens in WAL journal mode with foreign keys on.
TEST(SqliteFile, OpensOnlyWhatItMay) {
    CTempHome home;
    CSqlError err;
    std::string path = home.File("missing.sqlite");
    EXPECT_FALSE(OpenSQLiteConnection(path, false, err));
    EXPECT_EQ(err.sqlState, "08001");
    EXPECT_NE(err.message.find(path), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));

    WriteFileText(home.File("notes.sqlite"), "these are not the pages of a database, just text");
    EXPECT_FALSE(OpenSQLiteConnection(home.File("notes.sqlite"), false, err));
    EXPECT_TRUE(err.Failed());
    EXPECT_EQ(ReadFileText(home.File("notes.sqlite")).substr(0, 5), "these");

    EXPECT_FALSE(OpenSQLiteConnection(home.File("no/such/folder/x.sqlite"), true, err));
    EXPECT_EQ(err.sqlState, "08001");

    auto conn = OpenSQLiteConnection(path, true, err);
    ASSERT_TRUE(conn) << err.message;
    EXPECT_EQ(One(*conn, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(One(*conn, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(conn->DbmsName(), "SQLite");
    EXPECT_TRUE(conn->IsAlive());
}

TEST(SqliteFile, ForeignKeysAreEnforcedAndReported) {
    CTempHome home;
    CSqlError err;
    auto conn = OpenSQLiteConnection(home.File("fk.sqlite"), true, err);
    ASSERT_TRUE(conn);
    ASSERT_GE(conn->Execute("CREATE TABLE P (Id INTEGER PRIMARY KEY, Code TEXT UNIQUE);"
                            "CREATE TABLE C (Id INTEGER, PCode TEXT REFERENCES P (Code),"
                            " PId INTEGER REFERENCES P)"),
              0)
        << conn->LastError().message;
    EXPECT_EQ(conn->Execute("INSERT INTO C (Id, PId) VALUES (1, 42)"), -1);
    EXPECT_EQ(conn->LastError().sqlState, "23000");
    EXPECT_NE(conn->LastError().message.find("FOREIGN KEY"), std::string::npos);

    // Two relations; the one naming no column refers to the primary key.
    std::vector<CSqlForeignKey> fks;
    // The pairs are sorted because the order of the relations is not asserted; PId, which names no
    // column, resolves to P's key Id.
    ASSERT_EQ(conn->ForeignKeys("C", fks), 2);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto& fk : fks) {
        EXPECT_EQ(fk.toTable, "P");
        pairs.push_back(fk.columns.at(0));
    }
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs,
              (std::vector<std::pair<std::string, std::string>>{{"PCode", "Code"}, {"PId", "Id"}}));
    std::vector<CSqlColumnInfo> cols;
    ASSERT_EQ(conn->Columns("P", cols), 2);
    // Id is INTEGER PRIMARY KEY, an alias of the rowid, so it is reported as auto-increment; Code
    // is not.
    EXPECT_TRUE(cols[0].autoIncrement);  // the rowid
    EXPECT_FALSE(cols[1].autoIncrement);
}

TEST(SqliteFile, CommittedRowsSurviveAProcessThatDies) {
    CTempHome home;
    std::string path = home.File("crash.sqlite");
    CSqlError err;
    {
        auto conn = OpenSQLiteConnection(path, true, err);
        ASSERT_TRUE(conn);
        ASSERT_GE(conn->Execute("CREATE TABLE T (A INTEGER)"), 0);
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CSqlError childErr;
        auto conn = OpenSQLiteConnection(path, false, childErr);
        // 7 is committed in autocommit mode, and 8 sits in an open transaction. _exit skips
        // destructors, so nothing rolls back or closes cleanly.
        int ok = conn && conn->Execute("INSERT INTO T (A) VALUES (7)") == 1 && conn->Begin() == 0 &&
                 conn->Execute("INSERT INTO T (A) VALUES (8)") == 1;
        _exit(ok ? 0 : 1);  // dies with the connection open and a transaction pending
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Reopening recovers from the journal: only the committed 7 remains and the pending 8 is gone.
    auto conn = OpenSQLiteConnection(path, false, err);
    ASSERT_TRUE(conn) << err.message;
    EXPECT_EQ(One(*conn, "SELECT group_concat(A) FROM T"), "7");
}

TEST(SqliteFile, BackupCopiesAnOpenDatabase) {
    CTempHome home;
    CSqlError err;
    std::string from = home.File("live.sqlite"), to = home.File("copy.sqlite");
    auto conn = OpenSQLiteConnection(from, true, err);
    ASSERT_TRUE(conn);
    ASSERT_GE(conn->Execute("CREATE TABLE T (A INTEGER, B TEXT)"), 0);
    ASSERT_EQ(conn->Execute("INSERT INTO T VALUES (1, 'x'), (2, 'y')"), 2);
    // The rows are in the write-ahead log, not yet in the main file, and the source stays open.
    ASSERT_EQ(BackupSQLiteFile(from, to, err), 0) << err.message;
    // This row is written after the backup, so the copy must hold only x and y.
    ASSERT_EQ(conn->Execute("INSERT INTO T VALUES (3, 'after')"), 1);

    auto copy = OpenSQLiteConnection(to, false, err);
    ASSERT_TRUE(copy) << err.message;
    EXPECT_EQ(One(*copy, "SELECT group_concat(B) FROM (SELECT B FROM T ORDER BY A)"), "x,y");

    // A missing source fails with 08001 and creates no destination file, and a destination in a
    // missing folder also fails.
    EXPECT_EQ(BackupSQLiteFile(home.File("none.sqlite"), home.File("c2.sqlite"), err), -1);
    EXPECT_EQ(err.sqlState, "08001");
    EXPECT_FALSE(std::filesystem::exists(home.File("c2.sqlite")));
    EXPECT_EQ(BackupSQLiteFile(from, home.File("no/folder/c3.sqlite"), err), -1);
    EXPECT_TRUE(err.Failed());
}

TEST(SqliteFile, BusyWriterTimesOutWithTheTimeoutClass) {
    CTempHome home;
    CSqlError err;
    std::string path = home.File("busy.sqlite");
    auto a = OpenSQLiteConnection(path, true, err);
    auto b = OpenSQLiteConnection(path, false, err);
    ASSERT_TRUE(a && b);
    ASSERT_GE(a->Execute("CREATE TABLE T (A INTEGER)"), 0);
    ASSERT_EQ(a->Begin(), 0);
    ASSERT_EQ(a->Execute("INSERT INTO T VALUES (1)"), 1);
    // b waits for a's write lock up to the busy time-out, then reports a time-out.
    EXPECT_EQ(b->Execute("INSERT INTO T VALUES (2)"), -1);
    EXPECT_EQ(b->LastError().Class(), ESqlErrorClass::Timeout) << b->LastError().message;
    ASSERT_EQ(a->Commit(), 0);
    EXPECT_EQ(b->Execute("INSERT INTO T VALUES (2)"), 1);
}

}  // namespace
