// Writes the benchmarks' big files into a folder (bench/run.sh calls it before timing awk and
// grep on them): histories of 100,000 and 1,000,000 events.
#include <cstdio>
#include <cstdlib>

#include "bench/BenchData.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bench_data FOLDER\n");
        return 2;
    }
    setenv("BENCH_DATA", argv[1], 1);
    for (int n : {100000, 1000000}) std::printf("%s\n", benchdata::EnsureHistory(n).c_str());
    return 0;
}
