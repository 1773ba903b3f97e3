#pragma once
// A history file as lines and intervals, for planning edits on it.
//
// Opened from a file, the bytes stay in the file until something needs them: an edit of one
// line of a history of a million reads that line and the line ends before it, and the writer
// copies the unchanged runs from file to file without bringing them into the process. The
// whole text is read only for what needs every line (all intervals, the line count).
//
// The file is read through the descriptor opened first, up to the size it had then: a history
// replaced meanwhile is still read as it was, and lines appended meanwhile are not seen.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Tracker/TaskEvent.h"

class CEventLineReader;
class CTxt;

// One recorded interval of the history. Its texts are interned: a history of a million lines
// names a handful of users and items, and equal texts are the same pointer.
struct CHistoryInterval {
    int line = 0;  // index of its line (0 is the header)
    CSharedText user, category, path;
    int level = 0;  // 0 category, 1 branch, 2 sub-branch
    float rate = 0.0f;
    CHLXDateTime start, end;
};

// A history's text cut into lines, with the intervals among them in file order.
class CHistoryText {
  public:
    CHistoryText() = default;
    CHistoryText(const CHistoryText&) = delete;
    CHistoryText& operator=(const CHistoryText&) = delete;
    ~CHistoryText();

    // Opens the file: 0, or -1 with the reason in error. A missing file is an empty history.
    int Read(const char* path, CTxt& error);
    // Takes text as the history's bytes.
    void SetText(std::string text);

    // Every byte; a file is read whole at the first call.
    const std::string& Text() const;
    size_t Size() const { return m_size; }
    // The file the bytes come from, or -1 when they are held in memory.
    int Descriptor() const { return m_fd; }
    // Bytes [from, from + len) into out: false when the file has become shorter.
    bool Bytes(size_t from, size_t len, std::string& out) const;

    // -1 when the file has become shorter than it was at Read.
    int LineCount() const;
    // Offset of the first byte of line index; LineCount() gives Size(). False beyond that.
    bool LineStart(int index, size_t& at) const;
    // Line index with its line end; empty beyond the last line.
    std::string Line(int index) const;

    // Read from the lines at the first call: an edit of one line needs only that line.
    const std::vector<CHistoryInterval>& Intervals() const;
    // The intervals of user (every user for null) that reach into [from, to], ends included,
    // in file order: what an edit between those times may touch. The lines are read as they
    // pass, without keeping the text or every interval; those of a day around the window are
    // kept, so that the next question of the same edit needs no second pass.
    std::vector<CHistoryInterval> IntervalsBetween(const char* user, const CHLXDateTime& from,
                                                   const CHLXDateTime& to) const;
    // Calls visit with every line (index, bytes with the line end) in file order until it
    // returns false.
    template <class Visit>
    void ForEachLine(Visit&& visit) const {
        ForEachLineOf([](void* v, int index, const char* line,
                         size_t len) { return (*static_cast<Visit*>(v))(index, line, len); },
                      &visit);
    }
    // The interval on line id, or null.
    const CHistoryInterval* Find(int id) const;

  private:
    // Where a line starts: line ends counted from the first byte (or a part's first byte).
    struct Mark {
        int line;
        size_t offset;
    };

    void ForEachLineOf(bool (*visit)(void*, int, const char*, size_t), void* context) const;
    // Visits the lines of bytes [from, to) of the file (from at a line start), numbered from
    // 0, and marks every 4096th line start. The line ends passed, or -1 when the file became
    // shorter or visit returned false.
    int LinesIn(size_t from, size_t to, bool (*visit)(void*, int, const char*, size_t),
                void* context, std::vector<Mark>* marks) const;
    // Threads for a pass over the whole file.
    size_t PartCount() const;
    // One pass over the whole file in PartCount() parts at once: visit(part, index in the
    // part, line, length), the whole file marked. The first line of each part, or nothing
    // when the file became shorter.
    std::vector<int> PassInParts(
        const std::function<bool(size_t, int, const char*, size_t)>& visit) const;
    // The first line start at or after at (Size() when none).
    size_t LineStartFrom(size_t at) const;
    void Reset();
    // Loads the whole file into m_text, then IndexLines.
    void Load() const;
    void IndexLines() const;
    // The interval on line index into iv; false when the line holds none.
    bool ReadInterval(CEventLineReader& reader, int index, CHistoryInterval& iv) const;
    // Offset just after the n-th line end (0 for n = 0) in a file not loaded; false when it
    // has fewer line ends.
    bool AfterLineEnd(int n, size_t& at) const;

    int m_fd = -1;
    mutable size_t m_size = 0;
    mutable bool m_loaded = false;
    mutable std::string m_text;
    mutable std::vector<size_t> m_lines;  // start offset of each line, once loaded
    // Without the text: line starts known so far, by line (the first is line 0 at 0).
    mutable std::vector<Mark> m_marks;
    mutable int m_lineEnds = -1;  // in the whole file, once counted
    mutable bool m_allRead = false;
    mutable std::vector<CHistoryInterval> m_intervals;
    mutable std::deque<CHistoryInterval> m_found;  // lines read one by one, before all are
    // The last pass of IntervalsBetween: its user (all when anyUser), window and intervals.
    struct Near {
        bool valid = false, anyUser = false;
        std::string user;
        CHLXDateTime from, to;
        std::vector<CHistoryInterval> intervals;
    };
    mutable Near m_near;
};
