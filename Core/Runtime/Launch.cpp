/*
 * Starts programs from argument vectors with posix_spawnp and, for callers that do not wait, hands
 * each child to a detached thread that reaps it. LaunchCmd reads the prefix characters of a
 * command, builds the words for the editor, a split command line or xdg-open, and passes them to
 * LaunchArgs, which spawns and then waits or reaps. LaunchBrowser takes its words from the
 * settings file; when the setting's program is not found it builds one from $BROWSER and writes it
 * back. HasFileOpener runs xdg-mime with its output piped back. Failures go to the log and to an
 * error box through the UI host.
 */
#include "Core/Runtime/Launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"

// Children get this process's environment as it is at the time of the spawn.
extern char** environ;

namespace {

// The command as a reader would type it: words with blanks (or none) in double quotes.
std::string DisplayCommand(const std::vector<std::string>& argv) {
    // Example: {"vi", "my notes", ""} gives: vi "my notes" "".
    std::string s;
    for (const std::string& w : argv) {
        if (!s.empty()) s += ' ';
        if (w.empty() || w.find_first_of(" \t") != std::string::npos)
            s += '"' + w + '"';
        else
            s += w;
    }
    return s;
}

// code is an errno value, shown both as a number and as its system text.
void ShowLaunchError(int code, const std::string& what) {
    CTxt msg;
    msg.Format("File Launch Error (%d) in:\r\n%s\r\n%s", code, what.c_str(), std::strerror(code));
    LOGTRACE("Launch", 1, "%s", msg.GetData() ? msg.GetData() : "");
    GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONERROR);
}

// A file argument that no program can take for an option ('-') or a command ('+').
std::string FileArgument(const char* file) {
    // Example: "-r.txt" becomes "./-r.txt"; other names pass unchanged.
    if (file[0] == '-' || file[0] == '+') return std::string("./") + file;
    return file;
}

// Starts argv; 0 and the child's id, or the error number.
int Spawn(const std::vector<std::string>& argv, pid_t& pid) {
    // ENOENT is returned without spawning when there is no program word.
    if (argv.empty() || argv[0].empty()) return ENOENT;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers stay valid while argv is unchanged, which lasts through the spawn call; the
    // array ends with the null that posix_spawnp needs.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child starts with no blocked signals and the default SIGPIPE, whatever this
    // process (or the spawning thread) has set up for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawnp gives its error as the result, not in errno; pid is set only when the result is
    // 0.
    int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc;
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -errno;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Example: a child ended by SIGTERM (15) gives 143; a failed waitpid gives the negative errno.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

// Collects the child's exit status when it ends, so it never stays a zombie.
void ReapLater(pid_t pid) {
    // pid is captured by value; once detached, nobody joins the thread, which ends when waitpid
    // returns.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// 1 when word names an executable file, directly (with a '/') or through PATH.
bool ProgramExists(const std::string& word) {
    if (word.empty()) return false;
    auto isExec = [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               access(path.c_str(), X_OK) == 0;
    };
    // A word with a '/' is checked as a path as it stands, with no PATH search.
    if (word.find('/') != std::string::npos) return isExec(word);
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= bound makes a trailing ':' yield one last empty entry: "/bin:" tries "/bin/word",
    // then "./word".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir(dirs, start, end - start);
        if (dir.empty()) dir.push_back('.');  // an empty entry is the working folder
        dir += '/';
        dir += word;
        if (isExec(dir)) return true;
        start = end + 1;
    }
    return false;
}

// The editor setting; a missing or empty one gets the user's editor, written back.
std::string EditorCommand() {
    std::string stored;
    // A non-empty setting wins over the environment.
    if (IniFindValue("SYS", "EDITOR", stored, nullptr) && !stored.empty()) return stored;
    const char* env = std::getenv("VISUAL");
    if (!env || !*env) env = std::getenv("EDITOR");
    std::string editor = env && *env ? env : "xdg-open";
    // Written back so later calls take the setting instead of the environment.
    IniWriteTxt("SYS", "EDITOR", editor.c_str());
    return editor;
}

// The browser from $BROWSER: its first ':'-separated entry, without the words that stand for
// the address ("%s", "\"%s\"") and without addresses; "xdg-open" when that leaves nothing.
std::string DefaultBrowser() {
    const char* env = std::getenv("BROWSER");
    std::string entry = env ? env : "";
    // Only the first entry counts: "firefox %s:chromium" gives "firefox %s", which yields
    // "firefox" once the placeholder is dropped.
    entry = entry.substr(0, entry.find(':'));
    std::string b;
    for (const std::string& w : SplitCommandLine(entry.c_str())) {
        if (w.empty() || w[0] == '%' || w.rfind("http:", 0) == 0 || w.rfind("https:", 0) == 0)
            continue;
        if (!b.empty()) b += ' ';
        // Words with blanks are quoted again so SplitCommandLine gives back the same words.
        b += w.find_first_of(" \t") != std::string::npos ? '"' + w + '"' : w;
    }
    return b.empty() ? "xdg-open" : b;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* line) {
    std::vector<std::string> words;
    if (!line) return words;
    std::string word;
    bool inWord = false, quoted = false;
    // Example: a "b c" x"y z" "" gives the words a, b c, xy z and an empty word; a quote toggles
    // grouping and also starts a word, which is how "" becomes one.
    for (const char* p = line; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

int LaunchArgs(const std::vector<std::string>& argv, int wait, int showErrors) {
    pid_t pid = 0;
    int err = Spawn(argv, pid);
    if (err != 0) {
        // Only showErrors equal to 1 shows the box; the negative error number is returned either
        // way.
        if (showErrors == 1) ShowLaunchError(err, DisplayCommand(argv));
        return -err;
    }
    if (wait) return WaitExit(pid);
    ReapLater(pid);
    return 1;
}

int LaunchCmd(const char* cmd, int showErrors) {
    if (!cmd) return -1;
    bool edit = false, wait = false, seen[4] = {};
    const char* p = cmd;
    for (;;) {
        // strchr also finds the terminating NUL, so *p is tested below to stop at the end of the
        // string.
        const char* at = std::strchr("<#~@", *p);
        if (*p == '^' && !edit) {
            edit = true;
        } else if (*p && at && !seen[at - "<#~@"]) {
            seen[at - "<#~@"] = true;
            if (*p == '<') wait = true;
        } else {
            break;
        }
        ++p;
    }

    std::vector<std::string> argv;
    // After '^' a '!' is not special: the rest is always the file.
    if (edit) {
        argv = SplitCommandLine(EditorCommand().c_str());
        argv.push_back(FileArgument(p));
    } else if (*p == '!') {
        argv = SplitCommandLine(p + 1);
    } else {
        struct stat st;
        // A missing file is reported whatever showErrors says.
        if (stat(p, &st) != 0) {
            ShowLaunchError(errno, p);
            return -1;
        }
        argv = {"xdg-open", FileArgument(p)};
    }
    return LaunchArgs(argv, wait ? 1 : 0, showErrors);
}

int LaunchBrowser(const char* target, int wait) {
    std::string b;
    // The result is not checked: a missing setting leaves b empty, which the test below replaces.
    IniFindValue("INTERNET", "Browser", b, nullptr);
    std::vector<std::string> words = SplitCommandLine(b.c_str());
    if (words.empty() || !ProgramExists(words[0])) {
        b = DefaultBrowser();
        IniWriteTxt("INTERNET", "Browser", b.c_str());
        words = SplitCommandLine(b.c_str());
    }
    // A null target is passed as one empty argument.
    words.push_back(FileArgument(target ? target : ""));
    std::string shown = DisplayCommand(words);
    LOGTRACE("Test", 1, "HELP: Cmd=%s<", shown.c_str());

    pid_t pid = 0;
    int err = Spawn(words, pid);
    if (err != 0) {
        CTxt msg;
        msg.Format("Cannot start '%s' (%d)\r\n", shown.c_str(), err);
        LOGTRACE("Launch", 1, "%s", msg.GetData() ? msg.GetData() : "");
        GetUiHost().MessageBox(msg, "View Error", MB_OK | MB_ICONERROR);
        return -1;
    }
    // The exit code is not used; the result stays 0.
    if (wait == 1)
        WaitExit(pid);
    else
        ReapLater(pid);
    return 0;
}

int HasFileOpener(const char* mimeType) {
    int pipeFd[2];
    // Both pipe ends are close-on-exec; the dup2 below gives the child its stdout as a copy of the
    // write end.
    if (!mimeType || pipe2(pipeFd, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string type = mimeType;
    std::string args[] = {"xdg-mime", "query", "default", type};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-mime", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's write end is closed so the read loop sees end of file once the child exits.
    close(pipeFd[1]);
    std::string out;
    if (rc == 0) {
        char buf[256];
        ssize_t n;
        while ((n = read(pipeFd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) out.append(buf, static_cast<size_t>(n));
    }
    close(pipeFd[0]);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A nonzero exit, or any ending other than a normal exit, gives -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    // An answer naming a .desktop entry means a program is set; empty output gives 0.
    return out.find(".desktop") != std::string::npos ? 1 : 0;
}
