// The command line against a real tracker on a private session bus: --start, --status,
// --toggle and --stop handed to the running KRNMgr (offscreen) and the history lines they
// wrote; a tracker started in the tray when none runs; the bus name handed over to a second
// tracker when the first ends.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"

namespace {

using std::chrono::milliseconds;

struct Answer {
    int rc = -1;
    std::string out, err;
};

class KRNMgrControl : public HomeTest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
        WriteFileText(home.File("KRNMgr.ini"), "[KRNMgr]\nInitSample=YES\nStartup=NO\n");
        WriteFileText(home.File("lsan.supp"), "leak:libdbus-1.so\nleak:libQt6DBus.so\n");
        mkdir(home.File("run").c_str(), 0700);
        std::filesystem::copy_file(CHRONOTALLY_TEST_DATA "/../../Tracker/Sample.krn",
                                   home.File("Sample.krn"));
    }
    void TearDown() override {
        for (pid_t pid : trackers)
            if (pid > 0) {
                kill(pid, SIGTERM);
                WaitExit(pid, 60);
            }
        if (detached > 0) EndDetached(detached);
    }
    // Ends a tracker that is not our child (the request started it): true when it ended.
    static bool EndDetached(pid_t pid) {
        kill(pid, SIGTERM);
        const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
        for (int i = 0; i < 600; ++i) {
            const std::string text = ReadFileText(stat);
            const size_t paren = text.rfind(')');
            if (text.empty() || (paren != std::string::npos && text.compare(paren, 3, ") Z") == 0))
                return true;
            std::this_thread::sleep_for(milliseconds(100));
        }
        kill(pid, SIGKILL);
        return false;
    }

    // The environment of every program of the test: its home, its bus, no display.
    std::string Env() const {
        return "CHRONOTALLY_HOME='" + home.Path() + "' XDG_CONFIG_HOME='" + home.Path() +
               "' XDG_RUNTIME_DIR='" + home.File("run") + "' DBUS_SESSION_BUS_ADDRESS='" +
               bus.Address() + "' DBUS_SYSTEM_BUS_ADDRESS='" + bus.Address() +
               "' QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions='" + home.File("lsan.supp") +
               "' ";
    }
    // KRNMgr with args as a command: exit code, output and errors.
    Answer Krn(const std::string& args) {
        const std::string err = home.File("stderr.txt");
        const std::string command = "cd '" + home.Path() + "' && " + Env() + "timeout 120 '" +
                                    KRNMGR_EXE + "' " + args + " 2>'" + err + "'";
        Answer r;
        r.rc = RunCommandOutput(command, r.out);
        r.err = ReadFileText(err);
        return r;
    }
    // A tracker with its window on document, kept until the test ends.
    pid_t StartTracker(const std::string& document) {
        const std::string command =
            Env() + "exec '" + std::string(KRNMGR_EXE) + "' '" + document + "' >/dev/null 2>&1";
        const pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        trackers.push_back(pid);
        return pid;
    }
    int LogCount(const std::string& part) {
        std::string all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(home.File("logs")))
            if (e.is_regular_file()) all += ReadFileText(e.path().string());
        return CountOf(all, part);
    }
    bool LogSays(const std::string& part, int times, int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (std::filesystem::exists(home.File("logs")) && LogCount(part) >= times) return true;
            std::this_thread::sleep_for(milliseconds(100));
        }
        return false;
    }
    // The item paths of the history's lines, in order.
    std::vector<std::string> HistoryPaths(const std::string& file = "Sample.csv") {
        std::vector<std::string> paths;
        std::istringstream in(ReadFileText(home.File(file)));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            paths.push_back(line.substr(line.rfind(',') + 1));
        }
        return paths;
    }
    bool End(pid_t pid) {
        kill(pid, SIGTERM);
        const int status = WaitExit(pid, 60);
        for (pid_t& p : trackers)
            if (p == pid) p = -1;
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    CPrivateBus bus;
    std::vector<pid_t> trackers;
    pid_t detached = -1;
};

const std::regex kRunning(
    "Work/Project1/ since \\d\\d:\\d\\d:\\d\\d \\(0:00:\\d\\d\\), today "
    "\\d+:\\d\\d:\\d\\d\n");

TEST_F(KRNMgrControl, RequestsGoToTheRunningTrackerAndWriteItsHistory) {
    const pid_t tracker = StartTracker(home.File("Sample.krn"));
    ASSERT_TRUE(LogSays("Session bus: org.chronotally.KRNMgr", 1, 60));

    Answer r = Krn("--status");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "Stopped\n");
    r = Krn("--start work/PROJECT1/");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, kRunning)) << r.out;
    r = Krn("--status --json");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("\\{\"running\":true,\"item\":\"Work/Project1/\",\"since\":\"[-0-9T:]+\","
                          "\"seconds\":\\d+,\"today_seconds\":\\d+\\}\n")))
        << r.out;
    EXPECT_EQ(Krn("--toggle").out, "Stopped\n");
    r = Krn("--toggle");  // back to the item before the stop
    EXPECT_TRUE(std::regex_match(r.out, kRunning)) << r.out;
    r = Krn("--start admin/e");  // Admin/Email/ by a unique prefix
    EXPECT_EQ(r.out.find("Admin/Email/ since "), 0u) << r.out;
    EXPECT_EQ(Krn("--stop").out, "Stopped\n");

    // Refusals name what was wrong.
    const struct {
        const char* args;
        int rc;
        const char* err;
    } refused[] = {
        {"--start Nothing", 1, "KRNMgr: no item matches 'Nothing'\n"},
        {"--start Admin", 1, "KRNMgr: Admin/ has sub items: name one of those\n"},
        {"--start", 2, "KRNMgr: --start needs a PATH\n"},
        {"--stop --json", 2, "KRNMgr: --json goes with --status\n"},
        {"--stop --start Work", 2, "KRNMgr: one request at a time\n"},
    };
    for (const auto& c : refused) {
        r = Krn(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args;
        EXPECT_EQ(r.err.find(c.err), 0u) << c.args << "\n" << r.err;
    }

    EXPECT_TRUE(End(tracker));
    EXPECT_EQ(HistoryPaths(),
              (std::vector<std::string>{"Login", "Work/Project1/", "Stop/", "Work/Project1/",
                                        "Admin/Email/", "Stop/", "Logout"}));
}

TEST_F(KRNMgrControl, WithoutATrackerOneStartsInTheTrayAndASecondTakesTheNameOver) {
    Answer r = Krn("--start Work/Project1");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(std::regex_match(r.out, kRunning)) << r.out;
    // The tracker started for the request: its pid is in the log.
    std::smatch m;
    std::string log;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.File("logs")))
        if (e.is_regular_file()) log += ReadFileText(e.path().string());
    ASSERT_TRUE(std::regex_search(log, m, std::regex("started pid (\\d+) in the tray"))) << log;
    detached = std::stoi(m[1]);

    // A second tracker on another document waits for the name; requests still go to the first.
    std::filesystem::copy_file(home.File("Sample.krn"), home.File("Other.krn"));
    const pid_t second = StartTracker(home.File("Other.krn"));
    ASSERT_TRUE(LogSays("queued behind it", 1, 60));
    EXPECT_TRUE(std::regex_match(Krn("--status").out, kRunning));

    // The first ends: the bus gives the name to the second, which answers from now on.
    EXPECT_TRUE(EndDetached(detached));
    detached = -1;
    EXPECT_EQ(HistoryPaths(), (std::vector<std::string>{"Login", "Work/Project1/", "Logout"}));
    bool answered = false;
    for (int i = 0; i < 100 && !answered; ++i) {
        answered = Krn("--status").out == "Stopped\n";
        if (!answered) std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_TRUE(answered);
    r = Krn("--start Admin/Meetings");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(End(second));
    EXPECT_EQ(HistoryPaths("Other.csv"),
              (std::vector<std::string>{"Login", "Admin/Meetings/", "Logout"}));
}

}  // namespace
