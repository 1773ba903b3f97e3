/*
 * Writes or removes a desktop entry in the user's autostart folder, so the target program starts
 * at login. GetAutostartDir uses XDG_CONFIG_HOME, then HOME, then the password database.
 * CreateStartMenuShortcut names the file after name and fills the Name, Exec and Path values
 * through the escaping helpers. It writes the entry through CReplacedFile, which is committed only
 * after the whole entry is written. A failure puts a message in msg and returns -2 for a missing
 * argument, -3 for no usable folder, or -5 for a failed save. Removal returns what DeleteFileForce
 * returns.
 */
#include "Core/Runtime/Autostart.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Runtime/FileInfo.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Text/Txt.h"

namespace {

// Only an absolute HOME is accepted; otherwise the home folder comes from the reentrant password
// lookup. sysconf may return -1, so 16384 bytes are used then. The result is empty when neither
// source gives an absolute folder.
std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return home;
    long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

// path must not be null, since its first byte is read. The buffer doubles while getcwd reports
// ERANGE; any other error returns the path unchanged.
std::string AbsolutePath(const char* path) {
    if (path[0] == '/') return path;
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return path;
        cwd.resize(cwd.size() * 2);
    }
    return std::string(cwd.data()) + "/" + path;
}

}  // namespace

std::string GetAutostartDir() {
    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/autostart";
    std::string home = HomeDir();
    if (home.empty()) return "";
    return home + "/.config/autostart";
}

// Escapes backslash, newline, carriage return and tab. A space is escaped as \s only when it is
// the first character, so " a b" becomes "\sa b". A null value gives an empty string.
std::string DesktopEntryString(const char* value) {
    std::string out;
    for (const char* p = value; p && *p; ++p) {
        switch (*p) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case ' ':
                // Blanks around '=' are not part of the value: keep a leading one.
                out += p == value ? "\\s" : " ";
                break;
            default:
                out += *p;
        }
    }
    return out;
}

// The argument is wrapped in double quotes, with a backslash before ", `, $ and \, and % doubled.
// The string escapes then double every backslash. Example: /opt/a$b becomes "/opt/a\$b", and then
// "/opt/a\\$b".
std::string DesktopEntryExecArg(const char* arg) {
    std::string quoted = "\"";
    for (const char* p = arg; p && *p; ++p) {
        if (*p == '"' || *p == '`' || *p == '$' || *p == '\\') quoted += '\\';
        if (*p == '%') quoted += '%';
        quoted += *p;
    }
    quoted += '"';
    // The quoting rules apply to the value after its string escapes are undone.
    return DesktopEntryString(quoted.c_str());
}

int CreateStartMenuShortcut(CTxt& msg, const char* target, const char* name, const char* workDir,
                            int remove) {
    if (!target) {
        msg = "CreateStartMenuShortcut: Shortcut file missing";
        return -2;
    }
    if (!name || !*name) {
        msg = "CreateStartMenuShortcut: Shortcut description missing";
        return -2;
    }
    std::string dir = GetAutostartDir();
    if (dir.empty()) {
        msg = "CreateStartMenuShortcut: Could not startup folder";
        return -3;
    }
    std::string link = dir + "/" + name + ".desktop";
    // Removal empties msg, does not create the folder, and returns DeleteFileForce's result
    // unchanged.
    if (remove) {
        msg.Empty();
        return DeleteFileForce(link.c_str(), 1);
    }
    // Creates the autostart folder, and any missing parents, before the entry is written.
    if (MakeDirPath(dir.c_str(), 0) != 0) {
        msg = "CreateStartMenuShortcut: Could not startup folder";
        return -3;
    }

    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + DesktopEntryString(name) + "\n";
    // A relative target is made absolute against the current working folder.
    entry += "Exec=" + DesktopEntryExecArg(AbsolutePath(target).c_str()) + "\n";
    if (workDir && *workDir) entry += "Path=" + DesktopEntryString(workDir) + "\n";
    entry += "X-GNOME-Autostart-enabled=true\n";

    CReplacedFile out;
    if (out.Open(link.c_str()) != 0 || out.Write(entry) != 0 || out.Commit() != 0) {
        // errno is saved before Format and strerror run. EIO stands in when it is 0, so the
        // message always gives a reason.
        const int err = errno;
        msg.Format("CreateStartMenuShortcut: Could not save '%s' (%s)", link.c_str(),
                   std::strerror(err ? err : EIO));
        return -5;
    }
    msg.Empty();
    return 0;
}
