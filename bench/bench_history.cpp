// Opening a document with a long history: LoadEvents of a generated history of 1,000,000
// events (about 106 MB) or 10,000,000 and the statistics of the stored range; then every range
// change and the tooltip list on the loaded events. The first open of the process is reported
// apart from the later (warm) ones; the peak memory of the process is reported too.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "Core/XML/XML.h"
#include "Tracker/TrackerModel.h"
#include "bench/BenchData.h"

namespace {

struct Fixture {
    std::string home, history;
    CTrackerModel* model = nullptr;
    long long fileSize = 0;

    explicit Fixture(int events) {
        setenv("TZ", "UTC", 1);
        tzset();
        history = benchdata::EnsureHistory(events);
        fileSize = static_cast<long long>(std::filesystem::file_size(history));
        char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("CHRONOTALLY_HOME", home.c_str(), 1);
        ResetAppDirCache();
        ResetLogState();
        if (chdir(home.c_str()) != 0) abort();
        // A copy: the model writes to its history (a Logout when it ends).
        std::filesystem::copy_file(history, home + "/tasks.csv");
        CClock::SetFixed(benchdata::Now());
        NewModel();
    }
    // A fresh model with the generated task tree (the previous one ends first).
    void NewModel() {
        delete model;
        model = new CTrackerModel;
        model->userId = "user1";
        model->filePath = (home + "/tasks.krn").c_str();
        CXML reader;
        reader.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
        const std::string xml = histgen::TasksXml();
        if (reader.LoadFile(xml.c_str(), XMLTreeHook, &model->tree) < 0) abort();
        model->systemSection = model->tree.FindTag("SystemSection", 0, 0);
        model->categorySection = model->tree.FindTag("CategorySection", 0, 0);
        model->BuildItems();
    }
    ~Fixture() {
        delete model;
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

std::map<int, std::unique_ptr<Fixture>> g_fixtures;

// CPU seconds of all the process's threads so far: with the wall time it shows how much of
// the work ran in parallel, and it varies less than the wall time on a busy machine.
double ProcessCpu() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;  // all threads on Linux
}

Fixture& Get(int events = 1000000) {
    std::unique_ptr<Fixture>& f = g_fixtures[events];
    if (!f) f = std::make_unique<Fixture>(events);
    return *f;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// What opening the document does with the history: load it into a new model, compute the
// stored range. Making and ending the model is not timed. The first iteration is the first
// open of the process (nothing warm yet): it is reported apart (first_*), and the later ones
// as warm_open_ms.
void BM_OpenDocument(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    CTxt err;
    double cpu = 0, warm = 0;
    long long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.NewModel();
        state.ResumeTiming();
        const double before = ProcessCpu();
        const auto t0 = std::chrono::steady_clock::now();
        if (f.model->LoadEvents(err) < 0) {
            state.SkipWithError(static_cast<const char*>(err));
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        f.model->SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);
        const auto t2 = std::chrono::steady_clock::now();
        cpu += ProcessCpu() - before;
        if (n++ == 0) {
            state.counters["first_load_ms"] = Ms(t1 - t0);
            state.counters["first_range_ms"] = Ms(t2 - t1);
            state.counters["first_open_ms"] = Ms(t2 - t0);
        } else {
            warm += Ms(t2 - t0);
        }
    }
    if (n > 1) state.counters["warm_open_ms"] = warm / static_cast<double>(n - 1);
    state.counters["cpu_ms_all_threads"] =
        benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
    state.counters["events"] = f.model->events.GetSize();
    state.counters["file_bytes"] = static_cast<double>(f.fileSize);
    state.counters["peak_rss_bytes"] = static_cast<double>(benchdata::PeakRss());
    state.SetBytesProcessed(state.iterations() * f.fileSize);
}
// First, so that its first iteration is the process's first open.
BENCHMARK(BM_OpenDocument)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

// The two parts of it.
void BM_LoadEvents(benchmark::State& state) {
    Fixture& f = Get();
    CTxt err;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.NewModel();
        state.ResumeTiming();
        const double before = ProcessCpu();
        f.model->LoadEvents(err);
        cpu += ProcessCpu() - before;
    }
    state.counters["cpu_ms_all_threads"] =
        benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LoadEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FirstRange(benchmark::State& state) {
    Fixture& f = Get();
    CTxt err;
    for (auto _ : state) {
        state.PauseTiming();
        f.NewModel();
        f.model->LoadEvents(err);
        state.ResumeTiming();
        f.model->SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);
    }
}
BENCHMARK(BM_FirstRange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

CTrackerModel& Loaded(int events) {
    Fixture& f = Get(events);
    if (f.model->events.GetSize() == 0) {
        CTxt err;
        f.model->LoadEvents(err);
    }
    return *f.model;
}

// Each of the fifteen ranges (the custom one over the last quarter) on the loaded events.
void BM_SetRange(benchmark::State& state) {
    CTrackerModel& model = Loaded(static_cast<int>(state.range(1)));
    const int range = static_cast<int>(state.range(0));
    CHLXDateTime from, to;
    from.SetDT(20071201u, 0u);
    to.SetDT(20080229u, 235959u);
    const bool custom = range == CTrackerModel::RANGE_CUSTOM;
    for (auto _ : state) {
        // From another range each time, as a user's change does (not timed).
        state.PauseTiming();
        model.SetRangeAndCompute(range == CTrackerModel::RANGE_TODAY ? CTrackerModel::RANGE_ALL_DATA
                                                                     : CTrackerModel::RANGE_TODAY,
                                 nullptr, nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            model.SetRangeAndCompute(range, custom ? &from : nullptr, custom ? &to : nullptr));
    }
}
BENCHMARK(BM_SetRange)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {1000000, 10000000}})
    ->Unit(benchmark::kMillisecond);

// The tooltip of a category over all data: about 100,000 matching events, a few listed.
void BM_Tooltip(benchmark::State& state) {
    CTrackerModel& model = Loaded(static_cast<int>(state.range(0)));
    model.SetRangeAndCompute(CTrackerModel::RANGE_ALL_DATA, nullptr, nullptr);
    CTaskItem* item = model.FindItemByPath(0, "Cat3/");
    CTxt out;
    for (auto _ : state) benchmark::DoNotOptimize(model.GetEventList(item, out, 1));
}
BENCHMARK(BM_Tooltip)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

// The model ends before the program's static objects do (its end still writes to its outputs).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixtures.clear();
    return 0;
}
