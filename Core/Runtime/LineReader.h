#pragma once
// CLineReader: a fast buffered reader that hands out text lines from a file (read in large
// blocks) or from a caller's memory. A line ends at LF, NUL or Ctrl-Z (26); CR is dropped;
// bytes beyond the caller's line size are dropped, never written. Tell and Seek give and reach
// the byte offset of a line start, which is how the page viewer indexes its files.
//
// The BGetL* functions drive one process-wide reader, as most callers only ever need one.

#include <cstddef>

class CLineReader {
  public:
    CLineReader() = default;
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    // Opens path for reading and loads the first block. The block buffer is allocated when
    // there is none: BGETLRAM bytes (at least 1010) when that variable is set, else 300,000;
    // when that fails, one of the file's size. 1; 0 the file cannot be opened; -2 no buffer.
    int Open(const char* path);
    // Reads lines from text (length bytes, kept by the caller) instead of a file.
    // 0; -1 null text; -2 length below 1.
    int SetBuffer(const char* text, long long length);
    // The next line into line (at most size - 1 bytes, always NUL-terminated when size > 0).
    // Its stored length; -1 at the end of the data.
    int GetLine(char* line, int size);
    // Closes the file, detaches a caller's text and frees the buffer.
    void Close();

    // Byte offset (in the file or text) of the next line to be read; -1 when nothing is open.
    long long Tell() const;
    // Moves to a byte offset: within the loaded block only the position moves, otherwise the
    // block is reloaded from the file at that offset. 0; -1 nothing open, offset below 0 or
    // beyond the end, or the file could not be read there.
    int Seek(long long offset);

    // Ctrl-Z read as a blank instead of a line end; CR ending a line (CR LF still ends one line)
    // instead of being dropped. Both off at the start.
    void SetFlags(int ctrlZBlank, int crEndsLine);

    int IsOpen() const { return (m_fd >= 0 || m_text) ? 1 : 0; }
    long long GetDataSize() const { return m_dataSize; }
    size_t GetBufferSize() const { return m_bufSize; }

  private:
    // Loads the block starting at offset; false on a read error.
    bool LoadBlock(long long offset);
    // Makes the next byte available (refilling from the file); false at the end of the data.
    bool Available();

    char* m_buf = nullptr;  // own block buffer (file mode)
    size_t m_bufSize = 0;
    int m_fd = -1;                 // open file (file mode)
    const char* m_text = nullptr;  // caller's text (memory mode)
    const char* m_data = nullptr;  // current block: m_buf or m_text
    size_t m_pos = 0;              // read position within the block
    size_t m_len = 0;              // bytes in the block
    long long m_blockStart = 0;    // offset of the block in the file or text
    long long m_dataSize = 0;      // size of the file or text
    bool m_ctrlZBlank = false;
    bool m_crEndsLine = false;
};

// The process-wide reader (see CLineReader for the rules and results).
int BGetLOpen(const char* path);
int BGetLine(char* line, int size);
int BGetLSetBuffer(const char* text, int length);
void BGetLClose();
long long BGetLTell();
int BGetLSeek(long long offset);
void BGetLSetFlags(int ctrlZBlank, int crEndsLine);
