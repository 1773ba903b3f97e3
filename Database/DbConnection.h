#pragma once
// CDbConnection: one platform connection of a database manager. A manager holds at most one
// of each role: the file database (SQLite file, or an ODBC source opened with "ODBC;") and the
// ODBC source opened with a connection string.

#include <memory>
#include <string>

#include "Core/Text/Txt.h"
#include "Platform/Sql/SqlConnection.h"

class CDbMgr;

class CDbConnection {
  public:
    CDbConnection(CDbMgr* mgr, bool ado) : m_pMgr(mgr), m_bAdo(ado) {}

    bool IsAdo() const { return m_bAdo; }
    bool IsOpen() const { return m_pConn != nullptr; }

    // Shared with the cursors opened on it, so a cursor keeps a replaced connection alive
    // until it is closed.
    std::shared_ptr<CSqlConnection> m_pConn;
    CTxt m_Desc;            // file database: "File:%s" or "ODBC:%s"
    std::string m_ConnStr;  // ODBC source: the connection string it was opened with
    CDbMgr* m_pMgr;

  private:
    bool m_bAdo;
};
