// Text array: sorting many texts and loading a large CSV file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "Core/Text/TxtArray.h"

// Texts of 8 to 47 characters (8 + i % 40), drawn from 'A' to 'z' with a fixed seed so every run
// sorts the same input.
static void BM_Sort100k(benchmark::State& state) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> letter('A', 'z');
    CTxtArray src;
    for (int i = 0; i < 100000; i++) {
        std::string s(8 + i % 40, ' ');
        for (char& c : s) c = static_cast<char>(letter(rng));
        src.Add(s.c_str());
    }
    CTxtArray a;
    for (auto _ : state) {
        // The copy from src is untimed, so each iteration measures Sort on fresh unsorted texts
        // instead of re-sorting the previous result.
        state.PauseTiming();
        a.LoadFromTxtArray(&src, 0);
        state.ResumeTiming();
        a.Sort();
        benchmark::DoNotOptimize(a.GetAtTxt(0));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Sort100k)->Unit(benchmark::kMillisecond);

static void BM_LoadFromCSV50MB(benchmark::State& state) {
    char path[] = "/tmp/bench_txtarray_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("cannot create a temporary file");
        return;
    }
    FILE* f = fdopen(fd, "wb");
    // A fixed row with a comma inside a quoted field and a CRLF end, repeated until the file holds
    // at least 50 MB; size keeps the exact byte count for the throughput.
    const std::string line =
        "jdoe,Work,\"Project1, phase 2\",03/05/2024 09:00:00,03/05/2024 09:30:00,30,1800,2,"
        "BRANCH,85.5,Work/Project1/\r\n";
    long long size = 0;
    while (size < 50LL * 1024 * 1024) {
        fputs(line.c_str(), f);
        size += static_cast<long long>(line.size());
    }
    fclose(f);

    CTxtArray a;
    CTxt err;
    for (auto _ : state) {
        int n = a.LoadFromCSV(path, err);
        if (n < 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * size);
    // The file is removed only after the timed loop, since every iteration reloads it.
    unlink(path);
}
BENCHMARK(BM_LoadFromCSV50MB)->Unit(benchmark::kMillisecond);
