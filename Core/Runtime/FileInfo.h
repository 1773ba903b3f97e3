#pragma once
// File facts and forced deletion, beside the helpers of Files.h.

#include <ctime>

// Last-modification time of path; 0 for the device name "NUL" (its file-name part, any case);
// -1 when the status cannot be read (also for a null or empty path).
time_t FileModTime(const char* path);

// Deletes the file path. With clearReadOnly non-zero its owner write permission is set first,
// so a file made read-only is removed as well. 0 deleted; 1 it did not exist; -1 the permission
// could not be set; -(errno) when the deletion failed (-EINVAL for a null or empty path).
int DeleteFileForce(const char* path, int clearReadOnly);
