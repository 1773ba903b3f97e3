/*
 * Turns platform SQL errors into the manager's two failure records, and sends every formatted
 * message, trace line and error box through password masking first. The variadic helpers share
 * FormatV, which measures the text before writing it, and they mask the finished text.
 */
#include "Database/DbError.h"

#include <cstdarg>
#include <cstdio>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"

namespace {

std::string FormatV(const char* fmt, va_list args) {
    // The first vsnprintf uses up its va_list, so the measuring pass works on a copy and args
    // stays usable for the writing pass.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A format error (negative count) and an empty result both give an empty string.
    if (n <= 0) return std::string();
    // The extra byte holds the terminator that vsnprintf writes, and the resize below drops it: n
    // = 5 allocates 6 bytes and keeps 5.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Failure codes in the style of the component errors the messages were made for.
constexpr unsigned long kErrorsInCommand = 0x80040E14UL;
constexpr unsigned long kTimeoutExpired = 0x80040E31UL;
constexpr unsigned long kFail = 0x80004005UL;
// Status code of a file-database error: severity error, facility "control".
constexpr unsigned long kDaoScodeBase = 0x800A0000UL;
// A driver failure without a code of its own ("ODBC--call failed.").
constexpr int kOdbcCallFailed = 3146;

}  // namespace

CDbAdoError CDbAdoError::FromSql(const CSqlError& e) {
    CDbAdoError a;
    a.cls = e.Class();
    switch (a.cls) {
        case ESqlErrorClass::Timeout:
            a.code = kTimeoutExpired;
            break;
        case ESqlErrorClass::ConnectionLost:
        case ESqlErrorClass::Deadlock:
            a.code = kFail;
            break;
        default:
            a.code = kErrorsInCommand;
            break;
    }
    a.description = DbMask(e.message.c_str()).c_str();
    a.source.Format("ODBC SQLSTATE=%s Native=%d", e.sqlState.c_str(), e.nativeCode);
    return a;
}

void CDbAdoError::SysMessage(unsigned long code, CTxt& out) {
    code &= 0xFFFFFFFFUL;
    // Example: 0x80040205 gives n = 0x205 - 0x200 = 5 and the text "IDispatch error #5";
    // 0x80040200 gives n = 0 and falls through to the unknown-error text.
    if (code >= 0x80040200UL && code <= 0x8004FFFFUL) {
        int n = static_cast<int>(code & 0xFFFF) - 0x200;
        if (n != 0) {
            out.Format("IDispatch error #%d", n);
            return;
        }
    }
    out.Format("Unknown error 0x%0lX", code);
}

CDbDaoError CDbDaoError::FromSql(const CSqlError& e) {
    // A driver error without a positive native code is reported as the generic driver-call
    // failure.
    return Make(e.nativeCode > 0 ? e.nativeCode : kOdbcCallFailed, e.message.c_str());
}

CDbDaoError CDbDaoError::Make(int code, const char* description) {
    CDbDaoError d;
    d.code = code;
    d.description = DbMask(description).c_str();
    // Only the low 16 bits of code go into the status: 3146 (0x0C4A) gives 0x800A0C4A.
    d.scode = kDaoScodeBase | (static_cast<unsigned long>(code) & 0xFFFF);
    return d;
}

std::string DbMask(const char* text) {
    return MaskConnectionPassword(text ? text : "");
}

int DbFormat(CTxt& out, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    out = MaskConnectionPassword(s).c_str();
    return out.GetLength();
}

void DbTrace(const char* category, int level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = FormatV(fmt, args);
    va_end(args);
    std::string masked = MaskConnectionPassword(s);
    // A longer line would be cut by the log and announced in a message box.
    if (masked.size() >= LOG_TEXT_MAX) masked.resize(LOG_TEXT_MAX - 1);
    // The masked text is passed as an argument to "%s", so percent signs in it are not read as
    // format directives.
    LOGTRACE(category, level, "%s", masked.c_str());
}

void DbErrorBox(const char* text) {
    GetUiHost().MessageBox(DbMask(text).c_str(), "Database Message", MB_OK | MB_ICONERROR);
}
