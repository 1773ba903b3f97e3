// A whole process that opens a document as File/Open does - reads the document, writes Login,
// loads the history, computes the stored range - and ends (writing Logout). bench/run.sh times
// it as a fresh process against awk over the same history. Prints the events loaded and the
// peak memory of the process.
#include <cstdio>
#include <cstdlib>

#include "Core/Runtime/AppDir.h"
#include "Tracker/TaskDocument.h"
#include "bench/BenchData.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: open_document DOCUMENT.krn\n");
        return 2;
    }
    SetProgramName("KRNMgr");
    int events = 0;
    {
        CTaskDocument doc;
        if (!doc.OnOpenDocument(argv[1])) return 1;
        events = doc.model.events.GetSize();
    }
    std::printf("events %d peak_rss_bytes %lld\n", events, benchdata::PeakRss());
    return 0;
}
