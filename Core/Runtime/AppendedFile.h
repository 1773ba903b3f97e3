#pragma once
// CAppendedFile: a file that only grows at its end (the history, its side files, the rejects
// file). Whole pieces are appended in one go; a piece that fails part way is cut back off, so
// the file never ends in half a line. The file can be read back and cut, which the history
// needs to set aside a line a crash left unended. A symbolic link is followed as by open(2).

#include <cstddef>
#include <string>

class CAppendedFile {
  public:
    // Results of Append.
    static constexpr int kNotWritten = -1;  // nothing reached the file
    static constexpr int kCutBack = -2;     // a part was written and cut back off (full disk)

    CAppendedFile() = default;
    CAppendedFile(const CAppendedFile&) = delete;
    CAppendedFile& operator=(const CAppendedFile&) = delete;
    ~CAppendedFile() { Close(); }

    // Opens path for appending, created (mode 0644 before the umask) unless create is 0.
    // 0, or -1 with errno set.
    [[nodiscard]] int Open(const char* path, int create = 1);
    bool IsOpen() const { return m_fd >= 0; }
    // Whether the open file is a regular file (not a device or a pipe).
    bool IsRegular() const;
    // The length in bytes, or -1.
    long long Size() const;
    // Whether the last byte is something other than a line end (false for an empty file).
    bool EndsInsideALine() const;
    // Reads len bytes from offset into out. 0, or -1 when fewer could be read.
    [[nodiscard]] int ReadAt(long long offset, size_t len, std::string& out) const;

    // Appends the bytes at the end. 0; kNotWritten or kCutBack with errno set.
    [[nodiscard]] int Append(const char* data, size_t len);
    [[nodiscard]] int Append(const std::string& text) { return Append(text.data(), text.size()); }
    // Cuts the file to length bytes. 0, or -1.
    [[nodiscard]] int CutTo(long long length);
    // Puts the data (and, unless dataOnly, the file's details) on the disk. 0, or -1.
    [[nodiscard]] int Sync(int dataOnly = 0);
    // Closes the file. 0, or -1 when the close reported a failed write.
    int Close();

  private:
    int m_fd = -1;
};
