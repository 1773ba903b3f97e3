/*
 * Times SPtrArray's appends from an empty array and its Sort with a qsort-style comparison over
 * pointers to shuffled integers, each reporting items per second.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Core/Text/PtrArray.h"

namespace {

// Each argument points at an array slot that holds an int pointer, so two dereferences reach the
// value; (li > ri) - (li < ri) yields -1, 0 or 1 without the overflow that li - ri could give.
int CompareInts(const void* l, const void* r) {
    const int li = **static_cast<int* const*>(l);
    const int ri = **static_cast<int* const*>(r);
    return (li > ri) - (li < ri);
}

// Appending one pointer at a time from an empty array: growth cost included.
void BM_Add(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // One static address is added n times; only the pointer is stored, its value is never read.
    static int value;
    for (auto _ : state) {
        SPtrArray arr;
        for (int i = 0; i < n; ++i) arr.Add(&value);
        benchmark::DoNotOptimize(arr.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Add)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Sorting pointers to shuffled integers; the unsorted order is restored outside the timing.
void BM_Sort(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = i;
    // The fixed seed gives every run the same shuffled order.
    std::shuffle(values.begin(), values.end(), std::mt19937(42));
    SPtrArray unsorted, arr;
    for (int& v : values) unsorted.Add(&v);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this copy, every iteration after the first would sort an already sorted array.
        arr.Copy(unsorted);
        state.ResumeTiming();
        arr.Sort(CompareInts);
        benchmark::DoNotOptimize(arr.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Sort)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
