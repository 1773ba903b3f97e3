// The team summary on a team's server: a PostgreSQL server of its own with a generated table
// of 100 users over 5 years (about 10,000,000 events, loaded with COPY, then set up by
// scripts/team-setup.sql with this program's login in the reporting role; the script fills the
// day totals from the loaded rows with one INSERT ... SELECT). It times the team report of one
// month and of one year (RunTeamReport: whole days from the day totals) against fetching the
// same rows to the client and summing them there, and prints the query plans first.
//
// Not part of make bench's goal table (BENCH_ALL=1 runs it). BENCH_TEAM_EVENTS_PER_DAY (55)
// sets the events of one user a day; the table is built in about two to four minutes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Database/DbMgr.h"
#include "Database/DbQuery.h"
#include "Tracker/TeamReport.h"
#include "tests/support/PgServer.h"

namespace {

constexpr int kUsers = 100;
constexpr int kYears = 5;
constexpr int kFirstYear = 2021;

const char* const kItems[][3] = {
    {"Work", "Project1", "Work/Project1/"},
    {"Work", "Project2", "Work/Project2/"},
    {"Work", "Review", "Work/Review/"},
    {"Work", "Build", "Work/Build/"},
    {"Admin", "Email", "Admin/Email/"},
    {"Admin", "Meetings", "Admin/Meetings/"},
    {"Consulting", "ClientA", "Consulting/ClientA/"},
    {"Consulting", "ClientB", "Consulting/ClientB/"},
    {"Support", "Tickets", "Support/Tickets/"},
    {"STOP", "", "STOP/"},
};
const char* const kRates[] = {"", "", "", "", "12.50", "", "60.00", "45.00", "30.00", ""};

struct CTeamServer {
    std::unique_ptr<CPgServer> server;
    CDbMgr db;
    long long rows = 0;
    std::string error;
};

bool Fail(CTeamServer& t, const std::string& what) {
    t.error = what;
    fprintf(stderr, "bench_team: %s\n", what.c_str());
    return false;
}

// Writes the events in time order (every user's day, day after day), as a team's trackers
// append them.
long long WriteCsv(const std::string& path, int perDay) {
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return -1;
    std::mt19937 rng(4711);
    CHLXDateTime day;
    day.SetDT(static_cast<unsigned>(kFirstYear * 10000 + 101), 0u);
    long long rows = 0;
    const int days = kYears * 365 + 1;
    for (int d = 0; d < days; ++d, day.ShiftDate(1)) {
        for (int u = 0; u < kUsers; ++u) {
            CHLXDateTime t = day;
            t.SetTime(8, 0, 0);
            t.ShiftTime(static_cast<int>(rng() % 1800));
            for (int e = 0; e < perDay; ++e) {
                const int item = static_cast<int>(rng() % 10);
                const int seconds = 60 + static_cast<int>(rng() % 900);
                CHLXDateTime end = t;
                end.ShiftTime(seconds);
                fprintf(f,
                        "u%03d,%s,%s,%04d-%02d-%02d %02d:%02d:%02d,%04d-%02d-%02d %02d:%02d:%02d,,"
                        "%d,%d,%s,%s,%s\n",
                        u, kItems[item][0], kItems[item][1], t.GetYear(), t.Month, t.Day, t.Hour,
                        t.Minute, t.Second, end.GetYear(), end.Month, end.Day, end.Hour, end.Minute,
                        end.Second, seconds, item == 9 ? 1 : 2, item == 9 ? "CATEGORY" : "BRANCH",
                        kRates[item], kItems[item][2]);
                t = end;
                ++rows;
            }
        }
    }
    return fclose(f) == 0 ? rows : -1;
}

bool Build(CTeamServer& t) {
    const int perDay =
        getenv("BENCH_TEAM_EVENTS_PER_DAY") ? atoi(getenv("BENCH_TEAM_EVENTS_PER_DAY")) : 55;
    t.server = std::make_unique<CPgServer>(20);
    if (!t.server->Ok()) return Fail(t, t.server->Error());
    const std::string db = "chronotally_test", csv = t.server->Folder() + "/events.csv";
    fprintf(stderr, "bench_team: writing %d users x %d years x %d events a day...\n", kUsers,
            kYears, perDay);
    t.rows = WriteCsv(csv, perDay);
    if (t.rows < 0) return Fail(t, "cannot write " + csv);
    std::string err;
    fprintf(stderr, "bench_team: COPY of %lld rows, then the team script (indexes, security)\n",
            t.rows);
    if (!t.server->Psql(db,
                        {"-c",
                         "CREATE TABLE Events (EvtUser varchar(40), EvtCategory varchar(255), "
                         "EvtItemName varchar(255), EvtStart timestamp, EvtEnd timestamp, "
                         "EvtDuration_Min varchar(10), EvtDuration_Sec integer, EvtLevel integer, "
                         "EvtType varchar(24), EvtRate numeric(19,4), EvtItemPath varchar(255))",
                         "-c", "COPY Events FROM '" + csv + "' (FORMAT csv)"},
                        &err))
        return Fail(t, "load: " + err);
    remove(csv.c_str());
    if (!t.server->Psql(
            db,
            {"-v", "reporters=chronotally", "-f", CHRONOTALLY_SOURCE_DIR "/scripts/team-setup.sql",
             "-c", "VACUUM ANALYZE Events", "-c", "VACUUM ANALYZE Events_Day_Totals"},
            &err))
        return Fail(t, "team script: " + err);
    CTxt text;
    if (t.db.OpenConnection(0, text, nullptr, t.server->ConnectionString().c_str()) < 0)
        return Fail(t, static_cast<const char*>(text));
    return true;
}

CTeamServer& Team() {
    static CTeamServer team;
    static bool built = Build(team);
    (void)built;
    return team;
}

// From 1 June of year 4 for months; with edges from noon to noon, so that the first and the
// last day are partial.
void Range(const benchmark::State& state, CHLXDateTime& from, CHLXDateTime& to) {
    from.SetDT(static_cast<unsigned>((kFirstYear + 3) * 10000 + 601),
               state.range(1) ? 120000u : 0u);
    to = from;
    to.ShiftMonth(static_cast<int>(state.range(0)));
    to.ShiftTime(-1);
}

std::string Plan(CDbMgr& db, const CTeamReport& report) {
    const CTeamReportStatement st = TeamReportStatement(db, report);
    CDbQuery q(db);
    CTxt err;
    if (q.Prepare("EXPLAIN (ANALYZE, BUFFERS) " + st.sql, err) < 0)
        return std::string("error: ") + static_cast<const char*>(err);
    for (size_t i = 0; i < st.params.size(); ++i)
        q.BindDateTime(static_cast<int>(i) + 1, st.params[i]);
    if (q.Execute(err) < 0) return std::string("error: ") + static_cast<const char*>(err);
    std::string plan;
    while (q.Fetch(err) == 1) plan += "    " + q.Text(0) + "\n";
    return plan;
}

// The report computed on the client: every row of the range fetched and summed per user.
CTeamReport ClientSum(CDbMgr& db, const CHLXDateTime& from, const CHLXDateTime& to) {
    CTeamReport out;
    CDbQuery q(db);
    CTxt err;
    if (q.Prepare("SELECT EvtUser, EvtDuration_Sec, EvtRate, EvtLevel, EvtCategory FROM Events "
                  "WHERE EvtStart >= ? AND EvtStart <= ?",
                  err) < 0 ||
        q.BindDateTime(1, from) < 0 || q.BindDateTime(2, to) < 0 || q.Execute(err) < 0) {
        fprintf(stderr, "bench_team: %s\n", static_cast<const char*>(err));
        return out;
    }
    std::map<std::string, CTeamReportRow> sums;
    while (q.Fetch(err) == 1) {
        if (q.Int(3) <= 0 || CompareNoCase(q.Text(4).c_str(), "STOP", 1) == 0) continue;
        CTeamReportRow& r = sums[q.Text(0)];
        const long long seconds = q.Int(1);
        ++r.events;
        r.seconds += seconds;
        r.charge += q.Double(2) * static_cast<double>(seconds) / 3600.0;
    }
    for (auto& [user, row] : sums) {
        row.key = user;
        out.total.events += row.events;
        out.total.seconds += row.seconds;
        out.total.charge += row.charge;
        out.rows.push_back(row);
    }
    return out;
}

void BM_TeamReport(benchmark::State& state) {
    CTeamServer& t = Team();
    if (!t.error.empty()) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    CTeamReport report;
    Range(state, report.from, report.to);
    static std::set<std::pair<long long, long long>> planned;
    if (planned.insert({state.range(0), state.range(1)}).second) {
        printf("Plan of the team report for %lld month(s)%s of %lld rows:\n%s",
               static_cast<long long>(state.range(0)), state.range(1) ? " from noon" : "", t.rows,
               Plan(t.db, report).c_str());
    }
    CTxt err;
    for (auto _ : state) {
        if (RunTeamReport(t.db, report, err) < 0) {
            state.SkipWithError(static_cast<const char*>(err));
            return;
        }
    }
    // The same figures as the client's sum, once.
    const CTeamReport client = ClientSum(t.db, report.from, report.to);
    // (The client adds charges in doubles, the server exactly.)
    if (client.total.events != report.total.events ||
        client.total.seconds != report.total.seconds ||
        std::fabs(client.total.charge - report.total.charge) > 1e-9 * report.total.charge)
        state.SkipWithError("the client's sum differs from the server's");
    state.counters["events"] = static_cast<double>(report.total.events);
    state.counters["users"] = static_cast<double>(report.rows.size());
}

void BM_ClientSum(benchmark::State& state) {
    CTeamServer& t = Team();
    if (!t.error.empty()) {
        state.SkipWithError(t.error.c_str());
        return;
    }
    CHLXDateTime from, to;
    Range(state, from, to);
    long long events = 0;
    for (auto _ : state) events = ClientSum(t.db, from, to).total.events;
    state.counters["events"] = static_cast<double>(events);
}

}  // namespace

// {months, from noon}: a month and a year of whole days, a month with partial days at its edges.
BENCHMARK(BM_TeamReport)
    ->Args({1, 0})
    ->Args({12, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_ClientSum)
    ->Args({1, 0})
    ->Args({12, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
