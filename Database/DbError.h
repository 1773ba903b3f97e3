#pragma once
// Failures of the database platform as the manager reports them, and the helpers that make
// sure no password of a connection string reaches a message, a log line or a box.

#include <string>

#include "Core/Text/Txt.h"
#include "Platform/Sql/SqlTypes.h"

// A failure on an ODBC source (the manager's "ADO" side).
struct CDbAdoError {
    unsigned long code = 0;  // failure code in the COM style (0x8004xxxx)
    CTxt description;        // the driver's message
    CTxt source;             // who reported it, with the SQLSTATE
    ESqlErrorClass cls = ESqlErrorClass::None;

    static CDbAdoError FromSql(const CSqlError& e);
    // The system's text for code: "IDispatch error #%d" for 0x80040200 .. 0x8004FFFF,
    // otherwise "Unknown error 0x%0lX" (there is no message table for these codes here).
    static void SysMessage(unsigned long code, CTxt& out);
    void SysMessage(CTxt& out) const { SysMessage(code, out); }
};

// A failure on a file database (the manager's "DAO" side).
struct CDbDaoError {
    int hasInfo = 1;  // 0: only the status code is known
    int code = 0;
    CTxt description;
    CTxt helpFile;
    int helpContext = 0;
    unsigned long scode = 0;

    static CDbDaoError FromSql(const CSqlError& e);
    static CDbDaoError Make(int code, const char* description);
};

// Formats into out and masks every password part of a connection string in the result.
int DbFormat(CTxt& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The text with password parts masked.
std::string DbMask(const char* text);
// LOGTRACE with the text masked.
void DbTrace(const char* category, int level, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// The "Database Message" box (masked text, error icon).
void DbErrorBox(const char* text);

// The text of t for printf arguments ("" for a text without buffer).
inline const char* DbStr(const CTxt& t) {
    return t;
}

constexpr int kDbLogLevel = 1;
constexpr int kDbErrLevel = 0;
