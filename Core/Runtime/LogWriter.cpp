// The process-wide log writer (WriteLog) and the program's log entry (LogLine).

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/BackgroundSync.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/LogCapture.h"

namespace {

enum { CATEGORY_WIDTH = 16, FLUSH_SECONDS = 10, FLUSH_LINES = 20 };

// One writer per process; the worker thread logs too, so every access holds the mutex.
struct LogState {
    std::mutex mutex;
    int fd = -1;
    std::string name;      // path the log was opened with, for "*COPY"
    time_t lastFlush = 0;  // 0 right after opening
    int linesSinceFlush = 0;
    int flushOnEach = 0;
    int showDate = -1;  // -1 until first needed
    int showTime = -1;
    bool openAttempted = false;
    long flushCount = 0;
    std::string line;  // reused line buffer
};

LogState g_log;
std::atomic<LogEchoFn> g_echo{nullptr};

bool IsCommand(const char* category, const char* command) {
    return category && strcasecmp(category, command) == 0;
}

// inBackground: the rationed flush of the lines, done by the background sync thread so that
// a writer never waits for the disk; the commands sync before they return.
void FlushLocked(bool inBackground = false) {
    if (g_log.fd < 0) return;
    if (inBackground)
        SyncInBackground(g_log.fd);
    else
        fdatasync(g_log.fd);
    g_log.lastFlush = CClock::NowUnix();
    g_log.linesSinceFlush = 0;
    ++g_log.flushCount;
}

void WriteLineLocked(const char* category, char* text, int level) {
    if (g_log.fd < 0) return;
    const char* body = text ? text : "";
    if (text)
        for (char* p = text; *p; ++p)
            if (*p == '\r' || *p == '\n') *p = '+';

    if (g_log.showDate < 0) g_log.showDate = IniReadYesNo("SYS", "LogShowDate", 1);
    if (g_log.showTime < 0) g_log.showTime = IniReadYesNo("SYS", "LogShowTime", 1);

    struct tm now;
    int ms = 0;
    CClock::NowLocal(now, &ms);
    char letter = level <= 0 ? ' ' : static_cast<char>('a' + (level & 0xFF) - 1);
    char dateCol[48] = "";
    char timeCol[64];
    if (g_log.showDate)
        snprintf(dateCol, sizeof dateCol, "%02d%02d%02d|", now.tm_year % 100, now.tm_mon + 1,
                 now.tm_mday);
    if (g_log.showTime)
        snprintf(timeCol, sizeof timeCol, "%02d:%02d:%02d.%03d%c|", now.tm_hour, now.tm_min,
                 now.tm_sec, ms, letter);
    else
        snprintf(timeCol, sizeof timeCol, "%c|", letter);

    std::string& line = g_log.line;
    line.clear();
    if (category) {
        size_t n = strnlen(category, CATEGORY_WIDTH);
        line.append(category, n).append(CATEGORY_WIDTH - n, ' ').append("|").append(dateCol);
    }
    line.append(timeCol).append(body).append("\r\n");
    // O_APPEND and a single write keep lines of concurrent writers whole.
    // A log line that cannot be written has nowhere else to be reported.
    (void)WriteAll(g_log.fd, line.data(), static_cast<long long>(line.size()));
    ++g_log.linesSinceFlush;

    if (g_log.lastFlush == 0) {
        g_log.flushOnEach = IniReadYesNo("SYS", "LogFileFlushOnEach", 0);
        g_log.lastFlush = CClock::NowUnix();
    }
    if (g_log.flushOnEach || CClock::NowUnix() - g_log.lastFlush > FLUSH_SECONDS ||
        g_log.linesSinceFlush > FLUSH_LINES)
        FlushLocked(!g_log.flushOnEach);
}

int OpenLocked(const char* path, int level) {
    if (g_log.fd >= 0) return -1;
    if (!path || !*path) return -2;
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (level == 1 ? O_TRUNC : 0);
    int fd = open(path, flags, 0666);
    if (fd < 0) return -2;
    g_log.fd = fd;
    g_log.name = path;
    std::string opening = "====== Opening " + g_log.name + " ======";
    WriteLineLocked("ACTION-INIT", opening.data(), 0);
    FlushLocked();
    g_log.lastFlush = 0;
    g_log.linesSinceFlush = 0;
    return 1;
}

void CloseLocked() {
    if (g_log.fd < 0) return;
    FlushLocked();
    close(g_log.fd);
    g_log.fd = -1;
}

int WriteLogLocked(const char* category, char* text, int level) {
    if (category && category[0] == '*') {
        if (IsCommand(category, "*OPENLOG")) return OpenLocked(text, level);
        if (IsCommand(category, "*FLUSH")) {
            FlushLocked();
            return 0;
        }
        if (IsCommand(category, "*CLOSE")) {
            CloseLocked();
            return 0;
        }
        if (IsCommand(category, "*COPY")) {
            FlushLocked();
            // A copy of the log for a look at it; a failed copy has nowhere to be reported.
            if (!g_log.name.empty()) (void)CopyFileData(g_log.name.c_str(), "LogCpy.tmp");
            return 0;
        }
    }
    WriteLineLocked(category, text, level);
    return 0;
}

// The day's log of this program, as the settings say; once per process.
void OpenDefaultLocked() {
    if (!IniReadYesNo("RELEASE", "WriteLog", 1)) return;
    struct tm today;
    CClock::NowLocal(today);
    char day[48];
    snprintf(day, sizeof day, "%04d%02d%02d", today.tm_year + 1900, today.tm_mon + 1,
             today.tm_mday);
    std::string folder = std::string(GetAppDir()) + "/logs/" + day;
    (void)MakeDirPath(folder.c_str(), 0);  // a missing folder fails the open, which is told
    std::string program = GetProgramName();
    for (char& c : program) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::string path = folder + "/" + program + ".log";
    // The viewer starts its log afresh each run; the tracker keeps the day's history.
    int appendDefault = strcasecmp(GetProgramName(), "FolioViewer") == 0 ? 0 : 1;
    int append = IniReadYesNo("SYS", "LogFileAppend", appendDefault);
    OpenLocked(path.c_str(), append ? 0 : 1);
}

}  // namespace

int WriteLog(const char* category, char* text, int level) {
    std::lock_guard<std::mutex> lock(g_log.mutex);
    return WriteLogLocked(category, text, level);
}

int LogLine(const char* category, char* text, int level) {
    if (CaptureLogLine(category, text, level)) return 0;
    int r;
    {
        std::lock_guard<std::mutex> lock(g_log.mutex);
        if (!g_log.openAttempted) {
            g_log.openAttempted = true;
            OpenDefaultLocked();
        }
        r = WriteLogLocked(category, text, level);
    }
    LogEchoFn echo = g_echo.load();
    if (echo && !(category && category[0] == '*')) echo(category, text ? text : "", level);
    return r;
}

void SetLogEcho(LogEchoFn fn) {
    g_echo = fn;
}

int LogIsOpen() {
    std::lock_guard<std::mutex> lock(g_log.mutex);
    return g_log.fd >= 0 ? 1 : 0;
}

long LogFlushCount() {
    std::lock_guard<std::mutex> lock(g_log.mutex);
    return g_log.flushCount;
}

void ResetLogState() {
    std::lock_guard<std::mutex> lock(g_log.mutex);
    if (g_log.fd >= 0) close(g_log.fd);
    g_log.fd = -1;
    g_log.name.clear();
    g_log.lastFlush = 0;
    g_log.linesSinceFlush = 0;
    g_log.flushOnEach = 0;
    g_log.showDate = -1;
    g_log.showTime = -1;
    g_log.openAttempted = false;
    g_log.flushCount = 0;
}
