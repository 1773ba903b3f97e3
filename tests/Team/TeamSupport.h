#pragma once
// Helpers of the team tests: the setup script, running KRNMgr --team-report as a process, the
// totals a team report must show computed from history files, and query plans.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"
#include "Core/Text/TxtArray.h"
#include "Database/DbMgr.h"
#include "Database/DbQuery.h"
#include "Tracker/TaskEvent.h"
#include "Tracker/TeamReport.h"
#include "tests/support/TestSupport.h"

inline const char* const kTeamScript = CHRONOTALLY_TEST_DATA "/../../scripts/team-setup.sql";

// The eleven columns, the rate as a double (the manager reads numeric texts with more than
// two decimals wrongly), in the order the rows were added.
inline const char* const kRowsQuery =
    "SELECT EvtUser, EvtCategory, EvtItemName, EvtStart, EvtEnd, EvtDuration_Min, "
    "EvtDuration_Sec, EvtLevel, EvtType, CAST(EvtRate AS double precision), EvtItemPath FROM "
    "Events ORDER BY ctid";

// The number of day totals that differ from the counted rows of their day (events, seconds,
// rate x seconds); 0 when they agree.
inline const char kDayTotalsMismatches[] =
    "SELECT (SELECT count(*) FROM (SELECT EvtUser, CAST(EvtStart AS date) d, EvtCategory, "
    "EvtItemPath, count(*) n, COALESCE(sum(EvtDuration_Sec), 0) s, COALESCE(sum(EvtRate * "
    "EvtDuration_Sec), 0) c FROM Events WHERE EvtLevel > 0 AND upper(EvtCategory) <> 'STOP' "
    "GROUP BY 1, 2, 3, 4) r FULL JOIN Events_Day_Totals t ON t.EvtDay = r.d AND t.EvtUser IS NOT "
    "DISTINCT FROM r.EvtUser AND t.EvtCategory IS NOT DISTINCT FROM r.EvtCategory AND "
    "t.EvtItemPath IS NOT DISTINCT FROM r.EvtItemPath WHERE t.Events IS DISTINCT FROM r.n OR "
    "t.Seconds IS DISTINCT FROM r.s OR t.Charge IS DISTINCT FROM r.c)";

// Runs KRNMgr with args in home; its standard output in out (its errors appended when it
// fails). The exit code.
inline int RunKRNMgr(const std::string& home, const std::vector<std::string>& args,
                     std::string& out) {
    std::string cmd =
        "cd '" + home + "' && env -u DISPLAY CHRONOTALLY_HOME='" + home + "' '" + KRNMGR_EXE + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>'" + home + "/stderr.txt'";
    out.clear();
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = pclose(pipe);
    const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (rc != 0) out += ReadFileText(home + "/stderr.txt");
    return rc;
}

// The raw event lines of a history (header skipped).
inline std::vector<std::string> HistoryLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(path));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// What a team report grouped `by` must show for these histories: task events only (no Login,
// Logout or Stop), charge = rate x seconds / 3600.
inline std::map<std::string, CTeamReportRow> TotalsFromHistories(
    const std::vector<std::vector<std::string>>& histories, const std::string& by) {
    std::map<std::string, CTeamReportRow> totals;
    for (const auto& history : histories)
        for (std::string line : history) {
            char* f[11];
            if (SplitEventLine(line.data(), f, 11) < 11 || atoi(f[7]) <= 0) continue;
            if (CompareNoCase(f[1], "STOP", 1) == 0) continue;
            std::string key = by == "user" ? f[0] : by == "category" ? f[1] : f[10];
            if (by == "day") {
                CHLXDateTime start;
                start.SetDT(f[3]);
                char day[16];
                snprintf(day, sizeof day, "%04d-%02d-%02d", start.GetYear(), start.Month,
                         start.Day);
                key = day;
            }
            CTeamReportRow& row = totals[key];
            row.key = key;
            ++row.events;
            row.seconds += atoi(f[6]);
            row.charge += atof(f[9]) * atoi(f[6]) / 3600.0;
        }
    return totals;
}

// The CSV of a team report holds exactly the expected rows and their total.
inline void ExpectCsvEquals(const std::string& csv,
                            const std::map<std::string, CTeamReportRow>& expected,
                            const std::string& by) {
    std::istringstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, by + ",events,seconds,duration,charge");
    CTeamReportRow total;
    size_t rows = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
        ASSERT_EQ(f.size(), 5u) << line;
        const CTeamReportRow* want = &total;
        if (f[0] != "TOTAL") {
            auto it = expected.find(f[0]);
            ASSERT_NE(it, expected.end()) << "unexpected row " << line << "\n" << csv;
            want = &it->second;
            total.events += want->events;
            total.seconds += want->seconds;
            total.charge += want->charge;
            ++rows;
        }
        EXPECT_EQ(atoll(f[1].c_str()), want->events) << line;
        EXPECT_EQ(atoll(f[2].c_str()), want->seconds) << line;
        EXPECT_NEAR(atof(f[4].c_str()), want->charge, 0.006) << line;
    }
    EXPECT_EQ(rows, expected.size()) << csv;
}

// The plan of sql as the server makes it for user (the parameters filled in: the user's name,
// then a date-time).
inline std::string Explain(CDbMgr& db, std::string sql, const std::string& user) {
    const size_t first = sql.find('?');
    if (first != std::string::npos) sql.replace(first, 1, "'" + user + "'");
    const size_t second = sql.find('?');
    if (second != std::string::npos) sql.replace(second, 1, "timestamp '2008-02-01 00:00:00'");
    CDbQuery q(db);
    CTxt err;
    if (q.Prepare("EXPLAIN " + sql, err) < 0 || q.Execute(err) < 0)
        return std::string("error: ") + static_cast<const char*>(err);
    std::string plan;
    while (q.Fetch(err) == 1) plan += q.Text(0) + "\n";
    return plan;
}
