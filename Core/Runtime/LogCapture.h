#pragma once
// Log lines of one thread held back instead of written. The history loader's threads read
// lines out of file order; what the date parser logs about them is caught per piece of the
// file and written by the loader in file order, capped, so a damaged history costs a few
// log lines and syncs rather than one of each per line.

#include <string>
#include <vector>

struct CCapturedLogLine {
    std::string category;
    std::string text;
    int level = 0;
};

// While an object lives, the lines this thread logs (not the log commands) go to its list
// instead of the log and the echo. Objects nest; the innermost takes the lines.
class CLogCapture {
  public:
    explicit CLogCapture(std::vector<CCapturedLogLine>& into);
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

  private:
    std::vector<CCapturedLogLine>* m_previous;
};

// Called by LogLine: true when the calling thread's lines are captured (and this one taken).
bool CaptureLogLine(const char* category, const char* text, int level);
