#pragma once
// The team summary: working time per user, category, item or day over a range, computed by
// the database with grouped queries over the "Events" table (never by reading every row).
// On a team's PostgreSQL server it covers every user the connection may read; on the local
// SQLite table the one user of that file. Counted are the events of task items: Login and
// Logout rows and the time away ("Stop") are left out. Charge = rate x seconds / 3600 of each
// row, summed.

#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"

class CDbMgr;

enum class ETeamGroup { User, Category, Item, Day };

struct CTeamReportRow {
    std::string key;  // the user, category, item path or day ("YYYY-MM-DD")
    long long events = 0;
    long long seconds = 0;
    double charge = 0;
};

struct CTeamReport {
    CHLXDateTime from, to;  // events whose start lies in [from, to]
    ETeamGroup by = ETeamGroup::User;
    std::vector<CTeamReportRow> rows;  // in key order
    CTeamReportRow total;              // key: the number of rows
};

// "user", "category", "item", "day" (any case). 0, or -1 for another text.
int ParseTeamGroup(const char* text, ETeamGroup& out);
const char* TeamGroupName(ETeamGroup by);

// The statement RunTeamReport runs on db for report's range and grouping, and its date-time
// parameters in order (for the query plans too). On PostgreSQL with the server's day totals
// (TeamTotalsSchema.h) whole days are read from those and only the rest from the rows; else
// one grouped query over the rows. Empty sql without an event table.
struct CTeamReportStatement {
    std::string sql;
    std::vector<CHLXDateTime> params;
};
CTeamReportStatement TeamReportStatement(CDbMgr& db, const CTeamReport& report);
// Fills report.rows and report.total from db's "Events" table. 0, or -1 with the message in
// err.
int RunTeamReport(CDbMgr& db, CTeamReport& report, CTxt& err);

// Hours without a day limit: "37:05:09".
std::string TeamHoursText(long long seconds);
// The report as fixed-width text lines (a heading, a rule, the rows, a rule, the total).
std::vector<std::string> TeamReportLines(const CTeamReport& report);
// The whole report for the command line: "text" (a title line and TeamReportLines), "csv" or
// "json". Empty for an unknown format.
std::string FormatTeamReport(const CTeamReport& report, const std::string& format);

// The database a team summary of the command line reads, as the tracker would write it: the
// ODBC source of DBConn when EventsSS is on, else the local table beside document
// ("<document>.sqlite"; it is not created). 0, or -1 with the message in err.
int OpenTeamReportDatabase(CDbMgr& db, const std::string& document, CTxt& err);
