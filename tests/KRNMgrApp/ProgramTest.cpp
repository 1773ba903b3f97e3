// The real KRNMgr program: without a display it says so and fails; under a virtual display it
// opens the sample document, tracks the item clicked, and ends in order on SIGTERM with the
// running interval and the Logout in the history.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Runs a shell command; its exit code, and its standard output and error in out.
int RunShell(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Have(const char* program) {
    std::string out;
    return RunShell(std::string("command -v ") + program, out) == 0;
}

// Lines of the history whose text contains part.
int CountLines(const std::string& text, const std::string& part) {
    int n = 0;
    size_t at = 0;
    while ((at = text.find(part, at)) != std::string::npos) {
        ++n;
        at += part.size();
    }
    return n;
}

}  // namespace

TEST(KRNMgrProgram, WithoutADisplayItSaysSoAndFails) {
    CTempHome home;
    std::string out;
    const int rc =
        RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM CHRONOTALLY_HOME='" +
                     home.Path() + "' '" + KRNMGR_EXE + "'",
                 out);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("KRNMgr: no display found"), std::string::npos) << out;
    EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
}

TEST(KRNMgrProgram, UnderAVirtualDisplayTracksAClickAndEndsOnSigterm) {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool missing";
    CTempHome home;
    WriteFileText(home.File("KRNMgr.ini"),
                  "[KRNMgr]\nInitSample=YES\nStartup=NO\nWindowPos=0,0,420,600\n");
    // The system's D-Bus library keeps a buffer to the end; nothing of ours is excused.
    WriteFileText(home.File("lsan.supp"), "leak:libdbus-1.so\n");
    // Work is the upper half of the bands; its first branch, Project1, the upper half of it.
    const std::string script =
        "export CHRONOTALLY_HOME='" + home.Path() + "' XDG_CONFIG_HOME='" + home.Path() +
        "' LSAN_OPTIONS=suppressions='" + home.File("lsan.supp") +
        "'; unset QT_QPA_PLATFORM\n"
        "'" KRNMGR_EXE
        "' & APP=$!\n"
        "WID=$(xdotool search --sync --onlyvisible --name 'Chronotally' | head -1)\n"
        "sleep 1\n"
        "xdotool mousemove --window \"$WID\" 300 140 click 1\n"
        "sleep 2\n"
        "kill -TERM $APP; wait $APP; echo \"exit=$?\"\n";
    WriteFileText(home.File("run.sh"), script);
    std::string out;
    const int rc = RunShell(
        "timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' sh '" + home.File("run.sh") + "'", out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out;

    const std::string csv = ReadFileText(home.File("Sample.csv"));
    EXPECT_EQ(CountLines(csv, ",Login,"), 1) << csv;
    EXPECT_EQ(CountLines(csv, ",Work,Project1,"), 1) << csv;
    EXPECT_EQ(CountLines(csv, ",Logout,"), 1) << csv;
    // The interval is the last event before the Logout: it ran until the signal.
    const size_t interval = csv.find(",Work,Project1,");
    EXPECT_LT(interval, csv.find(",Logout,"));
}

// SIGINT (Ctrl+C in the terminal) ends the run as orderly as SIGTERM.
TEST(KRNMgrProgram, InterruptEndsInOrder) {
    CTempHome home;
    WriteFileText(home.File("KRNMgr.ini"), "[KRNMgr]\nInitSample=YES\nStartup=NO\n");
    WriteFileText(home.File("lsan.supp"), "leak:libdbus-1.so\n");
    const std::string supp = "suppressions=" + home.File("lsan.supp");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("CHRONOTALLY_HOME", home.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("LSAN_OPTIONS", supp.c_str(), 1);
        execl(KRNMGR_EXE, KRNMGR_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string history = home.File("Sample.csv");
    for (int i = 0; i < 300 && ReadFileText(history).find(",Login,") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(CountLines(ReadFileText(history), ",Logout,"), 1);
}
