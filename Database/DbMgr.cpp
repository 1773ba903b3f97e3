// CDbMgr: settings, structure access and closing.

#include "Database/DbMgr.h"

#include <strings.h>

#include "Core/Runtime/Ini.h"
#include "Database/DbConnection.h"
#include "Database/DbRecordSet.h"

CDbMgr::CDbMgr() {
    CTxt value;
    IniReadTxt("Database", "BrennSw1", "", value);
    // BrennSw1 is 0 only when the setting is YES, in any case; any other value, or no setting,
    // gives 1.
    m_BrennSw1 = strcasecmp(value, "YES") == 0 ? 0 : 1;
    IniReadTxt("Database", "SA_Pwd", "", m_SAPwd);
    m_MaxWaitReport = IniReadInt("Database", "MaxWaitReport", 30);
    m_Timeout = IniReadInt("Database", "Timeout", 600);
    // SQLWait and DbErrBox are on unless the setting turns them off; ShowSetField and
    // CacheExeThread are off unless turned on.
    if (IniReadYesNo("Database", "SQLWait", 1)) m_Opt |= OptSQLWait;
    if (IniReadYesNo("Database", "DbErrBox", 1)) m_Opt |= OptErrBox;
    IniReadTxt("Database", "BrennSw2", "", value);
    if (strcasecmp(value, "YES") == 0) m_Opt |= OptBrennSw2;
    IniReadTxt("Database", "RollBack", "", value);
    // RollBack is set first and cleared only when the setting is NO, in any case; an empty or
    // other value keeps it on.
    m_Opt |= OptRollBack;
    if (strcasecmp(value, "NO") == 0) m_Opt &= ~static_cast<unsigned>(OptRollBack);
    if (IniReadYesNo("Database", "ShowSetField", 0)) m_Opt |= OptShowSetField;
    if (IniReadYesNo("Database", "CacheExeThread", 0)) m_Opt |= OptCacheExeThread;
}

CDbMgr::~CDbMgr() {
    Close();
}

void CDbMgr::DeleteStructure() {
    // The arrays hold untyped pointers, so each one is cast back to its type before delete. The
    // links point at tables and fields, so they are freed before the tables.
    for (int i = 0; i < m_Links.GetSize(); ++i) delete static_cast<CDbLink*>(m_Links[i]);
    m_Links.RemoveAll();
    for (int i = 0; i < m_Tables.GetSize(); ++i) delete static_cast<CDbTable*>(m_Tables[i]);
    m_Tables.RemoveAll();
}

void CDbMgr::Close() {
    // The structure is deleted first, then the file-database connection, then the ODBC connection.
    DeleteStructure();
    m_pDao.reset();
    m_pAdo.reset();
}

int CDbMgr::IsOpen() const {
    // An ODBC source counts only while its connection is really open (not after a failed open
    // or refresh).
    if (m_pAdo) return m_pAdo->IsOpen() ? 1 : 0;
    // Reached only when there is no ODBC connection object, so that connection alone decides when
    // both exist.
    if (m_pDao) return m_pDao->IsOpen() ? 1 : 0;
    return 0;
}

void CDbMgr::SetProvider(ProviderKind kind) {
    m_Provider = kind;
    // Only SQL Server gets the READPAST table hint; every other provider gets an empty hint.
    m_TableHint = kind == ProviderKind::SQLServer ? " with (READPAST)" : "";
}

bool CDbMgr::HasDao() const {
    return m_pDao && m_pDao->IsOpen();
}

bool CDbMgr::HasAdo() const {
    // Unlike HasDao, this reports an attached ODBC connection object whether or not it is open.
    return m_pAdo != nullptr;
}

std::shared_ptr<CSqlConnection> CDbMgr::GetDaoConnection() const {
    return m_pDao ? m_pDao->m_pConn : nullptr;
}

std::shared_ptr<CSqlConnection> CDbMgr::GetAdoConnection() const {
    return m_pAdo ? m_pAdo->m_pConn : nullptr;
}

const char* CDbMgr::GetDaoDescription() const {
    return m_pDao ? static_cast<const char*>(m_pDao->m_Desc) : "";
}

CDbTable* CDbMgr::GetTable(int index) const {
    if (index < 0 || index >= m_Tables.GetSize()) return nullptr;
    return static_cast<CDbTable*>(m_Tables[index]);
}

CDbTable* CDbMgr::FindTable(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < m_Tables.GetSize(); ++i) {
        CDbTable* t = static_cast<CDbTable*>(m_Tables[i]);
        // Names are compared without regard to case, so "Orders" finds "ORDERS"; a null name finds
        // nothing.
        if (strcasecmp(t->Name, name) == 0) return t;
    }
    return nullptr;
}

CDbTable* CDbMgr::GetOrAddTable(const char* name) {
    CDbTable* t = FindTable(name);
    if (t) return t;
    t = new CDbTable(name);
    // If the array cannot take the new table, the table is deleted again and null is returned, so
    // it does not leak.
    if (m_Tables.Add(t) < 0) {
        delete t;
        return nullptr;
    }
    return t;
}

CDbLink* CDbMgr::GetLink(int index) const {
    if (index < 0 || index >= m_Links.GetSize()) return nullptr;
    return static_cast<CDbLink*>(m_Links[index]);
}

CDbTable* CDbMgr::FindTableByFieldName(const char* name) const {
    for (int i = 0; i < m_Tables.GetSize(); ++i) {
        CDbTable* t = static_cast<CDbTable*>(m_Tables[i]);
        // Tables are searched in order, so a column name shared by two tables resolves to the
        // earlier table.
        if (t->FindField(name)) return t;
    }
    return nullptr;
}

CDbTable* CDbMgr::FindTableOfRecordSet(CDbRecordSet& rs) const {
    CTxt name;
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        // Fields whose names cannot be read are skipped rather than treated as a failure.
        if (rs.GetFieldName(i, name) < 0) continue;
        if (CDbTable* t = FindTableByFieldName(name)) return t;
    }
    return nullptr;
}
