// Recording one event with every output on - memory, the history file and the local SQLite
// table - by switching between two items, each switch recording the finished interval. Once
// with an empty history and once after opening a document whose history holds 1,000,000
// events. Each switch is timed on its own; p50, p99 and the worst are reported in ms. Also the
// local table's catch-up from the end of such a history, which opening a document runs.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/XML/XML.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/EventTailCatchUp.h"
#include "Tracker/TaskDocument.h"
#include "Tracker/TrackerModel.h"
#include "bench/BenchData.h"

namespace {

void BM_RecordEvent(benchmark::State& state) {
    setenv("TZ", "UTC", 1);
    tzset();
    char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
    const std::string home = mkdtemp(tmpl);
    setenv("CHRONOTALLY_HOME", home.c_str(), 1);
    ResetAppDirCache();
    ResetLogState();
    if (chdir(home.c_str()) != 0) abort();
    const int history = static_cast<int>(state.range(0));
    long long now = benchdata::Now();
    CClock::SetFixed(now);
    {
        std::string xml = histgen::TasksXml();
        FILE* f = std::fopen((home + "/A.krn").c_str(), "wb");
        std::fputs(xml.c_str(), f);
        std::fclose(f);
        if (history > 0)
            std::filesystem::copy_file(benchdata::EnsureHistory(history), home + "/A.csv");
        IniWriteYesNo("KRNMgr", "EventsMDB", 1);
        auto doc = std::make_unique<CTaskDocument>();
        doc->model.userId = "user1";
        if (doc->OnOpenDocument((home + "/A.krn").c_str()) != 1) {
            state.SkipWithError("cannot open the document");
            return;
        }
        CTrackerModel& model = doc->model;
        CTaskItem* items[2] = {model.FindItemByPath(1, "Cat1/Task2/"),
                               model.FindItemByPath(2, "Cat3/Task0/Sub1/")};
        model.Select(items[0], 1);
        std::vector<double> ms;
        int i = 0;
        for (auto _ : state) {
            now += 60;
            CClock::SetFixed(now);
            const auto t0 = std::chrono::steady_clock::now();
            model.Select(items[++i % 2], 1);
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = ms.back();
        state.counters["events_in_memory"] = model.events.GetSize();
        doc.reset();
    }
    CClock::UseSystem();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_RecordEvent)->Arg(0)->Arg(1000000)->Iterations(2000)->Unit(benchmark::kMillisecond);

// What opening a document adds for the local table's catch-up from the end of a history of
// 1,000,000 events: with the table's newest row on the history's last line (the usual case),
// and with it missing from the tail (the whole tail read and split).
void BM_TailCatchUp(benchmark::State& state) {
    char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
    const std::string home = mkdtemp(tmpl);
    const std::string history = benchdata::EnsureHistory(1000000);
    auto db = std::make_unique<CDbMgr>();
    CTxt err;
    const std::string path = home + "/A.sqlite";
    if (db->OpenConnection(CDbMgr::OptCreateMdb | CDbMgr::OptNoCommitSync, err, path.c_str(),
                           nullptr) < 0 ||
        db->ExecuteSQL("CREATE TABLE Events (User CHAR(40), Category CHAR(255), ItemName "
                       "CHAR(255), Start DATE, End DATE, Duration_Min CHAR(10), Duration_Sec "
                       "INTEGER, Level SMALLINT, Type CHAR(24), Rate SINGLE, ItemPath CHAR(255))",
                       err) < 0) {
        state.SkipWithError(static_cast<const char*>(err));
        return;
    }
    db->Close();
    db->OpenConnection(0, err, path.c_str(), nullptr);
    // The history's last line, or one that is in no history.
    std::string last;
    {
        std::ifstream in(history, std::ios::binary);
        in.seekg(-400, std::ios::end);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) last = line;
        if (!last.empty() && last.back() == '\r') last.pop_back();
    }
    if (state.range(0))
        last = "nobody,X,Y,1/1/2001 00:00:00,1/1/2001 00:00:01,0:01,1,2,BRANCH,,X/Y/";
    if (WriteEventRowFromLine(db.get(), last, err) < 0) {
        state.SkipWithError(static_cast<const char*>(err));
        return;
    }
    for (auto _ : state) {
        const int rc = CatchUpEventTableTail(db.get(), history.c_str(), err);
        if (rc != (state.range(0) ? EVT_TAIL_NO_ANCHOR : 0)) {
            state.SkipWithError(static_cast<const char*>(err));
            break;
        }
    }
    db.reset();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_TailCatchUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
