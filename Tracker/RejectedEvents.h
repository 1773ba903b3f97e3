#pragma once
// A row an event table refuses for its content (a value longer than its column, a constraint it
// breaks) is refused again at every retry, and every later row would wait behind it. Such a row
// is set aside instead: its event line goes, once, to the rejects file beside the history (the
// history's line format, with its header), the table's message goes to the log, the user is
// told once per run and file, and the output and the catch-up go on with the next row. The
// history keeps the event in any case.

#include <string>

// "<history path without .csv>.rejected.csv".
std::string RejectsFileName(const char* historyPath);

// Sets the event line aside for table (named in the log with the table's message). 1 added,
// 0 the file holds it already, -1 the file could not be written (logged).
int RejectEventLine(const char* historyPath, const std::string& line, const char* table,
                    const char* message);

// Once per rejects file and run: the text that tells the user where refused rows went; false
// when nothing is to be told.
bool TakeRejectNotice(std::string& text);

// Shows what TakeRejectNotice gives in the status bar and a message box. From the thread of
// the user interface only (a worker leaves it to the next event recorded there).
void TellRejectedEvents();
