// The interval verbs of the real KRNMgr program: without a window on the document, and handed
// over to the KRNMgr that has the document open.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

// Runs KRNMgr's interval verbs against a copied task document whose history holds the two one-hour
// intervals below, which get ids 1 and 2 in file order. One test runs each verb with no KRNMgr
// holding the document; the other forks a KRNMgr that opens it, then sends it a delete and an
// undo. Env gives every command-line run the same user, UTC zone, runtime folder and home as the
// forked program. LogSays polls the log folder to learn when the forked program has loaded the
// document or taken a request.
const char kHistory[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n"
    "me,Work,Project1,3/2/2008 08:00:00,3/2/2008 09:00:00,1:00:00,3600,2,BRANCH,,"
    "Work/Project1/\r\n"
    "me,Work,Email,3/2/2008 09:00:00,3/2/2008 10:00:00,1:00:00,3600,2,BRANCH,12.50,"
    "Work/Email/\r\n";

class IntervalEditProgram : public HomeTest {
  protected:
    // Every run sees InitSample=YES and Startup=NO; run becomes the XDG_RUNTIME_DIR shared by the
    // command-line runs and the forked tracker.
    void SetUp() override {
        WriteFileText(home.File("KRNMgr.ini"), "[KRNMgr]\nInitSample=YES\nStartup=NO\n");
        WriteFileText(home.File("lsan.supp"), "leak:libdbus-1.so\n");
        mkdir(home.File("run").c_str(), 0700);
        std::filesystem::copy_file(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn", home.File("a.krn"));
        WriteFileText(home.File("a.csv"), kHistory);
    }
    void TearDown() override {
        // Skipped when the test already reaped the tracker and reset it to -1.
        if (tracker > 0) WaitExit(tracker, 0);
    }

    // USER and LOGNAME match the UserID column of kHistory, and TZ=UTC makes the printed times
    // equal the stored ones.
    std::string Env() const {
        return "cd '" + home.Path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
               "USER=me LOGNAME=me TZ=UTC XDG_RUNTIME_DIR='" + home.File("run") +
               "' LSAN_OPTIONS=suppressions='" + home.File("lsan.supp") + "' CHRONOTALLY_HOME='" +
               home.Path() + "' ";
    }
    int KRNMgr(const std::string& args, std::string& out) {
        out.clear();
        FILE* pipe = popen((Env() + "'" KRNMGR_EXE "' " + args + " 2>&1").c_str(), "r");
        if (!pipe) return -1;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool LogSays(const std::string& part, int seconds) {
        const std::string cmd = "grep -rqsF '" + part + "' '" + home.File("logs") + "'";
        // Polls every 100 ms, hence seconds*10 tries; grep -s silences the error while the logs
        // folder does not exist yet.
        for (int i = 0; i < seconds * 10; ++i) {
            if (std::system(cmd.c_str()) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    pid_t tracker = -1;
};

TEST_F(IntervalEditProgram, WithoutAWindowEditsUndoesAndRefuses) {
    std::string out;
    ASSERT_EQ(KRNMgr("--intervals 2008-03-02..2008-03-02 --format json --document a.krn", out), 0)
        << out;
    EXPECT_NE(out.find("{\"id\": 2, \"start\": \"2008-03-02 09:00:00\", \"end\": \"2008-03-02 "
                       "10:00:00\", \"seconds\": 3600, \"item\": \"Work/Email/\", \"user\": "
                       "\"me\", \"charge\": 12.50}"),
              std::string::npos)
        << out;

    // Splitting interval 2 at 09:40 leaves pieces of 2400 s and 1200 s, which add up to the
    // original 3600.
    ASSERT_EQ(KRNMgr("--split 2 '2008-03-02 09:40' --document a.krn", out), 0) << out;
    EXPECT_NE(out.find("splits Work/Email/ 2008-03-02 09:00:00 - 2008-03-02 10:00:00"),
              std::string::npos)
        << out;
    const std::string split = ReadFileText(home.File("a.csv"));
    EXPECT_NE(split.find("3/2/2008 09:00:00,3/2/2008 09:40:00,40:00,2400,"), std::string::npos);
    EXPECT_NE(split.find("3/2/2008 09:40:00,3/2/2008 10:00:00,20:00,1200,"), std::string::npos);

    const struct {
        const char* args;
        const char* says;
    } kBad[] = {
        {"--delete 9 --document a.krn", "No interval has the id 9"},
        {"--split 2 9:77 --document a.krn", "is no TIME"},
        {"--add Work/Nowhere/ '2008-03-02 11:00' '2008-03-02 12:00' --document a.krn",
         "no item has the path"},
        {"--merge 2 --frobnicate --document a.krn", "unknown option '--frobnicate'"},
    };
    // Each refused verb exits with 2 and must leave the split history untouched.
    for (const auto& c : kBad) {
        EXPECT_EQ(KRNMgr(c.args, out), 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
        EXPECT_EQ(ReadFileText(home.File("a.csv")), split);
    }

    // Undo brings back kHistory exactly and redo the split form, so undo state carries over
    // between separate runs of the program.
    ASSERT_EQ(KRNMgr("--undo --document a.krn", out), 0) << out;
    EXPECT_EQ(ReadFileText(home.File("a.csv")), kHistory);
    ASSERT_EQ(KRNMgr("--redo --document a.krn", out), 0) << out;
    EXPECT_EQ(ReadFileText(home.File("a.csv")), split);
}

TEST_F(IntervalEditProgram, ARunningTrackerTakesTheRequest) {
    const std::string doc = home.File("a.krn");
    // The child sets the same environment that Env gives, then runs KRNMgr on the document;
    // _exit(127) is reached only if execl fails.
    tracker = fork();
    if (tracker == 0) {
        setenv("CHRONOTALLY_HOME", home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.File("run").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("USER", "me", 1);
        setenv("LOGNAME", "me", 1);
        setenv("TZ", "UTC", 1);
        setenv("LSAN_OPTIONS", ("suppressions=" + home.File("lsan.supp")).c_str(), 1);
        execl(KRNMGR_EXE, KRNMGR_EXE, doc.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Waits up to 60 s for the child's log to report the load before sending it a request.
    ASSERT_TRUE(LogSays("Loaded ", 60));
    std::string out;
    ASSERT_EQ(KRNMgr("--delete 1 --document a.krn", out), 0) << out;
    // The log shows the delete was handed to the open tracker rather than done by this run.
    EXPECT_TRUE(LogSays("Interval request handed over: --delete", 10));
    EXPECT_EQ(ReadFileText(home.File("a.csv")).find("Work/Project1/"), std::string::npos);
    ASSERT_EQ(KRNMgr("--undo --document a.krn", out), 0) << out;
    // find rather than equality, because the running tracker may already have written its own
    // lines after kHistory.
    EXPECT_NE(ReadFileText(home.File("a.csv")).find(kHistory), std::string::npos);

    kill(tracker, SIGTERM);
    const int status = WaitExit(tracker, 60);
    tracker = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The running tracker's own lines came after the edit and its undo.
    const std::string csv = ReadFileText(home.File("a.csv"));
    // rfind at position 0 checks that the file starts with kHistory; exactly one Logout line is
    // expected.
    EXPECT_EQ(csv.rfind(kHistory, 0), 0u) << csv;
    EXPECT_EQ(CountOf(csv, ",Logout,"), 1) << csv;
}

}  // namespace
