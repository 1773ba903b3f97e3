#pragma once
// The program's home folder (settings, logs, sample document) and its settings file.
//
// Home folder: $CHRONOTALLY_HOME when set; otherwise the executable's folder (a trailing
// "/Debug" or "/Release" build folder removed) when writable; otherwise
// ${XDG_DATA_HOME:-~/.local/share}/chronotally, created on first use.
// Settings file: "<home>/<program>.ini". Both are computed once per process and kept.

// The home folder, without a trailing '/'.
const char* GetAppDir();
// Copies the home folder into out (cut to size - 1 characters); returns its full length.
int GetAppDir(char* out, int size);

// The settings file path.
const char* GetIniFileName();
// Copies the settings file path into out (cut to size - 1 characters); returns its full length.
int GetIniFileName(char* out, int size);

// The program's base name: the name set with SetProgramName, else the executable's file name
// without extension; a trailing "Debug" or "Release" is removed (any case).
const char* GetProgramName();
// Programs call this at start-up ("KRNMgr", "FolioViewer"): test and tool binaries carry
// other names. Clears the cached settings file path.
void SetProgramName(const char* name);

// Test seams: forget the cached folder and path; pretend the executable is at path
// (null: the real one).
void ResetAppDirCache();
void SetExePathForTests(const char* path);

// Helpers of the above, exposed for reuse: a folder without its trailing "/Debug" or
// "/Release"; a base name without its trailing "Debug" or "Release".
void StripBuildFolder(char* dir);
void StripBuildSuffix(char* name);
