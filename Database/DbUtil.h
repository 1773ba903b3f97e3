#pragma once
// CDbUtil: small services of the database layer: creating a database file, backing up the open
// file database, deleting old cache files, naming column types, turning platform values into
// text and number texts back into numbers, and reporting file-database errors.

#include "Core/Text/Txt.h"
#include "Database/DbError.h"
#include "Database/DbTypes.h"

class CDbMgr;

class CDbUtil {
  public:
    // Creates the SQLite database file path (UTF-8). The settings Database/CreateMDBOptions
    // (default options when above 0, else 16) and Database/CreateLanguage are read and written
    // back. 0, -1 no path, -2 the file cannot be created (or exists already).
    static int CreateMDB(CDbMgr* mgr, const char* path, int options, CTxt& err);
    // Copies the open file database to "Backup/<name>_<yyyymmdd_hhmmss>.<ext>" and reopens it.
    // 0, -1 not a file database, -2 copy failed, -3 reopen failed.
    static int Backup(CDbMgr* mgr, CTxt& err);
    // Deletes the files of "<home>/DbCache" older than Database/MaxDaysCleanUp days (default
    // 30; below 1 nothing). The number deleted.
    static int CleanUp();
    // The name of a column type for logs (ADO names when the manager has an ODBC source).
    static int GetTypeName(const CDbMgr* mgr, int type, CTxt& out);
    static int GetAdoTypeName(int type, CTxt& out);
    static int GetDaoTypeName(int type, CTxt& out);
    // A platform value as text. Both engines deliver UTF-8 text, so one conversion serves the
    // values of ODBC sources and of file databases. dateFormat: strftime codes; empty or null
    // uses the setting FORMAT/DATE (read once, default "%m/%d/%Y").
    static int VariantToText(const CDbVariant& v, const char* dateFormat, CTxt& out);
    static const char* BoolText(int value);
    // "TRUE" 1, "FALSE" 0, "(x)" and "-x" the negative of x, else the number (0 when none).
    static double TextToNumber(const char* text);
    // The failure as text in out; mode 0x2 logs it under "DbMgr", 0x1 asks the user (help).
    // The code, negated when positive.
    static int ReportDaoError(const CDbDaoError& e, int mode, CTxt& out);
    // Forgets the date format read from the settings (tests).
    static void ResetDateFormat();
};
