// The XML reader over a generated 10 MB task document, from memory and from a file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Core/XML/XML.h"

namespace {

// Categories with branches and sub-branches, attributes, entities and text, as the tracker
// writes them, repeated up to size bytes.
std::string MakeDocument(size_t size) {
    // The document opens with a comment and a title holding an entity, so the reader meets those
    // before the repeated categories.
    std::string doc = "<!-- generated -->\r\n<ROOT>\r\n   <SystemSection>\r\n";
    doc += "      <Title>Bench &amp; more</Title>\r\n   </SystemSection>\r\n";
    doc += "   <CategorySection>\r\n";
    char line[256];
    // Whole categories are appended until the size is reached, so the result can run past size by
    // up to one category: its line, 8 branches and 32 sub-branch lines.
    for (int c = 0; doc.size() < size; c++) {
        snprintf(line, sizeof(line),
                 "      <Category Name=\"Category %d\" Color=\"128,255,128\" Rate=\"%d.50\">\r\n",
                 c, c % 90);
        doc += line;
        for (int b = 0; b < 8; b++) {
            snprintf(line, sizeof(line), "         <Branch Name=\"Branch %d/%d\" Rate=\"12\">\r\n",
                     c, b);
            doc += line;
            for (int s = 0; s < 4; s++) {
                snprintf(line, sizeof(line),
                         "            <SubBranch Name=\"Sub &lt;%d&gt;\">Notes %d</SubBranch>\r\n",
                         s, s);
                doc += line;
            }
            doc += "         </Branch>\r\n";
        }
        doc += "      </Category>\r\n";
    }
    doc += "   </CategorySection>\r\n   <ReportSection>\r\n   </ReportSection>\r\n</ROOT>\r\n";
    return doc;
}

// Built once on first use and shared by both benchmarks, so they read the same bytes and the
// generation runs only once.
const std::string& Document() {
    static const std::string doc = MakeDocument(10 * 1024 * 1024);
    return doc;
}

// Callback given to LoadFile: it adds one to the long that user points to on each call and returns
// 0.
int CountEvents(CXML*, void* user) {
    ++*static_cast<long*>(user);
    return 0;
}

void BM_ReadFromMemory(benchmark::State& state) {
    const std::string& doc = Document();
    CXML* xml = new CXML;
    xml->SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    long events = 0;
    for (auto _ : state) {
        // Reset each iteration so the counter reports the calls of a single load, not the sum over
        // all iterations.
        events = 0;
        if (xml->LoadFile(doc.c_str(), CountEvents, &events) != 0) state.SkipWithError("load");
    }
    // The document length per iteration gives the reader's throughput in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    state.counters["events"] = static_cast<double>(events);
    delete xml;
}
BENCHMARK(BM_ReadFromMemory)->Unit(benchmark::kMillisecond);

void BM_ReadFromFile(benchmark::State& state) {
    const std::string& doc = Document();
    char path[] = "/tmp/bench_xml_reader-XXXXXX";
    int fd = mkstemp(path);
    // A failed or short write skips the run, since a partial file would time a different document.
    if (fd < 0 || write(fd, doc.data(), doc.size()) != static_cast<ssize_t>(doc.size())) {
        state.SkipWithError("cannot write the document");
        return;
    }
    close(fd);
    CXML* xml = new CXML;
    // Unlike the memory benchmark, XML_FLG_FROM_MEMORY is left out and LoadFile gets the file's
    // path.
    xml->SetFlg(XML_FLG_NO_ERROR_BOX);
    long events = 0;
    for (auto _ : state) {
        events = 0;
        if (xml->LoadFile(path, CountEvents, &events) != 0) state.SkipWithError("load");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    delete xml;
    unlink(path);
}
BENCHMARK(BM_ReadFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
