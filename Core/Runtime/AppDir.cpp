/*
 * Works out the home folder, the program's base name and the settings file path once per process.
 * Each value is kept in a static string that stays empty until it is first asked for. Every public
 * getter takes g_mutex and calls a ...Locked helper that computes the value on demand.
 * IniFileLocked builds on both other values, so any call that clears the folder or the name also
 * clears the settings path. The const char* getters return pointers into these strings, and a
 * later clearing call may replace the string behind them.
 */
#include "Core/Runtime/AppDir.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Core/Runtime/Files.h"

namespace {

// Guards all six strings. The ...Locked helpers expect it to be held already.
std::mutex g_mutex;
std::string g_appDir;       // empty until computed
std::string g_iniFile;      // empty until computed
std::string g_programName;  // as set by the program
std::string g_baseName;     // computed base name, empty until computed
// When not empty, this path is used instead of /proc/self/exe.
std::string g_exeOverride;

// Copies at most size - 1 bytes and a terminating zero, and returns the full length, so a result
// of size or more shows the copy was cut. Example: "/opt/ct" into size 5 gives "/opt" and returns
// 7. A null out or a size of zero or less copies nothing.
int CopyOut(const std::string& s, char* out, int size) {
    if (out && size > 0) {
        size_t n =
            s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
        memcpy(out, s.data(), n);
        out[n] = 0;
    }
    return static_cast<int>(s.size());
}

// The length is passed in so that callers can test a buffer they are shortening in place.
bool EndsWithNoCase(const char* s, size_t len, const char* suffix) {
    size_t n = strlen(suffix);
    return len >= n && strncasecmp(s + len - n, suffix, n) == 0;
}

std::string ExePath() {
    if (!g_exeOverride.empty()) return g_exeOverride;
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the byte count it returns sets the length. On
    // failure the path is empty, and ComputeAppDir then falls through to the user data folder.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

std::string TrimTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string MakeAbsolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    // If the working folder cannot be read, the relative path is returned unchanged.
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// A relative XDG_DATA_HOME is ignored. The home folder then comes from HOME, else the password
// entry, else /tmp.
std::string UserDataHome() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return TrimTrailingSlashes(xdg);
    const char* home = getenv("HOME");
    if (!home || !*home) {
        struct passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return TrimTrailingSlashes(home) + "/.local/share";
}

// Tried in order: CHRONOTALLY_HOME, made absolute and returned even if it cannot be created; then
// the executable's folder, only when writable. Example: /usr/local/bin/Release/app gives
// /usr/local/bin. Last comes the user data folder.
std::string ComputeAppDir() {
    const char* env = getenv("CHRONOTALLY_HOME");
    if (env && *env) {
        std::string dir = TrimTrailingSlashes(MakeAbsolute(env));
        // An unusable home shows at the first file that cannot be made in it.
        (void)MakeDirPath(dir.c_str(), 0);
        return dir;
    }
    std::string exe = ExePath();
    size_t slash = exe.rfind('/');
    if (slash != std::string::npos) {
        std::string dir = exe.substr(0, slash);
        StripBuildFolder(dir.data());
        // StripBuildFolder shortens the buffer by writing a zero. The resize brings the string's
        // length down to that zero.
        dir.resize(strlen(dir.c_str()));
        // An executable directly under the root, such as "/app", leaves an empty folder, which
        // becomes "/".
        if (dir.empty()) dir.push_back('/');
        if (access(dir.c_str(), W_OK) == 0) return dir;
    }
    std::string dir = UserDataHome() + "/chronotally";
    (void)MakeDirPath(dir.c_str(), 0);  // as above
    return dir;
}

std::string ComputeProgramName() {
    std::string name = g_programName;
    if (name.empty()) {
        std::string exe = ExePath();
        size_t slash = exe.rfind('/');
        name = slash == std::string::npos ? exe : exe.substr(slash + 1);
        // A dot at position 0 is kept, so a name such as ".app" stays whole.
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) name.resize(dot);
    }
    // The build suffix is also removed from a name set with SetProgramName. Example:
    // "KRNMgrDebug.bin" becomes "KRNMgr".
    StripBuildSuffix(name.data());
    name.resize(strlen(name.c_str()));
    return name;
}

const std::string& AppDirLocked() {
    if (g_appDir.empty()) g_appDir = ComputeAppDir();
    return g_appDir;
}

const std::string& ProgramNameLocked() {
    // An empty result is not kept, so every call computes it again.
    if (g_baseName.empty()) g_baseName = ComputeProgramName();
    return g_baseName;
}

const std::string& IniFileLocked() {
    if (g_iniFile.empty()) g_iniFile = AppDirLocked() + "/" + ProgramNameLocked() + ".ini";
    return g_iniFile;
}

}  // namespace

// Trailing slashes are removed before and after, and at most one build folder is removed, in any
// case. Example: "/x/RELEASE/" gives "/x".
void StripBuildFolder(char* dir) {
    if (!dir) return;
    size_t len = strlen(dir);
    while (len > 1 && dir[len - 1] == '/') dir[--len] = 0;
    for (const char* build : {"/Debug", "/Release"}) {
        if (EndsWithNoCase(dir, len, build)) {
            len -= strlen(build);
            dir[len] = 0;
            break;
        }
    }
    while (len > 1 && dir[len - 1] == '/') dir[--len] = 0;
}

// Works on any text, not only on folder boundaries: "AppRelease" gives "App".
void StripBuildSuffix(char* name) {
    if (!name) return;
    size_t len = strlen(name);
    for (const char* build : {"Debug", "Release"}) {
        size_t n = strlen(build);
        // A name that is nothing but the suffix keeps it.
        if (len > n && EndsWithNoCase(name, len, build)) {
            name[len - n] = 0;
            break;
        }
    }
}

const char* GetAppDir() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return AppDirLocked().c_str();
}

int GetAppDir(char* out, int size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return CopyOut(AppDirLocked(), out, size);
}

const char* GetIniFileName() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return IniFileLocked().c_str();
}

int GetIniFileName(char* out, int size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return CopyOut(IniFileLocked(), out, size);
}

const char* GetProgramName() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return ProgramNameLocked().c_str();
}

void SetProgramName(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A null name is taken as empty, which falls back to the executable's name. The home folder is
    // kept because it does not depend on the name.
    g_programName = name ? name : "";
    g_baseName.clear();
    g_iniFile.clear();
}

void ResetAppDirCache() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_appDir.clear();
    g_baseName.clear();
    g_iniFile.clear();
}

void SetExePathForTests(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_exeOverride = path ? path : "";
    g_appDir.clear();
    g_baseName.clear();
    g_iniFile.clear();
}
