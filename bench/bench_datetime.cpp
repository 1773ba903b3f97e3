// Calendar arithmetic of CHLXDateTime: the operations statistics and summaries call per event.

#include <benchmark/benchmark.h>

#include "Core/DateTime/HLXDateTime.h"

namespace {

CHLXDateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    CHLXDateTime v;
    // The year is stored as an offset from 1900 in an unsigned char, so 2005 becomes 105.
    v.Year = static_cast<unsigned char>(y - 1900);
    v.Month = static_cast<unsigned char>(mo);
    v.Day = static_cast<unsigned char>(d);
    v.SetTime(static_cast<unsigned char>(h), static_cast<unsigned char>(mi),
              static_cast<unsigned char>(s));
    return v;
}

void BM_GetJulian(benchmark::State& state) {
    CHLXDateTime v = Make(2005, 3, 12, 14, 30, 5);
    for (auto _ : state) {
        // Passing the address each iteration keeps the compiler from treating v as constant and
        // moving GetJulian out of the loop.
        benchmark::DoNotOptimize(&v);
        benchmark::DoNotOptimize(v.GetJulian());
    }
}
BENCHMARK(BM_GetJulian);

void BM_GetWeekDay(benchmark::State& state) {
    CHLXDateTime v = Make(2005, 3, 12, 14, 30, 5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&v);
        benchmark::DoNotOptimize(v.GetWeekDay(1));
    }
}
BENCHMARK(BM_GetWeekDay);

void BM_ShiftDate365(benchmark::State& state) {
    for (auto _ : state) {
        // Rebuilding v each iteration makes every shift start from the same date instead of adding
        // 365 days per iteration.
        CHLXDateTime v = Make(2005, 3, 12, 14, 30, 5);
        benchmark::DoNotOptimize(&v);
        v.ShiftDate(365);
        benchmark::DoNotOptimize(&v);
    }
}
BENCHMARK(BM_ShiftDate365);

void BM_GetDiffSec(benchmark::State& state) {
    // From ten seconds before midnight to a later year, so the difference crosses day, month and
    // year boundaries.
    CHLXDateTime from = Make(2005, 3, 12, 23, 59, 50);
    CHLXDateTime to = Make(2006, 7, 1, 8, 15, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&from);
        benchmark::DoNotOptimize(from.GetDiffSec(&to));
    }
}
BENCHMARK(BM_GetDiffSec);

}  // namespace
