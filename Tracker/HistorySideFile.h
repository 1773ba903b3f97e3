#pragma once
// A history line cut short by a crash or a power cut has no line end: whatever it holds, it is
// not an event the program wrote in full, so it must not be read as one. Before a history is
// loaded its torn tail is appended to the side file "<history>.torn" (synced), then cut off the
// history, and the user is told through the log and the status bar.

#include <string>

class CTxt;

// The side file of a history path.
std::string TornSideFileName(const char* historyPath);

// 1 when a torn tail was set aside (tail holds it), 0 when the history ends with a line end
// (or holds only blanks, CRs, NUL or Ctrl-Z after it), -1 when the side file could not be
// written or the history not cut back (error holds why; the history is then left as it was).
int SetAsideTornTail(const char* historyPath, std::string& tail, CTxt& error);
