#pragma once
// Events the history could not take (no permission, an immutable file, a full disk) are kept on
// disk as well as in memory: "Pending/<document name>.csv" in the home folder holds them, in
// order, with the history's header. It is replaced as a whole (written beside, synced, renamed)
// whenever the kept lines change, so neither the end of the program nor a crash loses them,
// and it is removed once the history holds them (and is synced). The next open of the document
// appends what it holds to the history before anything else is written.

#include <deque>
#include <string>
#include <vector>

class CTxt;

// The pending file of a history: "<home>/Pending/<history file name without .csv>.csv".
std::string PendingFileName(const char* historyPath);

// Makes the pending file of the history hold exactly lines (each ended by CR LF), or removes
// it, after syncing the history, when lines is empty. 0, or -1 with the reason in error.
[[nodiscard]] int SavePendingLines(const char* historyPath, const std::deque<std::string>& lines,
                                   CTxt& error);

// The lines of the history's pending file (ended by CR LF, header left out) that the history
// does not end with already: a run that ended after writing them to the history and before
// removing the file leaves them in both. The number of lines; 0 when there is no file; -1 when
// it cannot be read (error says why).
[[nodiscard]] int ReadPendingLines(const char* historyPath, std::vector<std::string>& lines,
                                   CTxt& error);
