/*
 * Runs LaunchCmd and LaunchBrowser against a small shell script that records each argument it
 * gets, so the tests see exactly how a command line is split and passed. Log lines are captured
 * through SetLogEcho into g_logged, and error boxes through CScriptedUiHost. The fixture resets
 * cached state before each test and installs the script, and TearDown removes the echo hook. The
 * tests cover word splitting, exit codes, the editor and browser settings and their fallback to
 * environment variables, error boxes, and reaping of programs that are not waited for.
 */
#include "Core/Runtime/Launch.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "tests/support/TestSupport.h"

namespace {

// Filled by Echo while a Launch test runs; SetUp clears it.
std::vector<std::string> g_logged;
// Log echo hook that records "category|text", with a null category as empty.
void Echo(const char* category, const char* text, int) {
    g_logged.push_back(std::string(category ? category : "") + "|" + text);
}

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
    int count = 0;
    DIR* proc = opendir("/proc");
    // Returns -1 when /proc cannot be opened; the polling loop below never takes that as 0.
    if (!proc) return -1;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::string stat = ReadFileText(std::string("/proc/") + e->d_name + "/stat");
        // The program name in parentheses can hold spaces or ')', so state and parent pid are read
        // after the last ')'.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() &&
            state == 'Z')
            ++count;
    }
    closedir(proc);
    return count;
}

class Launch : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        ResetLogState();
        g_logged.clear();
        SetLogEcho(Echo);
        // A program that writes each of its arguments as "[arg]" lines to argv.txt.
        script = home.File("argv.sh");
        WriteFileText(script,
                      "#!/bin/sh\n"
                      "out=\"$(dirname \"$0\")/argv.txt\"\n"
                      ": > \"$out\"\n"
                      "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out\"; done\n");
        // The launcher starts the script as a program, so it must be executable.
        chmod(script.c_str(), 0755);
    }
    void TearDown() override { SetLogEcho(nullptr); }

    std::string Argv() { return ReadFileText(home.File("argv.txt")); }
    // Reads a setting from the own settings file, empty when it is missing.
    std::string Setting(const char* section, const char* key) {
        std::string v;
        IniFindValue(section, key, v, nullptr);
        return v;
    }

    std::string script;
};

}  // namespace

TEST(LaunchWords, SplitCommandLine) {
    using W = std::vector<std::string>;
    struct Case {
        const char* line;
        W words;
    } cases[] = {
        {"prog  a\tb ", {"prog", "a", "b"}},
        {"\"/opt/my prog\" \"a b\" c", {"/opt/my prog", "a b", "c"}},
        {"x \"\" y", {"x", "", "y"}},
        {"a\"b c\"d", {"ab cd"}},
        {"$(touch x) ; | & `id` 'q' \\n", {"$(touch", "x)", ";", "|", "&", "`id`", "'q'", "\\n"}},
        {"\"unclosed arg", {"unclosed arg"}},
        {"   ", {}},
    };
    // Words split on spaces and tabs; double quotes group and are removed, even in mid-word; an
    // empty pair gives an empty word; an unclosed quote runs to the end; shell characters and
    // single quotes stay plain text.
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST_F(Launch, WaitReturnsTheExitCode) {
    // A program killed by a signal yields 128 plus the signal number, so TERM gives 143.
    struct Case {
        const char* cmd;
        int result;
    } cases[] = {
        {"<!sh -c \"exit 3\"", 3},
        {"<#~@!sh -c \"exit 5\"", 5},  // window modes are accepted and have no effect
        {"@~<!sh -c \"exit 6\"", 6},
        {"<!sh -c \"kill -TERM $$\"", 128 + 15},
    };
    for (const Case& c : cases) EXPECT_EQ(LaunchCmd(c.cmd, 1), c.result) << c.cmd;
}

TEST_F(Launch, EditorGetsTheFileAsOneArgument) {
    // The editor setting points at the recording script, so Argv shows what the editor got.
    IniWriteTxt("SYS", "EDITOR", script.c_str());
    // "<^" marks a file to edit; the name must arrive as one argument, with its quotes and shell
    // syntax intact.
    struct Case {
        const char* file;
        const char* arg;
    } cases[] = {
        {"a b;$(touch pwned)\".txt", "[a b;$(touch pwned)\".txt]\n"},
        {"-rf", "[./-rf]\n"},                        // no option
        {"+:!touch pwned", "[./+:!touch pwned]\n"},  // no editor command
    };
    for (const Case& c : cases) {
        // The return is the editor's exit code, 0 from the script.
        EXPECT_EQ(LaunchCmd((std::string("<^") + c.file).c_str(), 1), 0) << c.file;
        EXPECT_EQ(Argv(), c.arg);
    }
    // None of the names ran a command, so no "pwned" file exists.
    EXPECT_NE(access(home.File("pwned").c_str(), F_OK), 0);
}

TEST_F(Launch, EditorDefaultsToTheUsersEditorAndIsWrittenBack) {
    // With no EDITOR setting, $VISUAL is used and then saved under SYS/EDITOR.
    CScopedEnv visual("VISUAL", script.c_str());
    // The prefixes may come in either order: "^<" here, "<^" above.
    EXPECT_EQ(LaunchCmd("^<notes.txt", 1), 0);
    EXPECT_EQ(Argv(), "[notes.txt]\n");
    EXPECT_EQ(Setting("SYS", "EDITOR"), script);
}

TEST_F(Launch, CommandWordsReachTheProgramUnchanged) {
    // Backquoted text is split at its space like any word; only double quotes group.
    std::string cmd = "<!" + script + " \"a b\" \"$(touch pwned)\" `touch pwned` ;ls \"\"";
    EXPECT_EQ(LaunchCmd(cmd.c_str(), 1), 0);
    EXPECT_EQ(Argv(), "[a b]\n[$(touch pwned)]\n[`touch]\n[pwned`]\n[;ls]\n[]\n");
    EXPECT_NE(access(home.File("pwned").c_str(), F_OK), 0);
}

TEST_F(Launch, FailuresShowTheLaunchError) {
    CScriptedUiHost ui;
    // With 1 as second argument a failure shows a box; a program that cannot start returns -2.
    EXPECT_EQ(LaunchCmd("!no-such-program-xyz --flag", 1), -2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(
        ui.boxes[0].text,
        "File Launch Error (2) in:\r\nno-such-program-xyz --flag\r\nNo such file or directory");
    EXPECT_EQ(ui.boxes[0].title, GetProgramTitle());
    EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));

    EXPECT_EQ(LaunchCmd("<!no-such-program-xyz", 0), -2);  // silent
    EXPECT_EQ(LaunchCmd("!", 0), -2);                      // no program named
    EXPECT_EQ(ui.boxes.size(), 1u);

    // A file to open that does not exist.
    EXPECT_EQ(LaunchCmd("missing file.txt", 1), -1);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text,
              "File Launch Error (2) in:\r\nmissing file.txt\r\nNo such file or directory");
}

TEST_F(Launch, ProgramsNotWaitedForAreReaped) {
    // Without '<' the call does not wait and returns 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LaunchCmd("!true", 1), 1);
    int zombies = -1;
    // Polls up to 100 times 50 ms, 5 s in all, for the three children to be reaped.
    for (int tries = 0; tries < 100 && zombies != 0; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        zombies = ZombieChildren();
    }
    EXPECT_EQ(zombies, 0);
}

TEST_F(Launch, BrowserGetsTheTargetAsOneArgument) {
    // Spaces, '&' and "$(...)" in the URL must survive as one argument.
    const char* url = "http://example.com/a b?x=1&y=$(id)";
    IniWriteTxt("INTERNET", "Browser", script.c_str());
    EXPECT_EQ(LaunchBrowser(url, 1), 0);
    EXPECT_EQ(Argv(), std::string("[") + url + "]\n");
    // The echoed log entry shows the command with the target in double quotes.
    std::string logged = "Test|HELP: Cmd=" + script + " \"" + url + "\"<";
    EXPECT_NE(std::find(g_logged.begin(), g_logged.end(), logged), g_logged.end());

    // A browser setting that names no program is rebuilt from $BROWSER, without placeholders.
    IniWriteTxt("INTERNET", "Browser", "/nonexistent/browser");
    // The entry after ':' is ignored and the target goes last.
    CScopedEnv browser("BROWSER", (script + " --new %s:firefox").c_str());
    EXPECT_EQ(LaunchBrowser("file.html", 1), 0);
    EXPECT_EQ(Argv(), "[--new]\n[file.html]\n");
    EXPECT_EQ(Setting("INTERNET", "Browser"), script + " --new");
}

TEST_F(Launch, BrowserFailureShowsViewError) {
    CScriptedUiHost ui;
    CScopedEnv browser("BROWSER", "/nonexistent/browser --new-window %s");
    // A browser that cannot start returns -1 and shows a box even with 0 as second argument.
    EXPECT_EQ(LaunchBrowser("http://x", 0), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Cannot start '/nonexistent/browser --new-window http://x' (2)\r\n");
    EXPECT_EQ(ui.boxes[0].title, "View Error");
    // The setting is saved from $BROWSER before the start fails, cut before "%s".
    EXPECT_EQ(Setting("INTERNET", "Browser"), "/nonexistent/browser --new-window");
}
