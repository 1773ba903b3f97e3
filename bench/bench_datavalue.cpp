#include <benchmark/benchmark.h>

#include <random>

#include "Core/Text/DataValueSet.h"

namespace {

// Appending floats from an empty set: chunk growth and value moves included.
void BM_AddFloat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CDataValueSet s;
        for (int i = 0; i < n; ++i) s.AddFloatVal(static_cast<float>(i));
        benchmark::DoNotOptimize(s.GetVal(n - 1));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddFloat)->Arg(100000)->Unit(benchmark::kMillisecond);

// Sorting a column of shuffled floats and rebuilding the block in that order.
void BM_SortFltCopyBack(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1000.f, 1000.f);
    for (auto _ : state) {
        state.PauseTiming();
        CDataValueSet s;
        for (int i = 0; i < n; ++i) s.AddFloatVal(dist(rng));
        state.ResumeTiming();
        s.CopyToSortArray();
        s.SortFlt();
        s.CopyFromSortArray();
        benchmark::DoNotOptimize(s.GetVal(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortFltCopyBack)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
