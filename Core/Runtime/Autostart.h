#pragma once
// The start-at-login entry: an XDG autostart desktop entry
// "${XDG_CONFIG_HOME:-~/.config}/autostart/<name>.desktop".

#include <string>

class CTxt;

// Creates (remove = 0) or deletes (remove != 0) the autostart entry name that starts target
// (made absolute) in workDir (when given and not empty). The entry is written whole or not at
// all (temporary file renamed over it).
// Creating: 0; -2 null target ("CreateStartMenuShortcut: Shortcut file missing") or null or
// empty name ("CreateStartMenuShortcut: Shortcut description missing"); -3 the autostart folder
// is unknown or cannot be made ("CreateStartMenuShortcut: Could not startup folder"); -5 the
// entry cannot be written ("CreateStartMenuShortcut: Could not save '%s' (%s)").
// Deleting: DeleteFileForce's result (0 deleted, 1 there was none, negative on failure).
// msg is emptied on success.
int CreateStartMenuShortcut(CTxt& msg, const char* target, const char* name, const char* workDir,
                            int remove);

// The autostart folder, without a trailing '/'; empty when neither XDG_CONFIG_HOME (absolute)
// nor a home folder is known.
std::string GetAutostartDir();

// Text forms of the desktop-entry format: a string value (backslash, line breaks and tabs
// escaped), and one Exec argument (double-quoted, with '"', '`', '$' and '\' escaped
// and '%' doubled, then escaped as a string value).
std::string DesktopEntryString(const char* value);
std::string DesktopEntryExecArg(const char* arg);
