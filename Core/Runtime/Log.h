#pragma once
// The program's log: one file per day folder, "<home>/logs/yyyymmdd/<program>.log", one line
// per call, each tagged with a category, a time stamp and a level letter:
//
//   "LoadFromDir     |050312|14:30:05.123a|Dir=/data, Desc=1"
//
// The log opens on the first line a process writes, as the settings say (RELEASE/WriteLog,
// SYS/LogFileAppend, SYS/LogShowDate, SYS/LogShowTime, SYS/LogFileFlushOnEach). Each line
// reaches the file in one write; the file is synced every 10 seconds or 20 lines, or after
// every line when LogFileFlushOnEach is YES. All of it is safe to call from any thread.

enum { LOG_TEXT_MAX = 10000 };

// Formats (printf rules, at most LOG_TEXT_MAX characters) and logs. 0 normally; the formatted
// length when it is below 1 (nothing logged). A cut text is reported in a message box.
int LOGTRACE(const char* category, int level, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Formats like LOGTRACE, logs "title: text" in category "MessageBox" and shows the text in a
// message box with the title and an OK button. The box's result; the formatted length when
// it is below 1 (no box).
int LOGBOX(const char* title, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The program's log entry: opens the log on its first call in the process, then WriteLog.
// CR and LF in text are replaced by '+' in place.
int LogLine(const char* category, char* text, int level);

// Writes one line when a log is open (0), or runs a command when category (any case) is:
//   "*OPENLOG"  text is the path; opens it, appending unless level is 1 (then afresh):
//               1 opened, -1 a log is already open, -2 the file cannot be opened
//   "*FLUSH"    syncs the open log: 0
//   "*CLOSE"    syncs and closes the open log: 0
//   "*COPY"     syncs the log and copies it to "LogCpy.tmp" in the current folder: 0
int WriteLog(const char* category, char* text, int level);

// Called by LogLine with every line after writing it (also when no file is open); the
// tracker shows the lines in its status bar. Null removes it.
using LogEchoFn = void (*)(const char* category, const char* text, int level);
void SetLogEcho(LogEchoFn fn);

// 1 while a log file is open.
int LogIsOpen();
// How often the open logs of this process were synced (for tests and diagnostics).
long LogFlushCount();
// Closes the log and forgets every setting read, as at the start of a process (tests).
void ResetLogState();
