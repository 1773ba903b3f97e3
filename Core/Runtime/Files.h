#pragma once
// File helpers of the runtime: folder creation, file length, copying whole files (through
// CReplacedFile, so a copy is never half written).

#include <string>

// Size of the file in bytes; -2 for a null or empty path, -1 when its status cannot be read.
long long FileLength(const char* path);

// Creates every folder named by path up to each '/', then (unless parentsOnly) the whole
// path. An existing folder counts as success. 0, or -1 when a creation failed.
[[nodiscard]] int MakeDirPath(const char* path, int parentsOnly);

// Copies the bytes of from into to, replacing it. The copy is written to a temporary file
// beside to and renamed over it, so to is never left half written.
// 0; 0 at once when both name the same file; -1 from missing; -2 to cannot be replaced;
// -4 from cannot be opened; -5 the copy cannot be created;
// -6 a short read or write; -7 to missing afterwards.
[[nodiscard]] int CopyFileData(const char* from, const char* to);

// Writes all of len bytes to fd, retrying short writes. 0, or -1.
[[nodiscard]] int WriteAll(int fd, const char* data, long long len);

// Puts the data of the file at path on the disk. 0, or -1 with errno set.
[[nodiscard]] int SyncFileData(const char* path);
// Removes the file and puts its folder's change on the disk. 0, or -1 with errno set when
// the file could not be removed.
[[nodiscard]] int RemoveFileSynced(const char* path);
// Writes raw bytes to a device or file that is already there (a cash drawer's port), without
// creating anything. 0, or -1 when it cannot be opened or written.
[[nodiscard]] int WriteToExisting(const char* path, const char* data, long long len);
