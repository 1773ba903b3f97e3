// One interval edit on a history of 1,000,000 events, from the command (a split as the command
// line asks for it) to every output written: the history rewritten beside, synced and renamed
// with its copy under Backup/, the local SQLite table, the journal, the events in memory and
// the totals. Against `cp` of the same history file on the same disk, in the same run.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Database/DbMgr.h"
#include "Tracker/CommandDocument.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/IntervalEditApply.h"
#include "Tracker/IntervalEditRequest.h"
#include "Tracker/IntervalEdits.h"
#include "Tracker/TrackerModel.h"
#include "bench/BenchData.h"

extern char** environ;

namespace {

constexpr int kEvents = 1000000;

std::string Home() {
    static std::string home = [] {
        setenv("TZ", "UTC", 1);
        tzset();
        char tmpl[] = "/tmp/chronotally-bench-edit-XXXXXX";
        std::string h = mkdtemp(tmpl);
        // The folder holds a copy of the million-event history and its table: gone at exit.
        static std::string made = h;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        setenv("CHRONOTALLY_HOME", h.c_str(), 1);
        ResetAppDirCache();
        ResetLogState();
        if (chdir(h.c_str()) != 0) abort();
        return h;
    }();
    return home;
}

void BM_CpHistory(benchmark::State& state) {
    const std::string from = benchdata::EnsureHistory(kEvents);
    const std::string to = Home() + "/cp-copy.csv";
    for (auto _ : state) {
        const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("cannot start cp");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::filesystem::remove(to);
}

void BM_EditOneInterval(benchmark::State& state) {
    const std::string home = Home();
    CClock::SetFixed(benchdata::Now());
    {
        FILE* f = std::fopen((home + "/A.krn").c_str(), "wb");
        std::fputs(histgen::TasksXml().c_str(), f);
        std::fclose(f);
    }
    std::filesystem::copy_file(benchdata::EnsureHistory(kEvents), home + "/A.csv",
                               std::filesystem::copy_options::overwrite_existing);
    IniWriteYesNo("KRNMgr", "EventsMDB", 1);
    IniWriteYesNo("KRNMgr", "EventsSS", 0);
    CTrackerModel model;
    CTxt error;
    if (OpenCommandDocument(model, home + "/A.krn", true, error) < 0 || !model.accessDb) {
        state.SkipWithError("cannot open the document");
        return;
    }
    // The local table holds the whole history, as a tracker that recorded it would.
    if (CatchUpEventTable(model.accessDb, (home + "/A.csv").c_str(), error) < 0) {
        state.SkipWithError("cannot fill the local table");
        return;
    }
    // A table a tracker filled row by row has its log folded into the file long since.
    model.accessDb->ExecuteSQL("PRAGMA wal_checkpoint(TRUNCATE)", error);
    // An interval in the middle of the file, split at its middle (or, for a change, ended
    // there: a change looks at every interval of the user for overlaps).
    CHistoryText history;
    history.Read((home + "/A.csv").c_str(), error);
    const CHistoryInterval iv = history.Intervals()[history.Intervals().size() / 2];
    CHLXDateTime at = iv.start;
    at.ShiftTime(iv.start.GetDiffSec(&iv.end) / 2);
    char when[32];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", at.GetYear(), at.Month,
                  at.Day, at.Hour, at.Minute, at.Second);
    const std::vector<std::string> args =
        state.range(0) == 0
            ? std::vector<std::string>{"--split", std::to_string(iv.line), when}
            : std::vector<std::string>{"--edit", std::to_string(iv.line), "--end", when};
    state.SetLabel(args[0]);

    // The first edit also builds the local table's index on user and start, once per table.
    auto once = [&]() {
        CEditRequest request;
        std::string out, errors, what;
        ParseEditRequest(args, request, errors);
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = RunEditRequest(model, request, out, errors);
        const auto t1 = std::chrono::steady_clock::now();
        UndoIntervalEdit(model, false, what, error);
        return rc == 0 ? std::chrono::duration<double, std::milli>(t1 - t0).count() : -1.0;
    };
    state.counters["first_edit_ms"] = once();

    for (auto _ : state) {
        CEditRequest request;
        std::string out, errors;
        ParseEditRequest(args, request, errors);
        if (RunEditRequest(model, request, out, errors) != 0) {
            state.SkipWithError(errors.c_str());
            return;
        }
        state.PauseTiming();
        std::string what;
        UndoIntervalEdit(model, false, what, error);
        state.ResumeTiming();
    }
    state.counters["events"] = static_cast<double>(history.Intervals().size());
    state.counters["history_MB"] = static_cast<double>(history.Size()) / 1e6;
}

// The floor of any edit that keeps the history safe: the same bytes written beside the history,
// synced and renamed over it.
void BM_SyncedRewrite(benchmark::State& state) {
    const std::string from = benchdata::EnsureHistory(kEvents);
    const std::string to = Home() + "/rewrite.csv";
    CHistoryText text;
    CTxt error;
    text.Read(from.c_str(), error);
    for (auto _ : state) {
        CReplacedFile file;
        if (file.Open(to.c_str()) != 0 ||
            file.CopyFrom(text.Descriptor(), 0, static_cast<long long>(text.Size())) != 0 ||
            file.Commit() != 0) {
            state.SkipWithError("cannot write");
            return;
        }
    }
    std::filesystem::remove(to);
}

}  // namespace

BENCHMARK(BM_SyncedRewrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CpHistory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EditOneInterval)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
