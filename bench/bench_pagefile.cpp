// Indexing and searching a generated 100 MB page file, as the viewer does when it opens a
// long report and when a search finds nothing (every page read).
//
// The file is generated once per run in /tmp and removed at exit; with BENCH_PAGEFILE set,
// that path is used and kept, so other tools (grep -c) can be timed on the same bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Core/Graph/RecordingDrawContext.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Report/PageFormat/PageWriter.h"
#include "Viewer/PageFile.h"

namespace {

constexpr long long kFileSize = 100ll << 20;

// A summary report: a head, 68 rows of text and tags, a foot, then the page break.
void WritePage(FILE* f, int page) {
    std::fprintf(f,
                 "<!-- Position X=0.5  Y=0.5  --><Font size=14 Bold=1>Chronotally summary"
                 "</Font>&nbsp;&nbsp;Page %d<br>\r\n",
                 page);
    std::fprintf(f,
                 "<B>Category      Item                      Duration    Rate    Charge"
                 "</B><br>\r\n");
    for (int row = 0; row < 68; ++row) {
        int n = page * 68 + row;
        std::fprintf(f,
                     "Work@/Bold@    <U>Project%05d</U>\tSub-branch %02d       %2d:%02d:%02d"
                     "   %5.2f   %7.2f<br>\r\n",
                     n % 100000, row, n % 10, n % 60, (n * 7) % 60, 12.5 + row % 7,
                     (n % 1000) * 1.25);
    }
    std::fprintf(f, "<Line,0.5,10.5,8,10.5><I>Printed %d</I><br>\r\n", page);
    std::fprintf(f, "@NEWPAGE@<br>\r\n");
}

struct BenchFile {
    std::string path;
    std::string home;
    int pages = 0;
    bool keep = false;

    BenchFile() {
        char dir[] = "/tmp/bench-pagefile-home-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        home = dir;
        setenv("CHRONOTALLY_HOME", home.c_str(), 1);
        ResetAppDirCache();
        SetProgramName("FolioViewer");

        if (const char* p = getenv("BENCH_PAGEFILE")) {
            path = p;
            keep = true;
        } else {
            path = home + "/report.fpg";
        }
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        std::fprintf(f, "<FontDefault size=10 face=\"Courier New\">\r\n");
        while (std::ftell(f) < kFileSize) WritePage(f, ++pages);
        std::fprintf(f, "</font>\r\n");
        std::fclose(f);
    }
    ~BenchFile() {
        if (!keep) unlink(path.c_str());
        std::string cmd = "rm -rf '" + home + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", home.c_str());
    }
    long long Size() const {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        long long n = std::ftell(f);
        std::fclose(f);
        return n;
    }
};

const BenchFile& File() {
    static BenchFile file;
    return file;
}

void BM_IndexPageFile(benchmark::State& state) {
    const BenchFile& file = File();
    long long bytes = 0;
    for (auto _ : state) {
        CPageFile doc;
        doc.Open(file.path.c_str());
        int pages = doc.ParsePage(nullptr, PARSE_INDEX);
        if (pages != file.pages + 1) state.SkipWithError("wrong page count");
        benchmark::DoNotOptimize(pages);
        bytes += file.Size();
    }
    state.SetBytesProcessed(bytes);
    state.counters["pages"] = file.pages + 1;
}
BENCHMARK(BM_IndexPageFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The index with a given number of threads (0: line by line through the shared reader),
// to tell the scanning speed of one core from what the threads add.
void BM_PageIndexByThreads(benchmark::State& state) {
    const BenchFile& file = File();
    long long bytes = 0;
    for (auto _ : state) {
        CPageFile doc;
        doc.SetIndexWorkers(static_cast<int>(state.range(0)));
        doc.Open(file.path.c_str());
        int pages = doc.ParsePage(nullptr, PARSE_INDEX);
        if (pages != file.pages + 1) state.SkipWithError("wrong page count");
        bytes += file.Size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PageIndexByThreads)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A text that is nowhere in the file: every page is read and searched. Arguments: match
// case; the log on (each page examined is traced, as shipped) or off (the search alone).
void BM_FindMissing(benchmark::State& state) {
    const BenchFile& file = File();
    IniWriteTxt("RELEASE", "WriteLog", state.range(1) ? "YES" : "NO");
    ResetLogState();
    CPageFile doc;
    doc.Open(file.path.c_str());
    doc.ParsePage(nullptr, PARSE_INDEX);
    const int matchCase = static_cast<int>(state.range(0));
    long long bytes = 0;
    for (auto _ : state) {
        CTxt err;
        int page = doc.Find("Zebra crossing", 0, matchCase, err);
        if (page != 0) state.SkipWithError("found what is not there");
        bytes += file.Size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FindMissing)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One page drawn, as the view's paint does it once the file is indexed (a page in the middle
// of the file, on the recording context: the model's own work, without a toolkit's).
void BM_DrawPage(benchmark::State& state) {
    const BenchFile& file = File();
    CPageFile doc;
    doc.Open(file.path.c_str());
    doc.ParsePage(nullptr, PARSE_INDEX);
    doc.GoToPage(file.pages / 2, 0, 0);
    for (auto _ : state) {
        CRecordingDrawContext dc;
        doc.Paint(dc);
        benchmark::DoNotOptimize(dc.calls.size());
    }
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
