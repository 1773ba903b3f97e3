#pragma once
// Where the benchmarks find their big files: BENCH_DATA (set by bench/run.sh, so awk and grep
// time the very same bytes), else /tmp. make_bench_data writes them; a benchmark that finds
// none writes its own.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/Performance/HistoryGen.h"

namespace benchdata {

inline std::string Dir() {
    const char* d = std::getenv("BENCH_DATA");
    return d && *d ? d : "/tmp";
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The history of n events (seed 1, two years from March 2006 for a million).
inline std::string HistoryPath(int events) {
    return Dir() + "/history-" + std::to_string(events) + ".csv";
}

inline std::string EnsureHistory(int events) {
    const std::string path = HistoryPath(events);
    if (!Exists(path)) {
        histgen::Options o;
        o.events = events;
        o.seed = 1;
        o.averageStep = static_cast<int>(2LL * 365 * 86400 / events);
        if (!histgen::WriteHistory(path, o)) std::abort();
    }
    return path;
}

// "Now" for the histories: 12 March 2008, a Wednesday, at noon (UTC), at their end.
inline long long Now() {
    return histgen::DaysFromCivil(2008, 3, 12) * 86400 + 12 * 3600;
}

// Peak resident memory of the process so far, in bytes.
inline long long PeakRss() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
    std::fclose(f);
    return kb * 1024;
}

}  // namespace benchdata
