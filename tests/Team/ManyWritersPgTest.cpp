// Many trackers writing to one PostgreSQL server at once, through the ODBC output worker each
// tracker runs (one connection each), while the server is restarted once in the middle: in
// the end every event is in the table exactly once. Reports p50 and p99 of one insert.
//
// make test runs a small team (20 writers, 50 events each). The full run is the same test
// with CHRONOTALLY_LOAD_WRITERS=100 CHRONOTALLY_LOAD_EVENTS=1000, best on a release build:
//   build-release/bin/KRNMgrApp_ManyWritersPgTest

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbQuery.h"
#include "Tracker/OdbcOutputWorker.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/TaskDocument.h"
#include "tests/Team/TeamSupport.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = getenv(name);
    return v && atoi(v) > 0 ? atoi(v) : fallback;
}

// One event line of writer w: the n-th interval of its day, a minute long.
std::string EventLine(int w, int n) {
    CHLXDateTime start;
    start.SetDT(20080303u, 80000u);
    start.ShiftTime(n * 60);
    CHLXDateTime end = start;
    end.ShiftTime(60);
    CTxt from, to;
    start.GetTxt(from, 9);
    end.GetTxt(to, 9);
    char line[256];
    snprintf(line, sizeof line, "w%03d,Work,Project1,%s,%s,1:00,60,2,BRANCH,12.50,Work/Project1/",
             w, static_cast<const char*>(from), static_cast<const char*>(to));
    return line;
}

std::string Scalar(CDbMgr& db, const std::string& sql) {
    CDbQuery q(db);
    CTxt err;
    if (q.Prepare(sql, err) < 0 || q.Execute(err) < 0 || q.Fetch(err) != 1)
        return std::string("error: ") + static_cast<const char*>(err);
    return q.Text(0);
}

class ManyWritersTest : public HomeTest {
  protected:
    ManyWritersTest() : server(EnvInt("CHRONOTALLY_LOAD_WRITERS", 20) + 30) { ResetAppDirCache(); }

    CScopedTimeZone tz{"America/New_York"};
    CScriptedUiHost ui;
    CPgServer server;
};

TEST_F(ManyWritersTest, EveryEventOnceAcrossARestart) {
    ASSERT_TRUE(server.Ok()) << server.Error();
    const int writers = EnvInt("CHRONOTALLY_LOAD_WRITERS", 20);
    const int events = EnvInt("CHRONOTALLY_LOAD_EVENTS", 50);
    const std::string conn = server.ConnectionString();

    // The first tracker creates the table, with the indexes of reports and the catch-up.
    {
        CFixedClock clock(LocalTime(2008, 3, 2, 9, 0, 0));
        WriteFileText(home.File("A.krn"), ReadFileText(CHRONOTALLY_TEST_DATA "/tracker/tasks.krn"));
        IniWriteYesNo("KRNMgr", "EventsMDB", 0);
        IniWriteYesNo("KRNMgr", "EventsSS", 1);
        IniWriteTxt("KRNMgr", "DBConn", conn.c_str());
        CTaskDocument doc;
        ASSERT_EQ(doc.OnOpenDocument(home.File("A.krn").c_str()), 1);
        ASSERT_TRUE(doc.model.Outputs().OdbcTable()->Running());
    }
    CDbMgr admin;
    CTxt err;
    ASSERT_GE(admin.OpenConnection(0, err, nullptr, conn.c_str()), 0) << err;
    EXPECT_EQ(Scalar(admin,
                     "SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes WHERE "
                     "tablename = 'events'"),
              "events_path_start,events_start,events_user_start");
    const long long before = atoll(Scalar(admin, "SELECT COUNT(*) FROM Events").c_str());

    std::vector<std::vector<double>> times(writers);
    std::vector<std::unique_ptr<COdbcOutputWorker>> workers;
    std::atomic<long long> written{0};
    for (int w = 0; w < writers; ++w) {
        COdbcOutputSettings settings;
        settings.retryMax = 2;
        settings.closeWait = 30;
        settings.onRowWritten = [&times, &written, w](double seconds) {
            times[w].push_back(seconds);
            ++written;
        };
        workers.push_back(std::make_unique<COdbcOutputWorker>(conn, settings));
    }

    // Each tracker appends its event to its history, then hands it to its worker.
    std::vector<std::thread> trackers;
    for (int w = 0; w < writers; ++w)
        trackers.emplace_back([&, w]() {
            char name[32];
            snprintf(name, sizeof name, "w%03d.csv", w);
            const std::string history = home.File(name);
            FILE* f = fopen(history.c_str(), "w");
            if (!f) return;
            fputs(
                "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,"
                "Rate,ItemPath\n",
                f);
            for (int n = 0; n < events; ++n) {
                const std::string line = EventLine(w, n);
                fprintf(f, "%s\n", line.c_str());
                fflush(f);
                workers[w]->Post(history, line);
                if (n % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            fclose(f);
        });

    // The server goes down and comes back once half the rows are in.
    const long long total = static_cast<long long>(writers) * events;
    for (int i = 0; i < 6000 && written < total / 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long long atRestart = written;
    ASSERT_TRUE(server.Stop());
    ASSERT_TRUE(server.Restart()) << ReadFileText(server.Folder() + "/server.log");

    for (std::thread& t : trackers) t.join();
    for (auto& worker : workers) EXPECT_TRUE(worker->WaitIdle(300000));
    for (auto& worker : workers) worker->Stop(30);

    CDbMgr check;
    ASSERT_GE(check.OpenConnection(0, err, nullptr, conn.c_str()), 0) << err;
    EXPECT_EQ(atoll(Scalar(check, "SELECT COUNT(*) FROM Events").c_str()) - before, total);
    EXPECT_EQ(Scalar(check,
                     "SELECT COUNT(*) FROM (SELECT EvtUser, EvtStart, EvtItemPath FROM Events "
                     "WHERE EvtUser LIKE 'w%' GROUP BY 1, 2, 3 HAVING COUNT(*) > 1) d"),
              "0");
    EXPECT_EQ(
        Scalar(check,
               "SELECT COUNT(DISTINCT EvtUser) || ' ' || MIN(n) || ' ' || MAX(n) FROM "
               "(SELECT EvtUser, COUNT(*) n FROM Events WHERE EvtUser LIKE 'w%' GROUP BY "
               "1) u"),
        std::to_string(writers) + " " + std::to_string(events) + " " + std::to_string(events));
    // The server's day totals kept up with every insert, across the restart too.
    EXPECT_EQ(Scalar(check, kDayTotalsMismatches), "0");

    std::vector<double> all;
    for (const auto& t : times) all.insert(all.end(), t.begin(), t.end());
    ASSERT_FALSE(all.empty());
    std::sort(all.begin(), all.end());
    const double p50 = all[all.size() / 2] * 1000, p99 = all[all.size() * 99 / 100] * 1000;
    printf(
        "%d writers x %d events, restart after %lld rows: %zu inserts by the workers, "
        "p50 %.2f ms, p99 %.2f ms, slowest %.2f ms\n",
        writers, events, atRestart, all.size(), p50, p99, all.back() * 1000);
    RecordProperty("insert_p50_us", static_cast<int>(p50 * 1000));
    RecordProperty("insert_p99_us", static_cast<int>(p99 * 1000));
}

}  // namespace
