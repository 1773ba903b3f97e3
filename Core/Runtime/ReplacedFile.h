#pragma once
// CReplacedFile: a file written whole and then put in place of its target, so a crash or a
// full disk leaves either the old file or the new one, never half of one.
//
// The bytes go to a temporary file beside the real target: a symbolic link is followed to the
// file it names, so the link stays a link and the file behind it changes. A target that is
// there already lends the new file its permissions and, where the process may, its owner.
// Commit syncs the data, renames the temporary file over the target and syncs the folder;
// a failed commit, Discard, or dropping the object without Commit removes the temporary file.

#include <cstddef>
#include <cstdio>
#include <string>

class CReplacedFile {
  public:
    CReplacedFile() = default;
    CReplacedFile(const CReplacedFile&) = delete;
    CReplacedFile& operator=(const CReplacedFile&) = delete;
    ~CReplacedFile() { Discard(); }

    // Starts a replacement of target. The permissions (and owner) come from modeOf when it
    // names a regular file, else from the target itself; a new target gets the default ones.
    // 0, or -1 with errno set when the temporary file cannot be created or the target is
    // neither a regular file nor missing (EINVAL for a device, a pipe or a socket; a folder
    // fails at Commit).
    [[nodiscard]] int Open(const char* target, const char* modeOf = nullptr);
    bool IsOpen() const { return m_fd >= 0; }

    // Appends bytes, retrying short writes. 0, or -1 with errno set; after a failure every
    // later Write and the Commit fail too.
    [[nodiscard]] int Write(const char* data, size_t len);
    [[nodiscard]] int Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Appends bytes [from, from + len) of the file open on fd (len -1: to its end), copied by
    // the kernel where the file systems allow it, and starts them on their way to the disk as
    // it goes. 0, or -1 with errno set (EIO when the file holds fewer bytes); a failure fails
    // Commit too.
    [[nodiscard]] int CopyFrom(int fd, long long from, long long len);
    // Starts the bytes written since the last call on their way to the disk without waiting,
    // so that the sync at Commit finds little left to do.
    void StartWriteBack();
    // A buffered stream over the temporary file, for writers that print; Commit flushes it.
    // Null (errno set) when it cannot be made.
    FILE* Stream();

    // Makes the written bytes the target. 0; -1 a write, the flush or the sync failed; -2 the
    // rename failed (errno set). The temporary file is gone on failure.
    [[nodiscard]] int Commit();
    // Drops the temporary file; the target stays as it was.
    void Discard();

    // The file that Commit replaces (a link already followed), and the temporary file, which
    // another writer may fill by name before Commit.
    const std::string& Target() const { return m_target; }
    const std::string& TempPath() const { return m_tmp; }

  private:
    int CloseStream();

    int m_fd = -1;
    int m_errno = 0;  // of the first failed write
    FILE* m_stream = nullptr;
    long long m_written = 0;
    long long m_started = 0;  // bytes already handed to write-back
    std::string m_tmp;
    std::string m_target;
};
