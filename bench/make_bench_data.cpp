// Writes the benchmarks' big files into a folder (bench/run.sh calls it before timing awk and
// grep on them): histories of 100,000, 1,000,000 and 10,000,000 events, and the task document
// of their items (tasks.krn) for the whole-process timings.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchData.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bench_data FOLDER\n");
        return 2;
    }
    setenv("BENCH_DATA", argv[1], 1);
    for (int n : {100000, 1000000, 10000000})
        std::printf("%s\n", benchdata::EnsureHistory(n).c_str());
    const std::string tasks = std::string(argv[1]) + "/tasks.krn";
    FILE* f = std::fopen(tasks.c_str(), "wb");
    if (!f) return 1;
    const std::string xml = histgen::TasksXml();
    const bool ok = std::fwrite(xml.data(), 1, xml.size(), f) == xml.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
