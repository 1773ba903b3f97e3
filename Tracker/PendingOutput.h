#pragma once
// Lines of an event output that could not be written yet (disk full, no permission, a database
// gone), kept in memory by the output that owns the queue and written in order, ahead of any
// newer line, as soon as the destination takes them again. While the program runs no event is
// lost.
//
// The user is told once per outage: the status bar and a message box name the destination and
// the cause; once the queue is written, a later failure is told again.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CTxt;

class CPendingOutput {
  public:
    // Writes what is queued, then text (may be empty): write gets the lines in order, sets
    // written to the number of lines from the front that reached the destination, and returns 0
    // when it wrote them all, else negative with the message in error. Written lines leave the
    // queue, so none is written twice. 0 when the queue is empty afterwards; else write's
    // result, with the rest (text last) kept.
    using Writer =
        std::function<int(const std::deque<std::string>& lines, size_t& written, CTxt& error)>;
    [[nodiscard]] int Write(const std::string& text, const Writer& write, CTxt& error);
    // Writes what is queued without a new line (a retry); as Write.
    [[nodiscard]] int Retry(const Writer& write, CTxt& error) {
        return Write(std::string(), write, error);
    }

    // Keeps the queue outside memory as well: keep gets the whole queue after every change (an
    // empty one once it is written) and returns 0, or negative with the reason in error. where
    // names that place in what the user is told. Only the first call counts.
    using Keeper = std::function<int(const std::deque<std::string>& lines, CTxt& error)>;
    void SetKeeper(const std::string& where, Keeper keep);
    bool HasKeeper();
    // Puts lines an earlier run kept ahead of the queue; the keeper's place holds them already.
    void Restore(const std::vector<std::string>& lines);

    int GetCount() const;
    // Forgets the queued lines (they reached the destination another way).
    void Clear();

  private:
    // Hands the queue to the keeper (under m_lock); logs a failure once per outage.
    void Keep();

    mutable std::mutex m_lock;
    std::deque<std::string> m_lines;
    bool m_told = false;
    Keeper m_keep;
    std::string m_where;
    bool m_kept = false;        // the keeper's place holds lines
    bool m_keepFailed = false;  // told in the log
};
