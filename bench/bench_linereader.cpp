// Throughput of the buffered line reader over a page-file-sized text file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/Runtime/LineReader.h"

namespace {

// About 16 MB of lines of 20 to 140 characters, CR LF ended.
const std::string& TestFile() {
    // The path is cached: the first call writes the file, and later calls return the same path.
    static std::string path;
    if (path.empty()) {
        char tmpl[] = "/tmp/bench-linereader-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0) std::abort();
        path = tmpl;
        std::string chunk;
        // The chunk has 2000 lines of 20 + (i * 37) % 121 copies of one letter. For example, i = 4
        // gives 148 % 121 = 27, which is 47 'e' characters. The chunk is written whole until at
        // least 16 MiB.
        for (int i = 0; i < 2000; ++i)
            chunk += std::string(20 + (i * 37) % 121, 'a' + i % 26) + "\r\n";
        FILE* f = fdopen(fd, "wb");
        for (size_t written = 0; written < (16u << 20); written += chunk.size())
            fwrite(chunk.data(), 1, chunk.size(), f);
        fclose(f);
        // The file is removed when the process exits.
        std::atexit([] { unlink(path.c_str()); });
    }
    return path;
}

void BM_ReadFile(benchmark::State& state) {
    const std::string& path = TestFile();
    // BGETLRAM is set to the argument before any reader is made and unset after the run.
    setenv("BGETLRAM", std::to_string(state.range(0)).c_str(), 1);
    char line[10000];
    long long bytes = 0;
    for (auto _ : state) {
        CLineReader r;
        if (r.Open(path.c_str()) != 1) state.SkipWithError("cannot open");
        long lines = 0;
        while (r.GetLine(line, sizeof line) >= 0) ++lines;
        benchmark::DoNotOptimize(lines);
        // The bytes of every pass are summed, so the reported throughput covers all iterations.
        bytes += r.GetDataSize();
    }
    state.SetBytesProcessed(bytes);
    unsetenv("BGETLRAM");
}
BENCHMARK(BM_ReadFile)->Arg(1010)->Arg(300000)->Unit(benchmark::kMillisecond);

// Seeking back to remembered line starts, as paging through an indexed file does.
void BM_SeekToLineStarts(benchmark::State& state) {
    const std::string& path = TestFile();
    CLineReader r;
    if (r.Open(path.c_str()) != 1) state.SkipWithError("cannot open");
    long long size = r.GetDataSize();
    char line[10000];
    long long step = 0;
    for (auto _ : state) {
        // Each step adds 7,919,000 bytes and wraps at the data size, so the seeks spread over the
        // whole file.
        step = (step + 7919 * 1000) % size;
        r.Seek(step);
        benchmark::DoNotOptimize(r.GetLine(line, sizeof line));
    }
}
BENCHMARK(BM_SeekToLineStarts);

}  // namespace
