// Creating database files, backups of the file database, the cleanup of cache files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbUtil.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/TestSupport.h"

namespace {

// Tests for the file side of CDbUtil, each run in a private home folder with quiet database
// settings. CreateMDB is checked for refusing an empty name, writing a UTF-8 SQLite file, saving
// its options and language in the settings, and refusing an existing file. Backup is checked for
// copying an open file database into a time-stamped Backup folder and reopening it, and for
// leaving it closed when the copy fails. It must refuse any other kind of connection. CleanUp is
// checked for deleting only files in DbCache older than the MaxDaysCleanUp setting.
class DbUtilFile : public HomeTest {
  protected:
    void SetUp() override { QuietDatabaseSettings(); }
    CTxt err;
};

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST_F(DbUtilFile, CreateMdbMakesAnSqliteFileAndKeepsItsSettings) {
    EXPECT_EQ(CDbUtil::CreateMDB(nullptr, "", 0, err), -1);
    EXPECT_STREQ(err, "CreateMDB: Filename missing");

    std::string path = home.File("new.sqlite");
    // The options value 64 is expected back in the settings as the text "64".
    ASSERT_EQ(CDbUtil::CreateMDB(nullptr, path.c_str(), 64, err), 0) << err;
    std::string v;
    ASSERT_EQ(IniFindValue("Database", "CreateMDBOptions", v, nullptr), 1);
    EXPECT_EQ(v, "64");
    ASSERT_EQ(IniFindValue("Database", "CreateLanguage", v, nullptr), 1);
    EXPECT_EQ(v, ";LANGID=0x0409;CP=1252;COUNTRY=0");
    CSqlError e;
    auto conn = OpenSQLiteConnection(path, false, e);
    ASSERT_TRUE(conn) << e.message;
    auto st = conn->Prepare("PRAGMA encoding");
    // Execute gives 0 on success and Fetch gives 1 when a row was read; both are needed before the
    // encoding can be read.
    ASSERT_TRUE(st && st->Execute() == 0 && st->Fetch() == 1);
    EXPECT_EQ(st->GetValue(0).AsText(), "UTF-8");

    // An existing file is not overwritten.
    EXPECT_EQ(CDbUtil::CreateMDB(nullptr, path.c_str(), 0, err), -2);
    // Refusing the existing file gives -2, and the message carries the full path.
    EXPECT_EQ(std::string(err),
              "Could not open database Loc=" + path + " (Database already exists. (3204))");
}

TEST_F(DbUtilFile, BackupCopiesTheOpenFileAndReopensIt) {
    std::string path = home.File("shop.sqlite");
    MakeSqliteFile(path, kShopSchema);
    CDbMgr mgr;
    ASSERT_EQ(mgr.OpenConnection(0, err, path.c_str(), nullptr), 3) << err;
    // Written through the manager's connection and still in its write-ahead log.
    ASSERT_EQ(mgr.ExecuteSQL("INSERT INTO Cats VALUES (7, 'Late')", err), 0) << err;

    // The fixed clock makes the backup name predictable: 2024-01-02 03:04:05 becomes
    // shop_20240102_030405.sqlite.
    CFixedClock clock(LocalTime(2024, 1, 2, 3, 4, 5));
    ASSERT_EQ(CDbUtil::Backup(&mgr, err), 0) << err;
    std::string copy = home.File("Backup/shop_20240102_030405.sqlite");
    ASSERT_TRUE(Exists(copy));
    EXPECT_EQ(mgr.IsOpen(), 1);
    EXPECT_EQ(mgr.GetTableCount(), 3);
    {
        // A second manager on the copy; its scope closes it before the folder is removed below.
        CDbMgr check;
        ASSERT_EQ(check.OpenConnection(0, err, copy.c_str(), nullptr), 3) << err;
        CDbRecordSet rs;
        // With DBRS_COUNT a result of 1 means the inserted row 7 reached the copy.
        EXPECT_EQ(check.OpenQuery(rs, "Cats", err, "ID = 7", "", DBRS_COUNT), 1);
    }

    // The copy cannot be made: the database stays closed.
    std::filesystem::remove_all(home.File("Backup"));
    // A plain file named Backup leaves no folder to copy into, so the copy has to fail.
    WriteFileText(home.File("Backup"), "a file in the way");
    EXPECT_EQ(CDbUtil::Backup(&mgr, err), -2);
    EXPECT_EQ(std::string(err),
              "Copy error -1 (" + path + " -> Backup/shop_20240102_030405.sqlite)");
    EXPECT_EQ(mgr.IsOpen(), 0);
}

// A manager with no connection is refused with -1 and reports Provider=0.
TEST_F(DbUtilFile, BackupRefusesAnythingButAFileDatabase) {
    CDbMgr mgr;
    EXPECT_EQ(CDbUtil::Backup(&mgr, err), -1);
    EXPECT_STREQ(err, "Cannot make a backup of database (Provider=0)");
    std::string path = home.File("db.sqlite");
    MakeSqliteFile(path, "CREATE TABLE T (A INTEGER)");
    std::string conn = "Driver=SQLite3;Database=" + path + ";";
    // Opened through a connection string rather than a file name, the same file is refused all the
    // same.
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, conn.c_str()), 1) << err;
    EXPECT_EQ(CDbUtil::Backup(&mgr, err), -1);
    EXPECT_STREQ(err, "Cannot make a backup of database (Provider=0)");
    EXPECT_FALSE(Exists(home.File("Backup")));
}

TEST_F(DbUtilFile, CleanUpDeletesOldCacheFilesOnly) {
    std::string dir = home.File("DbCache");
    mkdir(dir.c_str(), 0755);
    WriteFileText(dir + "/old.xml", "x");
    WriteFileText(dir + "/new.xml", "y");
    mkdir((dir + "/sub").c_str(), 0755);
    // Both times are set to 31 days ago, one day beyond the limit of 30 used below.
    struct utimbuf old = {time(nullptr) - 31 * 86400, time(nullptr) - 31 * 86400};
    utime((dir + "/old.xml").c_str(), &old);
    utime((dir + "/sub").c_str(), &old);

    IniWriteTxt("Database", "MaxDaysCleanUp", "0");
    // With a limit of 0, CleanUp deletes nothing and returns 0.
    EXPECT_EQ(CDbUtil::CleanUp(), 0);
    EXPECT_TRUE(Exists(dir + "/old.xml"));

    IniWriteTxt("Database", "MaxDaysCleanUp", "30");
    // The result 1 counts the one deleted file; the old subfolder is kept because only files are
    // removed.
    EXPECT_EQ(CDbUtil::CleanUp(), 1);
    EXPECT_FALSE(Exists(dir + "/old.xml"));
    EXPECT_TRUE(Exists(dir + "/new.xml"));
    EXPECT_TRUE(Exists(dir + "/sub"));
}

}  // namespace
