#pragma once
// File helpers of the runtime: folder creation, file length, copying, and the
// write-beside-then-rename step that keeps settings and copies whole after a crash.

#include <string>

// Size of the file in bytes; -2 for a null or empty path, -1 when its status cannot be read.
long long FileLength(const char* path);

// Creates every folder named by path up to each '/', then (unless parentsOnly) the whole
// path. An existing folder counts as success. 0, or -1 when a creation failed.
int MakeDirPath(const char* path, int parentsOnly);

// Copies the bytes of from into to, replacing it. The copy is written to a temporary file
// beside to and renamed over it, so to is never left half written.
// 0; 0 at once when both name the same file; -1 from missing; -2 to cannot be replaced;
// -3 no memory for the buffer; -4 from cannot be opened; -5 the copy cannot be created;
// -6 a short read or write; -7 to missing afterwards.
int CopyFileData(const char* from, const char* to);

// Creates a new, empty file beside target (same folder) for writing; its name goes to tmpPath.
// Returns the open descriptor, or -1.
int OpenTempBeside(const char* target, std::string& tmpPath);
// Makes the temporary file the target: syncs and closes fd, renames tmpPath over target and
// syncs the folder. On failure the temporary file is removed. 0; -1 the data could not be
// synced; -2 the rename failed.
int CommitTempFile(int fd, const std::string& tmpPath, const char* target);
// Writes all of len bytes to fd, retrying short writes. 0, or -1.
int WriteAll(int fd, const char* data, long long len);
