// CDbMgr: opening and refreshing connections.

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Core/Runtime/SysInfo.h"
#include "Database/DbConnection.h"
#include "Database/DbError.h"
#include "Database/DbMgr.h"
#include "Database/DbUtil.h"
#include "Platform/Sql/SqlConnection.h"

namespace {

// Seconds an ODBC login may take (the usual connection time-out of desktop database clients).
constexpr int kLoginTimeout = 15;
// The code the owner's structure notice is sent with.
constexpr int kStructureLoaded = 66;

// A null text never matches.
bool ContainsNoCase(const char* text, const char* sub) {
    return text && strcasestr(text, sub) != nullptr;
}

// The value after key (case-insensitive) up to the next ';'; empty when absent.
std::string ValueAfter(const char* text, const char* key) {
    // Only the first occurrence of key counts. For "DSN=Sales;UID=x" and key "DSN=" the result is
    // "Sales"; without a ';' the rest of the string is taken.
    const char* p = text ? strcasestr(text, key) : nullptr;
    if (!p) return std::string();
    p += strlen(key);
    const char* end = strchr(p, ';');
    return end ? std::string(p, end) : std::string(p);
}

}  // namespace

// Formats an SQL error into err with its code, its description, the ADO connection string (empty
// when there is none), the system message and the source. It then logs the text and shows a box
// when OptErrBox is set.
void CDbMgr::ReportAdoError(const char* what, const CSqlError& e, CTxt& err) {
    CDbAdoError a = CDbAdoError::FromSql(e);
    CTxt sys;
    a.SysMessage(sys);
    DbFormat(err, "%s: Error (%08lX)\r\n%s\r\nConnect=%s\r\nMessage=%s Source=%s", what, a.code,
             DbStr(a.description), m_pAdo ? m_pAdo->m_ConnStr.c_str() : "", DbStr(sys),
             DbStr(a.source));
    DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
    if (m_Opt & OptErrBox) DbErrorBox(err);
}

// A non-empty filePath opens through the DAO connection (SQLite file or ODBC); otherwise connStr
// is opened through ADO. The structure then comes from the cache or from the catalogue. Returns
// the table count; 1 when the same target is already open; -1 when opening or cache writing fails;
// -2 for a missing string or a failed structure load; -3 for a failed cache read; -4 when the
// owner refuses. options are added to m_Opt and are never cleared here.
int CDbMgr::OpenConnection(unsigned options, CTxt& err, const char* filePath, const char* connStr) {
    CDbUtil::CleanUp();
    m_Opt |= options;
    bool dao = filePath && *filePath;
    if (dao) {
        if (!m_pDao) m_pDao = std::make_unique<CDbConnection>(this, false);
        int rc = OpenDao(filePath, err);
        if (rc < 0) return -1;
        if (rc == 1) return 1;
        m_ConnTxt = m_pDao->m_Desc;
        // Only file descriptions carry the database name after the "File:" prefix; ODBC
        // descriptions leave m_DbName unchanged.
        if (strncasecmp(m_ConnTxt, "File:", 5) == 0) {
            CTxt file = static_cast<const char*>(m_ConnTxt) + 5;
            file.GetFileTxt(2, m_DbName);
        }
        char user[256] = "";
        GetLoginName(user, sizeof user);
        m_UserName = user;
        if (m_Opt & OptLoadStructCache) {
            if (ReadStructCache(err) < 0) return -3;
        } else if (LoadDaoStructure(err) < 0) {
            return -2;
        }
    } else {
        if (!connStr || !*connStr) {
            err = "Missing database connection string!";
            return -2;
        }
        if (!m_pAdo) m_pAdo = std::make_unique<CDbConnection>(this, true);
        int rc = OpenAdo(connStr, err);
        if (rc < 0) return -1;
        if (rc == 1) return 1;
        m_ConnTxt = connStr;
        std::string name = ValueAfter(connStr, "DATABASE=");
        std::string dsn = ValueAfter(connStr, "DSN=");
        // A DSN value wins over DATABASE, so "DSN=Sales;DATABASE=Main" gives m_DbName "Sales".
        if (!dsn.empty()) name = dsn;
        m_DbName = name.c_str();
        if (m_Opt & OptLoadStructCache) {
            if (ReadStructCache(err) < 0) return -3;
        } else {
            // Error boxes are held back while the schema loads, and the saved bit is restored
            // afterwards. Schema failures therefore reach only err and the log.
            unsigned box = m_Opt & OptErrBox;
            m_Opt &= ~static_cast<unsigned>(OptErrBox);
            rc = LoadSchema(err);
            m_Opt |= box;
            if (rc < 0) return -2;
        }
    }

    if (m_pOwner) {
        int answer = m_pOwner->OnStructureLoaded(this, kStructureLoaded, err);
        if (answer < 0) return -4;
        // A positive answer asks for the structure to be read again from the catalogue. When the
        // cache is in use, nothing is reloaded.
        if (answer > 0 && !(m_Opt & OptLoadStructCache)) {
            if ((dao ? LoadDaoStructure(err) : LoadSchema(err)) < 0) return -2;
        }
    }

    // On success err is overwritten with this summary.
    DbFormat(err, "OpenConnection: Loaded %d Tables from %s(%s)", GetTableCount(),
             filePath ? filePath : "", connStr ? connStr : "");
    DbTrace("DbMgr", kDbLogLevel, "%s", DbStr(err));
    if (m_Opt & OptMakeStructCache) {
        if (WriteStructCache(err) < 0) return -1;
    }
    return GetTableCount();
}

int CDbMgr::OpenDao(const char* path, CTxt& err) {
    // An "ODBC;" prefix selects ODBC. The description keeps the whole path, so "ODBC;DSN=x"
    // becomes "ODBC:ODBC;DSN=x". File paths are normalised by MakeFn before they are compared.
    bool odbc = strncasecmp(path, "ODBC;", 5) == 0;
    CTxt desc;
    if (odbc) {
        desc.Format("ODBC:%s", path);
    } else {
        CTxt fn = path;
        fn.MakeFn();
        desc.Format("File:%s", DbStr(fn));
    }
    // Returns 1 without reopening when the open connection has the same description, compared
    // case-insensitively. Any other open connection is dropped first.
    if (m_pDao->IsOpen()) {
        if (strcasecmp(desc, m_pDao->m_Desc) == 0) return 1;
        m_pDao->m_pConn.reset();
    }
    SetProvider(ProviderKind::None);

    CSqlError e;
    CTxt msg;
    if (!odbc) {
        // With OptCreateMdb a missing file is created before it is opened. OptNoCommitSync lowers
        // the SQLite sync mode from Full to Normal.
        if ((m_Opt & OptCreateMdb) && access(path, F_OK) != 0) {
            if (CDbUtil::CreateMDB(this, path, 0, err) < 0) return -3;
        }
        const ESqliteSync sync =
            (m_Opt & OptNoCommitSync) ? ESqliteSync::Normal : ESqliteSync::Full;
        std::unique_ptr<CSqlConnection> conn = OpenSQLiteConnection(path, false, e, sync);
        if (!conn) {
            CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
            DbFormat(err, "Could not open database Loc=%s (%s)", path, DbStr(msg));
            DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
            if (m_Opt & OptErrBox) DbErrorBox(err);
            return -3;
        }
        m_pDao->m_pConn = std::move(conn);
        m_pDao->m_Desc = desc;
        SetProvider(ProviderKind::File);
        return 0;
    }

    // path + 5 skips the "ODBC;" prefix.
    std::unique_ptr<CSqlConnection> conn = OpenOdbcConnection(path + 5, kLoginTimeout, e);
    if (!conn) {
        CDbUtil::ReportDaoError(CDbDaoError::FromSql(e), 0x2, msg);
        DbFormat(err, "Could not open database (%s) ODBC=%s", DbStr(msg), path);
        DbTrace("DbMgrErr", kDbErrLevel, "%s", DbStr(err));
        if (m_Opt & OptErrBox) DbErrorBox(err);
        return -3;
    }
    m_pDao->m_pConn = std::move(conn);
    m_pDao->m_Desc = desc;
    // Later matches override earlier ones. desc always contains "ODBC" here, so the provider is at
    // least ODBC.
    if (ContainsNoCase(desc, "ODBC")) SetProvider(ProviderKind::ODBC);
    if (ContainsNoCase(desc, "{SQL Server}")) SetProvider(ProviderKind::SQLServer);
    if (ContainsNoCase(desc, "postgre")) SetProvider(ProviderKind::PostgreSQL);
    return 0;
}

// Later checks override earlier ones. Oracle is applied only when all is true. RefreshConnection
// passes false and does not reset the provider first, so for an Oracle string it keeps the
// provider it had.
void CDbMgr::DetectAdoProvider(const char* connStr, bool all) {
    if (ContainsNoCase(connStr, "{SQL Server}")) SetProvider(ProviderKind::SQLServer);
    if (ContainsNoCase(connStr, "postgre")) SetProvider(ProviderKind::PostgreSQL);
    if (all && ContainsNoCase(connStr, "ORACLE")) SetProvider(ProviderKind::Oracle);
}

int CDbMgr::OpenAdo(const char* connStr, CTxt& err) {
    // Only a connection that is really open counts as the same one: after a failed open the
    // next call must try again.
    if (m_pAdo->IsOpen() && strcasecmp(connStr, m_pAdo->m_ConnStr.c_str()) == 0) return 1;
    // The string is stored before the attempt, so RefreshConnection retries with it even after a
    // failed open.
    m_pAdo->m_ConnStr = connStr;
    SetProvider(ProviderKind::None);
    m_pAdo->m_pConn.reset();
    CSqlError e;
    std::unique_ptr<CSqlConnection> conn = OpenOdbcConnection(connStr, kLoginTimeout, e);
    if (!conn) {
        ReportAdoError("OpenConnection", e, err);
        return -1;
    }
    m_pAdo->m_pConn = std::move(conn);
    DetectAdoProvider(connStr, true);
    return 0;
}

// Returns 0 when there is no ADO connection. Otherwise the connection is closed and reopened with
// the stored string, returning -1 on failure.
int CDbMgr::RefreshConnection(CTxt& err) {
    if (!m_pAdo) return 0;
    m_pAdo->m_pConn.reset();
    CSqlError e;
    std::unique_ptr<CSqlConnection> conn = OpenOdbcConnection(m_pAdo->m_ConnStr, kLoginTimeout, e);
    if (!conn) {
        ReportAdoError("RefreshConnection", e, err);
        return -1;
    }
    m_pAdo->m_pConn = std::move(conn);
    DetectAdoProvider(m_pAdo->m_ConnStr.c_str(), false);
    return 0;
}
