// Cost of CTxt's exact growth (length + 2, a reallocation per growing append) and of the
// field and escaping functions on typical inputs.

#include <benchmark/benchmark.h>

#include <string>

#include "Core/Text/Txt.h"

namespace {

// Appends n single characters to an empty CTxt; the three sizes show how the cost grows with n,
// against BM_StdStringPushBack below.
void BM_AddCharOneByOne(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CTxt t;
        for (int i = 0; i < n; ++i) t.Add('x');
        benchmark::DoNotOptimize(t.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddCharOneByOne)->Arg(1000)->Arg(10000)->Arg(100000);

// The same appends into std::string (geometric growth), for comparison.
void BM_StdStringPushBack(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back('x');
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdStringPushBack)->Arg(1000)->Arg(10000)->Arg(100000);

// Building a line of 20-character pieces with AddTxt.
void BM_AddTxtPieces(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CTxt t;
        for (int i = 0; i < n; ++i) t.AddTxt("0123456789abcdefghij");
        benchmark::DoNotOptimize(t.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddTxtPieces)->Arg(1000)->Arg(10000);

const char kCsvLine[] =
    "jdoe,Work,Project1,03/14/2024 09:00:00,03/14/2024 10:30:15,90.25,5415,2,BRANCH,75.00,"
    "Work/Project1/";

// Every field of one event history line, one strfld call per field.
void BM_StrfldCsvLine(benchmark::State& state) {
    // 128 bytes holds any field of kCsvLine; the longest, a timestamp, has 19 characters.
    char field[128];
    for (auto _ : state) {
        // FieldCount runs inside the timed loop, so counting the fields is part of the measured
        // cost.
        int n = FieldCount(kCsvLine, ',');
        for (int k = 1; k <= n; ++k)
            benchmark::DoNotOptimize(strfld(kCsvLine, ',', k, 0, field, sizeof field));
    }
    // 11 is the number of comma-separated fields in kCsvLine and must change with it.
    state.SetItemsProcessed(state.iterations() * 11);
}
BENCHMARK(BM_StrfldCsvLine);

// Repeats a piece with XML-special characters, quotes, a byte above 0x7F and CRLF, then truncates
// to exactly bytes, so the last piece may be cut short.
std::string MixedText(size_t bytes) {
    std::string s;
    const char piece[] = "Item <A&B> 'quoted' \"x\" caf\xe9\r\n";
    while (s.size() < bytes) s += piece;
    s.resize(bytes);
    return s;
}

void BM_ConvTxt2XML(benchmark::State& state) {
    std::string src = MixedText(static_cast<size_t>(state.range(0)));
    CTxt t;
    for (auto _ : state) {
        // t is reassigned from src every iteration so each conversion starts from the same
        // 1,048,576-byte input; this copy is timed too.
        t = src.c_str();
        benchmark::DoNotOptimize(t.ConvTxt2XML());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvTxt2XML)->Arg(1 << 20);

void BM_ConvHexRoundTrip(benchmark::State& state) {
    std::string src = MixedText(static_cast<size_t>(state.range(0)));
    CTxt t;
    for (auto _ : state) {
        t = src.c_str();
        // ConvHex(1) then ConvHex(0) on the same text; bytes processed count only the source
        // length, not the intermediate text.
        t.ConvHex(1);
        benchmark::DoNotOptimize(t.ConvHex(0));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvHexRoundTrip)->Arg(1 << 20);

}  // namespace
