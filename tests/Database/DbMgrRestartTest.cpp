// A PostgreSQL server that goes away and comes back: the manager's recordsets reconnect through
// RefreshConnection. This program starts (and stops) a server of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Runtime/Log.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "tests/Database/DbTestData.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

// Runs pg_ctl of the newest installed server on the server's data folder (as the postgres
// user when root, from inside the folder); true when it succeeded. "restart" also starts a
// stopped server with the options it last ran with.
bool PgCtl(const std::string& folder, const char* action) {
    std::string bin;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
        if (access((e.path().string() + "/bin/pg_ctl").c_str(), X_OK) == 0 &&
            e.path().string() + "/bin" > bin)
            bin = e.path().string() + "/bin";
    std::vector<std::string> argv = {
        bin + "/pg_ctl", "-D", folder + "/data", "-l", folder + "/server.log", "-m", "fast", "-w",
        action};
    if (geteuid() == 0) argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::string log = folder + "/tools.log";
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DbMgrRestart, RecordsetsReachARestartedServerAfterRefreshConnection) {
    CTempHome home;
    QuietDatabaseSettings();
    CPgServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    // The server is restarted behind the back of its owner: stop it here whatever happens.
    struct StopAtEnd {
        std::string folder;
        ~StopAtEnd() { PgCtl(folder, "stop"); }
    } stopAtEnd{server.Folder()};
    CTxt err;
    CDbMgr mgr;
    {
        CSqlError e;
        auto conn = OpenOdbcConnection(server.ConnectionString(), 10, e);
        ASSERT_TRUE(conn) << e.message;
        ASSERT_GE(conn->Execute("CREATE TABLE t (a integer); INSERT INTO t VALUES (1), (2)"), 0);
    }
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, server.ConnectionString().c_str()), 1) << err;
    CDbRecordSet rs;
    ASSERT_EQ(mgr.OpenQuery(rs, "t", err, "", "", DBRS_COUNT), 2) << err;

    // The server restarts under the open connection.
    ASSERT_TRUE(PgCtl(server.Folder(), "restart"));
    EXPECT_EQ(mgr.OpenQuery(rs, "t", err, "a = 2", "", DBRS_COUNT), 1) << err;
    std::string logs = AllLogs(home.Path());
    EXPECT_EQ(CountOf(logs, "RunSQL: Connection gone - retry0 (SQL=Select * From t where a = 2"), 1)
        << logs;
    EXPECT_EQ(CountOf(logs, "RunSQL: RefreshConnection=0"), 1);

    // While it is down every attempt fails and is retried; after its start it is reached again.
    ASSERT_TRUE(server.Stop());
    EXPECT_EQ(rs.RunSQL("SELECT a FROM t", 0, err), DBRS_CONNECTION_GONE);
    EXPECT_NE(std::string(err).find("\r\nSQL: SELECT a FROM t"), std::string::npos) << err;
    EXPECT_EQ(std::string(err).find(server.Password()), std::string::npos) << err;
    logs = AllLogs(home.Path());
    EXPECT_EQ(CountOf(logs, "RunSQL: Connection gone - retry3 (SQL=SELECT a FROM t"), 1) << logs;
    ASSERT_TRUE(PgCtl(server.Folder(), "restart"));
    EXPECT_EQ(rs.RunSQL("SELECT a FROM t ORDER BY a", DBRS_COUNT, err), 2) << err;
    EXPECT_EQ(AllLogs(home.Path()).find(server.Password()), std::string::npos);
}

// A server that ended without a word (killed, crashed) leaves psqlODBC to find the socket
// closed: "server closed the connection unexpectedly" with SQLSTATE HY000. That is a lost
// connection too: refreshed and tried once more, so the next report does not fail.
TEST(DbMgrRestart, AConnectionClosedByAKilledServerIsRefreshedAndRetriedOnce) {
    CTempHome home;
    ResetLogState();  // the log of this test goes to its own home folder
    QuietDatabaseSettings();
    CPgServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    CTxt err;
    CDbMgr mgr;
    {
        CSqlError e;
        auto conn = OpenOdbcConnection(server.ConnectionString(), 10, e);
        ASSERT_TRUE(conn) << e.message;
        ASSERT_GE(conn->Execute("CREATE TABLE t (a integer); INSERT INTO t VALUES (1), (2)"), 0);
    }
    ASSERT_EQ(mgr.OpenConnection(0, err, nullptr, server.ConnectionString().c_str()), 1) << err;
    CDbRecordSet rs;
    ASSERT_EQ(mgr.OpenQuery(rs, "t", err, "", "", DBRS_COUNT), 2) << err;

    rs.Close();  // an idle connection: the driver learns of the loss from the next statement
    ASSERT_TRUE(server.Signal(SIGKILL));
    ASSERT_TRUE(server.Restart());
    EXPECT_EQ(mgr.OpenQuery(rs, "t", err, "a = 2", "", DBRS_COUNT), 1) << err;
    const std::string logs = AllLogs(home.Path());
    EXPECT_EQ(CountOf(logs, "RunSQL: Connection gone - retry0 (SQL=Select * From t where a = 2"), 1)
        << logs;
    EXPECT_EQ(CountOf(logs, "RunSQL: Connection gone - retry1"), 0) << logs;
    EXPECT_EQ(CountOf(logs, "RunSQL: RefreshConnection=0"), 1) << logs;
}

}  // namespace
