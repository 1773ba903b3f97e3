// Date-time text: writing and reading the event stamp form (format 9, "3/12/2005 14:30:05"),
// once per history line, for a million stamps.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"

namespace {

// The count sizes both vectors and the items processed in both benchmarks.
constexpr int kStamps = 1000000;

// A million different stamps, 97 seconds apart from 2005-03-12 00:00:00 on (about 3 years).
const std::vector<CHLXDateTime>& Stamps() {
    // The static lambda builds the stamps once, on the first call, which comes before the timed
    // loop.
    static const std::vector<CHLXDateTime> stamps = [] {
        std::vector<CHLXDateTime> v(kStamps);
        CHLXDateTime t;
        t.SetDT(20050312u, 0u);
        for (CHLXDateTime& s : v) {
            // The copy precedes the shift, so the first stamp is the start itself; a million steps
            // of 97 seconds span about 1,123 days.
            s = t;
            t.ShiftTime(97);
        }
        return v;
    }();
    return stamps;
}

const std::vector<std::string>& StampTexts() {
    // The texts come from the same stamps in format 9, so the parse benchmark reads exactly what
    // the format benchmark writes.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> v;
        v.reserve(kStamps);
        CTxt t;
        for (const CHLXDateTime& s : Stamps()) {
            s.GetTxt(t, 9);
            // The text is copied out because t is reused for every stamp.
            v.emplace_back(t.GetData());
        }
        return v;
    }();
    return texts;
}

void BM_Format9_Million(benchmark::State& state) {
    const std::vector<CHLXDateTime>& stamps = Stamps();
    CTxt out;
    for (auto _ : state) {
        long long chars = 0;
        // The returned values are summed and passed to DoNotOptimize so the calls cannot be
        // dropped.
        for (const CHLXDateTime& s : stamps) chars += s.GetTxt(out, 9);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kStamps);
}
BENCHMARK(BM_Format9_Million)->Unit(benchmark::kMillisecond);

void BM_ParseFormat9_Million(benchmark::State& state) {
    const std::vector<std::string>& texts = StampTexts();
    CHLXDateTime v;
    for (auto _ : state) {
        long long bad = 0;
        // A nonzero SetDT result counts as a failed read; any failure marks the run as an error
        // instead of timing a wrong path.
        for (const std::string& t : texts) bad += v.SetDT(t.c_str()) != 0;
        if (bad) state.SkipWithError("a stamp did not read back");
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * kStamps);
}
BENCHMARK(BM_ParseFormat9_Million)->Unit(benchmark::kMillisecond);

}  // namespace
