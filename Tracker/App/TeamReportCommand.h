#pragma once
// KRNMgr --team-report RANGE [--format text|csv|json] [--by user|category|item|day]
//        [document.krn]
// prints the team summary of RANGE on standard output without opening a window: computed by
// the ODBC source's server when EventsSS is on, else over the document's local table.

// Whether the command line asks for the team summary.
bool IsTeamReportCommand(int argc, char** argv);
// Runs it: 0 printed, 1 the database or the query failed, 2 a bad command line.
int RunTeamReportCommand(int argc, char** argv);
