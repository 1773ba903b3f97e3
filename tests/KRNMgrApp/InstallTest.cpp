// `cmake --install` puts the program, its sample document, desktop entry, icon and the MIME
// type of *.krn in place; the installed program finds its sample and copies it home.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/InstallSupport.h"
#include "tests/support/TestSupport.h"

TEST(KRNMgrInstall, ProgramSampleDesktopEntryIconAndMimeType) {
    CTempHome home;
    const std::string prefix = home.File("prefix");
    ASSERT_EQ(Shell(std::string("cmake --install '") + KRNMGR_BUILD_DIR + "' --prefix '" + prefix +
                    "' --component krnmgr"),
              0);
    struct stat st;
    ASSERT_EQ(stat((prefix + "/bin/KRNMgr").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/chronotally/Sample.krn"));
    const std::string icon = prefix + "/share/icons/hicolor/scalable/apps/krnmgr.svg";
    EXPECT_NE(ReadFileText(icon).find("<svg"), std::string::npos);

    const std::string desktop = prefix + "/share/applications/krnmgr.desktop";
    auto entry = DesktopEntry(desktop);
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Exec"], "KRNMgr %f");
    EXPECT_EQ(entry["Icon"], "krnmgr");
    EXPECT_EQ(entry["MimeType"], "application/x-krnmgr-document;");
    if (Shell("command -v desktop-file-validate") == 0) {
        EXPECT_EQ(Shell("desktop-file-validate '" + desktop + "'"), 0);
    }

    const std::string mime = prefix + "/share/mime";
    ASSERT_TRUE(std::filesystem::exists(mime + "/packages/krnmgr.xml"));
    ASSERT_EQ(Shell("update-mime-database '" + mime + "'"), 0);
    EXPECT_NE(ReadFileText(mime + "/globs2").find("application/x-krnmgr-document:*.krn"),
              std::string::npos);

    // The installed program, started in an empty home folder, opens the sample it brought.
    const std::string data = home.File("data");
    std::filesystem::create_directory(data);
    WriteFileText(data + "/KRNMgr.ini", "[KRNMgr]\nInitSample=YES\nStartup=NO\n");
    // The system's D-Bus library keeps a buffer to the end; nothing of ours is excused.
    const std::string leaks = home.File("lsan.supp");
    WriteFileText(leaks, "leak:libdbus-1.so\n");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("CHRONOTALLY_HOME", data.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", data.c_str(), 1);
        setenv("LSAN_OPTIONS", ("suppressions=" + leaks).c_str(), 1);
        const std::string exe = prefix + "/bin/KRNMgr";
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string history = data + "/Sample.csv";
    for (int i = 0; i < 300 && ReadFileText(history).find(",Login,") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(data + "/Sample.krn"));
    EXPECT_NE(ReadFileText(history).find(",Logout,"), std::string::npos);
}
