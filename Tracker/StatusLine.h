#pragma once
// Which log lines the tracker's status bar shows, and in what words: the lines meant for the
// user (level 0), with the log's line-break marks turned back into blanks and the leading
// separators of a line without a subject dropped. Traces of the inner workings stay in the log.

#include <string>

// True with the text to show in out; false when the line is a trace.
bool StatusLineFromLog(const char* text, int level, std::string& out);
