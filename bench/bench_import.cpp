// Importing timewarrior's data folder against timewarrior's own `export` of the same folder,
// both in this run: 1,000,000 intervals over about eight years of monthly files.
//
//   BM_TimewExport        `timew export` of the folder, its output thrown away
//   BM_ImportTimewFolder  read the folder and import it into an empty document (history only)

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalImport.h"
#include "Tracker/TrackerModel.h"

extern char** environ;

namespace {

// 246: Number of interval lines the generator writes across all the monthly files; it stops short
// only if a monthly file cannot be opened.
constexpr int kIntervals = 1000000;

// The data folder is BENCH_DATA when that is set and not empty, otherwise /tmp, with timew-1m
// appended; the generator and both benchmarks use it, so the data is made once and reused by later
// runs.
std::string Dir() {
    const char* d = std::getenv("BENCH_DATA");
    return std::string(d && *d ? d : "/tmp") + "/timew-1m";
}

// Monthly files of back-to-back intervals from 2016 on, 2 to 90 minutes each with a gap of
// up to 20, tagged from a small set (some tags with blanks and non-ASCII letters).
void EnsureData() {
    const std::string dir = Dir();
    // The marker is written only after the last file is closed, so an interrupted or failed
    // generation leaves no marker, and the next call wipes the partial folder and starts again.
    const std::string done = dir + "/.complete";
    if (std::filesystem::exists(done)) return;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/data");
    // An empty config file is created next to the data folder; nothing is written into it.
    std::FILE* cfg = std::fopen((dir + "/timewarrior.cfg").c_str(), "w");
    if (cfg) std::fclose(cfg);
    static const char* const kTags[] = {"work",   "email",         "\"client x\"", "review",
                                        "home",   "\"Café Noir\"", "meetings",     "build",
                                        "design", "support"};
    // A fixed seed makes every generation give the same lengths, gaps and tags; next() advances a
    // 64-bit linear congruential state and returns its top 31 bits.
    unsigned long long seed = 1;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(seed >> 33);
    };
    long long t = 1451635200;  // 2016-01-01T08:00:00Z
    std::FILE* f = nullptr;
    int month = -1;
    for (int i = 0; i < kIntervals; ++i) {
        // The length is 120 s plus 0 to 5279 s, so 2 to just under 90 minutes; the gap is 0 to
        // 1199 s. For example, if next() is 10000, 10000 % 5280 = 4720 and the length is 4840 s.
        const long long length = 120 + next() % 5280, gap = next() % 1200;
        const time_t start = static_cast<time_t>(t), end = static_cast<time_t>(t + length);
        struct tm s, e;
        gmtime_r(&start, &s);
        gmtime_r(&end, &e);
        // A file is chosen by the interval's start month, so an interval that ends in the next
        // month stays in the earlier file. Because t only grows and the longest gap is 20 minutes,
        // each month is reached once and gets at least one interval, so "w" never empties a file
        // written earlier in the same run.
        if (s.tm_mon != month) {
            if (f) std::fclose(f);
            char name[64];
            std::snprintf(name, sizeof name, "/data/%04d-%02d.data", s.tm_year + 1900,
                          s.tm_mon + 1);
            f = std::fopen((dir + name).c_str(), "w");
            month = s.tm_mon;
        }
        // If a monthly file cannot be opened, the function returns without the marker, so the next
        // call regenerates everything.
        if (!f) return;
        // Each line has the form "inc START - END # TAG TAG" with compact UTC timestamps. The two
        // tags are drawn independently, so a line can carry the same tag twice.
        std::fprintf(f, "inc %04d%02d%02dT%02d%02d%02dZ - %04d%02d%02dT%02d%02d%02dZ # %s %s\n",
                     s.tm_year + 1900, s.tm_mon + 1, s.tm_mday, s.tm_hour, s.tm_min, s.tm_sec,
                     e.tm_year + 1900, e.tm_mon + 1, e.tm_mday, e.tm_hour, e.tm_min, e.tm_sec,
                     kTags[next() % 10], kTags[next() % 10]);
        // The next start comes after this interval's end plus the gap, so intervals never overlap.
        t += length + gap;
    }
    if (f) std::fclose(f);
    std::FILE* mark = std::fopen(done.c_str(), "w");
    if (mark) std::fclose(mark);
}

void BM_TimewExport(benchmark::State& state) {
    EnsureData();
    // The child gets only this variable and TZ=UTC as its whole environment, so timew reads the
    // generated folder in UTC.
    const std::string db = "TIMEWARRIORDB=" + Dir();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout goes to /dev/null, so the time counts producing the export but not
        // storing or showing it.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string tz = "TZ=UTC";
        char* argv[] = {const_cast<char*>("timew"), const_cast<char*>("export"), nullptr};
        char* envp[] = {const_cast<char*>(db.c_str()), tz.data(), nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "timew", &actions, nullptr, argv, envp) != 0) {
            state.SkipWithError("timew is not installed");
            break;
        }
        int status = 0;
        // Timing spans the spawn and the wait for the child to exit, which is why the benchmark
        // uses real time.
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("timew failed");
    }
}
BENCHMARK(BM_TimewExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportTimewFolder(benchmark::State& state) {
    EnsureData();
    const std::string home = Dir() + "/home";
    for (auto _ : state) {
        // The setup is not timed: a fresh home folder, and a minimal document with one STOP
        // category and no items, loaded into a new model.
        state.PauseTiming();
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        setenv("CHRONOTALLY_HOME", home.c_str(), 1);
        if (chdir(home.c_str()) != 0) state.SkipWithError("no home folder");
        const std::string doc = home + "/empty.krn";
        std::FILE* f = std::fopen(doc.c_str(), "w");
        if (f) {
            std::fputs(
                "<ROOT><SystemSection><Title>E</Title></SystemSection><CategorySection>"
                "<Category Name=\"STOP\" Color=\"Grey\"/></CategorySection></ROOT>",
                f);
            std::fclose(f);
        }
        auto model = std::make_unique<CTrackerModel>();
        model->recordsSession = false;
        // Both TRK_EVENTS flags are cleared before Load, so the model opens the document with
        // those outputs off.
        model->flags &= ~(TRK_EVENTS_MDB | TRK_EVENTS_ODBC);
        CTxt error;
        model->Load(doc.c_str(), error);
        state.ResumeTiming();

        CImportSource source;
        std::string why;
        if (ReadImportSource(EImportFormat::Timewarrior, Dir(), "", source, why) < 0) {
            state.SkipWithError(why.c_str());
            break;
        }
        CImportReport report;
        // The intervals are moved out of source, so source is not used after this call. The
        // "added" counter is overwritten on each iteration and shows the last import's count.
        if (ImportIntervals(*model, std::move(source.intervals), {}, report, error) < 0)
            state.SkipWithError(static_cast<const char*>(error));
        state.counters["added"] = report.added;

        // Ending the model is excluded from the time.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportTimewFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
