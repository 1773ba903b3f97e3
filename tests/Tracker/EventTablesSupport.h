#pragma once
// Reading the tracker's event outputs back for comparison: the history file and an "Events"
// table, each event as its eleven fields in one text form.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"
#include "Core/Text/TxtArray.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Tracker/TaskEvent.h"
#include "tests/support/PgServer.h"

using EventRow = std::vector<std::string>;

// One field in the form both outputs compare in: date-times in text form 9, the two integer
// columns as "%d", the rate as "%.2f"; an empty field stays empty.
inline std::string NormalField(int column, const char* text) {
    if (!text || !*text) return std::string();
    CTxt out;
    if (column == 3 || column == 4) {
        CHLXDateTime dt;
        if (dt.SetDT(text) != 0 || !dt.IsValid()) return std::string("bad date: ") + text;
        dt.GetTxt(out, 9);
    } else if (column == 6 || column == 7) {
        out.Format("%d", atoi(text));
    } else if (column == 9) {
        out.Format("%.2f", atof(text));
    } else {
        out = text;
    }
    return static_cast<const char*>(out);
}

// The events of a history file (its header skipped).
inline std::vector<EventRow> HistoryRows(const std::string& path) {
    std::vector<EventRow> rows;
    CTxtArray lines;
    CTxt err;
    if (lines.LoadFromFile(path.c_str(), err) < 0) return rows;
    for (int i = 1; i < lines.GetSize(); ++i) {
        CTxt line = lines.GetAtTxt(i);
        if (line.IsEmpty()) continue;
        char* fields[11];
        const int n = SplitEventLine(line.GetData(), fields, 11);
        EventRow row;
        for (int c = 0; c < n; ++c) row.push_back(NormalField(c, fields[c]));
        rows.push_back(row);
    }
    return rows;
}

// Opens a database the way the tracker does: an SQLite file path, or an ODBC connection string.
inline bool OpenDb(CDbMgr& db, const std::string& source, bool odbc) {
    CTxt err;
    const int rc = odbc ? db.OpenConnection(0, err, nullptr, source.c_str())
                        : db.OpenConnection(0, err, source.c_str(), nullptr);
    EXPECT_GE(rc, 0) << static_cast<const char*>(err);
    return rc >= 0;
}

// The rows of the table "Events" in the order they were added (or those of a query giving the
// eleven columns).
inline std::vector<EventRow> TableRows(CDbMgr& db, const char* query = nullptr) {
    std::vector<EventRow> rows;
    CDbRecordSet rs;
    CTxt err;
    const int n = query ? db.OpenQuery(rs, nullptr, err, query, "", DBRS_COUNT)
                        : db.OpenQuery(rs, "Events", err, "", "", DBRS_COUNT);
    EXPECT_GE(n, 0) << static_cast<const char*>(err);
    for (int r = 0; r < n; ++r) {
        if (r > 0) {
            EXPECT_EQ(rs.MoveNext(err), 0) << static_cast<const char*>(err);
        }
        EventRow row;
        for (int c = 0; c < rs.GetFieldCount(); ++c) {
            CTxt value;
            EXPECT_GE(rs.GetFieldValueByIdx(c, value, DB_DATE_TIME_FORMAT), 0);
            row.push_back(NormalField(c, value));
        }
        rows.push_back(row);
    }
    return rows;
}

// The first column of the first row of a query, as text.
inline std::string QueryValue(CDbMgr& db, const char* sql) {
    CDbRecordSet rs;
    CTxt err, value;
    if (db.OpenQuery(rs, nullptr, err, sql, "", 0) < 0) return "error: " + std::string(err);
    rs.GetFieldValueByIdx(0, value, DB_DATE_TIME_FORMAT);
    return static_cast<const char*>(value);
}

// The PostgreSQL server of the test run, or one of this test's own outside ctest.
class PgSource {
  public:
    PgSource() {
        if (CPgTestDatabase::UnderFixture()) {
            m_db = std::make_unique<CPgTestDatabase>();
            m_ok = m_db->Ok();
            m_error = m_db->Error();
            m_conn = m_db->ConnectionString();
        } else {
            m_server = std::make_unique<CPgServer>();
            m_ok = m_server->Ok();
            m_error = m_server->Error();
            m_conn = m_server->ConnectionString();
        }
    }
    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    const std::string& Conn() const { return m_conn; }

  private:
    std::unique_ptr<CPgTestDatabase> m_db;
    std::unique_ptr<CPgServer> m_server;
    std::string m_conn, m_error;
    bool m_ok = false;
};
