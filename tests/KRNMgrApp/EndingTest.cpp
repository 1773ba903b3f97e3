// How a real KRNMgr process ends when it is not closed from its window: SIGHUP (the terminal
// closed), the X server going away, and SIGTERM while a start-up box waits for an answer.
// Each run must leave the running interval and the Logout in the history.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"

namespace {

using std::chrono::milliseconds;

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool WaitFor(const std::string& path, const std::string& part, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (ReadFileText(path).find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return false;
}

class KRNMgrEnding : public HomeTest {
  protected:
    void SetUp() override {
        WriteFileText(home.File("KRNMgr.ini"),
                      "[KRNMgr]\nInitSample=YES\nStartup=NO\nWindowPos=0,0,420,600\n");
        WriteFileText(home.File("lsan.supp"),
                      "leak:libdbus-1.so\nleak:libX11\nleak:libxcb\nleak:libfontconfig\n");
    }

    // Starts KRNMgr on the sample document; display empty: offscreen.
    pid_t Start(const std::string& display) {
        const std::string supp = "suppressions=" + home.File("lsan.supp");
        pid_t pid = fork();
        if (pid == 0) {
            setenv("CHRONOTALLY_HOME", home.Path().c_str(), 1);
            setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
            setenv("LSAN_OPTIONS", supp.c_str(), 1);
            if (display.empty()) {
                setenv("QT_QPA_PLATFORM", "offscreen", 1);
            } else {
                unsetenv("QT_QPA_PLATFORM");
                setenv("DISPLAY", display.c_str(), 1);
            }
            execl(KRNMGR_EXE, KRNMGR_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // Clicks Project1 (upper half of Work, the upper half of the bands) in the window.
    int ClickProject1(const std::string& display) {
        const std::string cmd = "DISPLAY=" + display +
                                " sh -c 'WID=$(timeout 60 xdotool search --sync --onlyvisible "
                                "--name Chronotally | head -1); [ -n \"$WID\" ] || exit 1; "
                                "sleep 1; xdotool mousemove --window $WID 300 140 click 1'";
        return std::system(cmd.c_str());
    }

    std::string History() const { return ReadFileText(home.File("Sample.csv")); }

    bool LogSays(const std::string& part, int seconds) {
        const std::string cmd = "grep -rqsF '" + part + "' '" + home.File("logs") + "'";
        for (int i = 0; i < seconds * 10; ++i) {
            if (std::system(cmd.c_str()) == 0) return true;
            std::this_thread::sleep_for(milliseconds(100));
        }
        return false;
    }

    void TearDown() override {
        if (child > 0) WaitExit(child, 0);
    }

    pid_t child = -1;  // killed when a test leaves it running
};

TEST_F(KRNMgrEnding, HangupAndALostDisplayRecordTheRunningInterval) {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    struct Case {
        const char* name;
        bool loseDisplay;  // else SIGHUP
    } cases[] = {{"SIGHUP", false}, {"X server gone", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(home.File("Sample.csv").c_str());
        CXServer x;
        ASSERT_FALSE(x.Display().empty());
        const pid_t pid = child = Start(x.Display());
        ASSERT_EQ(ClickProject1(x.Display()), 0);
        ASSERT_TRUE(WaitFor(home.File("Sample.csv"), ",Login,", 30));
        std::this_thread::sleep_for(milliseconds(1500));
        if (c.loseDisplay) {
            x.Stop();
        } else {
            kill(pid, SIGHUP);
        }
        const int status = WaitExit(pid, 30);
        child = -1;
        ASSERT_NE(status, -1) << "still running";
        if (!c.loseDisplay) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::string csv = History();
        EXPECT_EQ(CountOf(csv, ",Work,Project1,"), 1) << csv;
        EXPECT_EQ(CountOf(csv, ",Logout,"), 1) << csv;
        EXPECT_LT(csv.find(",Work,Project1,"), csv.find(",Logout,")) << csv;
    }
}

// The first start greets the user in a box before anything else; SIGTERM still ends the run.
TEST_F(KRNMgrEnding, SigtermEndsTheRunWhileAStartupBoxWaits) {
    WriteFileText(home.File("KRNMgr.ini"), "[KRNMgr]\nInitSample=NO\nStartup=NO\n");
    const pid_t pid = child = Start("");
    ASSERT_TRUE(LogSays("Welcome to the Time Tracker", 30));
    std::this_thread::sleep_for(milliseconds(500));  // the box is up
    kill(pid, SIGTERM);
    const int status = WaitExit(pid, 60);
    child = -1;
    ASSERT_NE(status, -1) << "the box kept the program running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(CountOf(History(), ",Logout,"), 1);
}

}  // namespace
