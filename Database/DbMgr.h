#pragma once
// CDbMgr: the one object through which the program reaches a relational database. A path
// opens an SQLite file (the file database, with DAO type codes); a connection string opens an
// ODBC source (with ADO type codes). On opening, the manager loads the structure of the
// database (tables, columns, keys, relations), which can be written to and read back from the
// cache "CacheDbStruct.xml". It runs statements and binds recordsets (CDbRecordSet).
//
// The manager also holds the report variables (its CValueStrArray name|value pairs), the
// program's callback object and the text record set of "Array" reports.

#include <memory>
#include <string>

#include "Core/Text/PtrArray.h"
#include "Core/Text/ValueStrArray.h"
#include "Database/DbField.h"
#include "Database/DbLink.h"
#include "Database/DbTable.h"
#include "Database/DbTextRecordSet.h"
#include "Database/ReportOwner.h"

class CDbConnection;
class CDbRecordSet;
class CSqlConnection;
struct CSqlError;

enum class ProviderKind : int {
    None = 0,
    File = 1,  // an SQLite file
    PostgreSQL = 2,
    SQLServer = 3,
    Oracle = 4,
    ODBC = 5,  // an ODBC source opened as a file database ("ODBC;" path)
};

class CDbMgr : public CValueStrArray {
  public:
    // Option word.
    enum : unsigned {
        OptVerbose = 0x1,
        OptMakeStructCache = 0x40,
        OptLoadStructCache = 0x80,
        OptSQLWait = 0x200,
        OptErrBox = 0x400,
        OptCreateMdb = 0x1000,
        OptBrennSw2 = 0x2000,
        OptRollBack = 0x4000,
        OptShowSetField = 0x20000,
        OptCacheExeThread = 0x80000,
        // File database: a commit does not wait for the disk. It survives a crash or kill of
        // the program at once; a power loss may undo the last commits (never corrupt the file).
        OptNoCommitSync = 0x100000,
    };
    static constexpr const char* kCacheFile = "CacheDbStruct.xml";

    // Reads the settings of section "Database".
    CDbMgr();
    ~CDbMgr();
    CDbMgr(const CDbMgr&) = delete;
    CDbMgr& operator=(const CDbMgr&) = delete;

    // Connections. Exactly one of filePath and connStr is given. A filePath beginning with
    // "ODBC;" opens the ODBC source named by the rest as a file database. Result: the number of
    // tables loaded, 1 when the same database is open already, -1 the connection could not be
    // opened or the cache not written, -2 missing connection string or structure load failed,
    // -3 cache read failed, -4 the owner refused the structure.
    int OpenConnection(unsigned options, CTxt& err, const char* filePath, const char* connStr);
    // ODBC only: reconnects with the same connection string. 0, -1 driver error, -2 other.
    int RefreshConnection(CTxt& err);
    int IsOpen() const;
    // Deletes tables, links and both connections.
    void Close();
    void SetProvider(ProviderKind kind);
    ProviderKind GetProvider() const { return m_Provider; }

    // Structure.
    int GetTableCount() const { return m_Tables.GetSize(); }
    CDbTable* GetTable(int index) const;
    CDbTable* FindTable(const char* name) const;
    CDbTable* GetOrAddTable(const char* name);
    int GetLinkCount() const { return m_Links.GetSize(); }
    CDbLink* GetLink(int index) const;
    // The first table, in table order, with a column of that name (case-insensitive).
    CDbTable* FindTableByFieldName(const char* name) const;
    // FindTableByFieldName for each field of rs in order; the first hit.
    CDbTable* FindTableOfRecordSet(CDbRecordSet& rs) const;
    // ODBC sources: tables, columns and primary keys from the catalogue; the table count or -1.
    int LoadSchema(CTxt& err);
    // File databases: tables, columns, primary keys and relations; the table count or -1.
    int LoadDaoStructure(CTxt& err);
    // The cache file "CacheDbStruct.xml" in the working folder. Write: 0, -1; read: 0, -1 the
    // file cannot be loaded, -2 it cannot be parsed.
    int WriteStructCache(CTxt& err);
    int ReadStructCache(CTxt& err);

    // Statements.
    // Runs an action statement: 0, -1 / -2 on failure.
    int ExecuteSQL(const char* sql, CTxt& err);
    // Opens rs on "Select * From table [where cond] [ORDER BY order]" (or, without a table,
    // on cond as the whole statement); the record count, -1.
    int OpenQuery(CDbRecordSet& rs, const char* table, CTxt& err, const char* cond,
                  const char* order, int options);
    // SQL Server and Oracle: double quotes become single quotes, '*' inside literals '%'.
    void AdaptSQL(CTxt& sql) const;
    // Deletes the rows of table matching cond (all rows only with all = 1); the number deleted,
    // -1 no table / open failed, -2 no condition, -3 / -4 / -5 the step that failed.
    int DeleteRS(const char* table, CTxt& err, const char* cond, int all);
    // Binds rs to this manager with fresh platform parts. 0.
    int AttachRecordSet(CDbRecordSet& rs);

    // State.
    unsigned GetOptions() const { return m_Opt; }
    void SetOptions(unsigned opt) { m_Opt = opt; }
    CReportOwner* GetOwner() const { return m_pOwner; }
    void SetOwner(CReportOwner* owner) { m_pOwner = owner; }
    CDbTextRecordSet& GetTextRecordSet() { return m_TextRS; }
    const char* GetConnTxt() const { return m_ConnTxt; }
    const char* GetDbName() const { return m_DbName; }
    const char* GetUserName() const { return m_UserName; }
    const char* GetTableHint() const { return m_TableHint; }
    const char* GetSAPwd() const { return m_SAPwd; }
    int GetBrennSw1() const { return m_BrennSw1; }
    int GetMaxWaitReport() const { return m_MaxWaitReport; }
    // Command time-out of the long-wait retry (setting Timeout), seconds.
    int GetTimeout() const { return m_Timeout; }
    void SetTimeout(int seconds) { m_Timeout = seconds; }
    // Command time-out of ordinary opens on ODBC sources (30 seconds unless set), seconds.
    int GetCommandTimeout() const { return m_CommandTimeout; }
    void SetCommandTimeout(int seconds) { m_CommandTimeout = seconds; }
    // Whether a file database / an ODBC source is attached.
    bool HasDao() const;
    bool HasAdo() const;
    // The platform connections (null when none); for the recordsets and the utilities.
    std::shared_ptr<CSqlConnection> GetDaoConnection() const;
    std::shared_ptr<CSqlConnection> GetAdoConnection() const;
    // The description of the file database: "File:%s" or "ODBC:%s".
    const char* GetDaoDescription() const;

  private:
    friend class CDbRecordSet;

    int OpenDao(const char* path, CTxt& err);
    int OpenAdo(const char* connStr, CTxt& err);
    void DetectAdoProvider(const char* connStr, bool all);
    int SQLExecute(const char* sql, CTxt& err);
    int DaoExecute(const char* sql, CTxt& err);
    void ReportAdoError(const char* what, const CSqlError& e, CTxt& err);
    void DeleteStructure();

    std::unique_ptr<CDbConnection> m_pDao;
    std::unique_ptr<CDbConnection> m_pAdo;
    SPtrArray m_Tables;  // CDbTable*, owned
    SPtrArray m_Links;   // CDbLink*, owned
    CTxt m_UserName;
    CTxt m_DbName;
    CTxt m_ConnTxt;
    CTxt m_TableHint;
    CTxt m_SAPwd;
    CTxt m_Txt1, m_Txt2;  // cleared only
    int m_BrennSw1 = 1;
    int m_MaxWaitReport = 30;
    int m_Timeout = 600;
    int m_CommandTimeout = 30;
    unsigned m_Opt = 0;
    ProviderKind m_Provider = ProviderKind::None;
    CReportOwner* m_pOwner = nullptr;
    CDbTextRecordSet m_TextRS;
};
