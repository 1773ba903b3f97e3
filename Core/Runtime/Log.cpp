// LOGTRACE and LOGBOX: format, report a cut text, log.

#include "Core/Runtime/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Core/Runtime/UiHost.h"

namespace {

// Formats into buf (LOG_TEXT_MAX + 1 bytes); a text that did not fit is shown, cut, in an
// error box titled overrunTitle. Returns the formatted length (the full one when cut).
int FormatText(char* buf, const char* overrunTitle, const char* fmt, va_list args) {
    if (!fmt) {
        buf[0] = 0;
        return 0;
    }
    int n = vsnprintf(buf, LOG_TEXT_MAX + 1, fmt, args);
    if (n > LOG_TEXT_MAX) GetUiHost().MessageBox(buf, overrunTitle, MB_OK | MB_ICONERROR);
    return n;
}

}  // namespace

int LOGTRACE(const char* category, int level, const char* fmt, ...) {
    char text[LOG_TEXT_MAX + 1];
    va_list args;
    va_start(args, fmt);
    int n = FormatText(text, "LOGTRACE Buffer overrun!", fmt, args);
    va_end(args);
    if (n < 1) return n;
    return LogLine(category, text, level);
}

int LOGBOX(const char* title, const char* fmt, ...) {
    char text[LOG_TEXT_MAX + 1];
    va_list args;
    va_start(args, fmt);
    int n = FormatText(text, "LOGBOX Buffer overrun!", fmt, args);
    va_end(args);
    if (n < 1) return n;
    std::string logged = std::string(title ? title : "") + ": " + text;
    LogLine("MessageBox", logged.data(), 0);
    return GetUiHost().MessageBox(text, title ? title : GetProgramTitle(),
                                  MB_OK | MB_ICONINFORMATION);
}
