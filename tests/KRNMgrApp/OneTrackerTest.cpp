// One document has one tracker: a second KRNMgr on the same document hands its start to the
// running one and exits; a writer that does not see the running one (another runtime folder,
// another machine) is kept out of the history by its lock and told who holds it.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

using std::chrono::milliseconds;

class KRNMgrOneTracker : public HomeTest {
  protected:
    void SetUp() override {
        WriteFileText(home.File("KRNMgr.ini"), "[KRNMgr]\nInitSample=YES\nStartup=NO\n");
        WriteFileText(home.File("lsan.supp"), "leak:libdbus-1.so\n");
        mkdir(home.File("run1").c_str(), 0700);
        mkdir(home.File("run2").c_str(), 0700);
        // Both starts name the document, so it must be there before either: a start on a
        // document that cannot be read ends at once.
        std::filesystem::copy_file(CHRONOTALLY_TEST_DATA "/../../Tracker/Sample.krn",
                                   home.File("Sample.krn"));
    }
    void TearDown() override {
        for (pid_t pid : {first, second})
            if (pid > 0) WaitExit(pid, 0);
    }

    // KRNMgr on the sample document with its runtime folder.
    pid_t Start(const std::string& runtimeDir) {
        const std::string supp = "suppressions=" + home.File("lsan.supp");
        const std::string doc = home.File("Sample.krn");
        pid_t pid = fork();
        if (pid == 0) {
            setenv("CHRONOTALLY_HOME", home.Path().c_str(), 1);
            setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("LSAN_OPTIONS", supp.c_str(), 1);
            execl(KRNMGR_EXE, KRNMGR_EXE, doc.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    bool LogSays(const std::string& part, int seconds) {
        const std::string cmd = "grep -rqsF '" + part + "' '" + home.File("logs") + "'";
        for (int i = 0; i < seconds * 10; ++i) {
            if (std::system(cmd.c_str()) == 0) return true;
            std::this_thread::sleep_for(milliseconds(100));
        }
        return false;
    }
    void StartFirst() {
        first = Start(home.File("run1"));
        ASSERT_TRUE(LogSays("Loaded ", 60));
    }
    // Ends a child with SIGTERM; true when it exited with 0.
    static bool End(pid_t& pid) {
        kill(pid, SIGTERM);
        const int status = WaitExit(pid, 60);
        pid = -1;
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string History() const { return ReadFileText(home.File("Sample.csv")); }

    pid_t first = -1, second = -1;
};

TEST_F(KRNMgrOneTracker, ASecondStartHandsOverAndExits) {
    StartFirst();
    second = Start(home.File("run1"));
    const int status = WaitExit(second, 60);
    second = -1;
    ASSERT_NE(status, -1) << "the second start kept running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(LogSays("bringing the window forward", 10));
    EXPECT_TRUE(End(first));
    const std::string csv = History();
    EXPECT_EQ(CountOf(csv, ",Login,"), 1) << csv;
    EXPECT_EQ(CountOf(csv, ",Logout,"), 1) << csv;
}

TEST_F(KRNMgrOneTracker, AWriterThatMissesTheRunningOneIsKeptOutAndToldWho) {
    StartFirst();
    second = Start(home.File("run2"));
    EXPECT_TRUE(LogSays("held by pid " + std::to_string(first) + " on host ", 60));
    EXPECT_TRUE(End(second));
    EXPECT_TRUE(End(first));
    const std::string csv = History();
    EXPECT_EQ(CountOf(csv, ",Login,"), 1) << csv;
    EXPECT_EQ(CountOf(csv, ",Logout,"), 1) << csv;
}

}  // namespace
