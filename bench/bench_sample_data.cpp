// Cost of a three-month sample-data generation (1 January to 31 March: 91 days) with the event
// outputs switched on one after the other: memory and history file, then the local SQLite
// database, then a PostgreSQL server reached through ODBC. The differences between the runs
// give each output's cost per event.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Database/DbMgr.h"
#include "Tracker/TrackerModel.h"
// The test server, built in: benchmark programs link only the libraries.
#include "tests/support/PgServer.cpp"

namespace {

const char kTasks[] =
    "<ROOT><SystemSection><Title>Bench</Title></SystemSection><CategorySection>"
    "<Category Name=\"Work\"><Branch Name=\"Project1\"/><Branch Name=\"Project2\"/>"
    "<Branch Name=\"Email\"><SubBranch Name=\"Inbox\"/><SubBranch Name=\"Outbox\"/></Branch>"
    "</Category><Category Name=\"Consulting\" Rate=\"60\"><Branch Name=\"ClientA\"/>"
    "<Branch Name=\"ClientB\"/></Category><Category Name=\"Stop\"/></CategorySection></ROOT>";

// A throw-away home folder, the working folder of the run.
class BenchHome {
  public:
    BenchHome() {
        char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
        m_path = mkdtemp(tmpl) ? tmpl : "/tmp";
        setenv("CHRONOTALLY_HOME", m_path.c_str(), 1);
        if (chdir(m_path.c_str()) != 0) m_path = "/tmp";
        ResetAppDirCache();
        ResetLogState();
        SetProgramName("BenchSample");
    }
    ~BenchHome() {
        ResetLogState();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const char* name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

enum Outputs { kHistory = 0, kLocal = 1, kServer = 2 };

void BM_SampleDataThreeMonths(benchmark::State& state) {
    const int outputs = static_cast<int>(state.range(0));
    BenchHome home;
    std::unique_ptr<CPgServer> server;
    if (outputs >= kServer) {
        server = std::make_unique<CPgServer>();
        if (!server->Ok()) {
            state.SkipWithError(("PostgreSQL did not start: " + server->Error()).c_str());
            return;
        }
        IniWriteTxt("KRNMgr", "DBConn", server->ConnectionString().c_str());
    }
    IniWriteYesNo("KRNMgr", "EventsMDB", outputs >= kLocal);
    IniWriteYesNo("KRNMgr", "EventsSS", outputs >= kServer);
    FILE* f = fopen(home.File("Bench.krn").c_str(), "w");
    fputs(kTasks, f);
    fclose(f);

    struct tm end = {};
    end.tm_year = 2008 - 1900;
    end.tm_mon = 2;
    end.tm_mday = 31;
    end.tm_hour = 20;
    end.tm_isdst = -1;
    CClock::SetFixed(mktime(&end));

    int events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<CTrackerModel>();
        model->userId = "bench";
        CTxt error;
        if (model->Load(home.File("Bench.krn").c_str(), error) < 0) {
            state.SkipWithError(static_cast<const char*>(error));
            break;
        }
        const int before = model->events.GetSize();
        state.ResumeTiming();
        CTxt message;
        if (model->CreateSampleData(message) < 0) {
            state.SkipWithError(static_cast<const char*>(message));
            break;
        }
        state.PauseTiming();
        events += model->events.GetSize() - before;
        model.reset();
        // The next run starts from empty outputs, as the first one did.
        if (server) {
            CTxt dropError;
            CDbMgr db;
            if (db.OpenConnection(0, dropError, nullptr, server->ConnectionString().c_str()) >= 0)
                db.ExecuteSQL("DROP TABLE Events", dropError);
        }
        std::filesystem::remove(home.File("Bench.sqlite"));
        state.ResumeTiming();
    }
    CClock::UseSystem();
    state.counters["events"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
    state.counters["per_event"] =
        benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SampleDataThreeMonths)
    ->ArgName("outputs")
    ->Arg(kHistory)
    ->Arg(kLocal)
    ->Arg(kServer)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
