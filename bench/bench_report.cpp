// The summary report over 100,000, 1,000,000 and 10,000,000 events: preparing the text rows
// (sorting, range filter, summary lines with daily, weekly and monthly blocks), the engine's
// run over them and the written page file, in a temporary home folder with a fixed clock.
// The peak memory of each run is measured from the events in memory before it (the peak of
// the process is reset first), so the report's own share shows.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "Core/XML/XML.h"
#include "Database/DbMgr.h"
#include "Tracker/SummaryReport.h"
#include "Tracker/TrackerModel.h"
#include "bench/BenchData.h"

namespace {

class BenchHome {
  public:
    BenchHome() {
        char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
        m_path = mkdtemp(tmpl) ? tmpl : "/tmp";
        setenv("CHRONOTALLY_HOME", m_path.c_str(), 1);
        ResetAppDirCache();
        ResetLogState();
        SetProgramName("BenchReport");
        if (getcwd(m_oldCwd, sizeof m_oldCwd) == nullptr) m_oldCwd[0] = 0;
        // Reports/ and Save.xml land in the working folder.
        if (chdir(m_path.c_str()) != 0) perror("chdir");
    }
    ~BenchHome() {
        ResetLogState();
        if (m_oldCwd[0] && chdir(m_oldCwd) != 0) return;
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
    char m_oldCwd[4096];
};

const char kTasks[] =
    "<ROOT><SystemSection><Title>Bench</Title></SystemSection><CategorySection>"
    "<Category Name='Work'><Branch Name='Project1'/><Branch Name='Email' Rate='12.5'>"
    "<SubBranch Name='Inbox'/><SubBranch Name='Outbox'/></Branch></Category>"
    "<Category Name='Consulting' Rate='60'><Branch Name='ClientA'/><Branch Name='ClientB'/>"
    "</Category></CategorySection><ReportSection/></ROOT>";

struct Leaf {
    const char* category;
    const char* path;
    int level;
    float rate;
};
const Leaf kLeaves[] = {{"Work", "Work/Project1/", 1, 0.0f},
                        {"Work", "Work/Email/Inbox/", 2, 12.5f},
                        {"Work", "Work/Email/Outbox/", 2, 12.5f},
                        {"Consulting", "Consulting/ClientA/", 1, 60.0f},
                        {"Consulting", "Consulting/ClientB/", 1, 60.0f}};

// Starts the process's peak resident memory afresh from what it holds now.
void ResetPeakRss() {
    if (FILE* f = fopen("/proc/self/clear_refs", "w")) {
        fputs("5", f);
        fclose(f);
    }
}

// Resident memory of the process now, in bytes.
long long CurrentRss() {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long long kb = -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %lld kB", &kb) == 1) break;
    fclose(f);
    return kb * 1024;
}

// Events of 19:59 minutes, 25 a day from 08:00, over as many days as it takes; above a
// million, 250 a day of 3:49 minutes (the years would run out).
void AddEvents(CTrackerModel& model, int count) {
    CHLXDateTime first;
    first.SetDT(20000103u, 0u);
    const int firstDay = first.GetJulian();
    const int perDay = count > 1000000 ? 250 : 25;
    const int slotSeconds = count > 1000000 ? 230 : 1200;
    for (int i = 0; i < count; ++i) {
        const Leaf& leaf = kLeaves[i % 5];
        CHLXDateTime day;
        day.SetDTJul(firstDay + i / perDay);
        const unsigned date = static_cast<unsigned>(day.GetDate());
        const int from = 8 * 3600 + (i % perDay) * slotSeconds, to = from + slotSeconds - 1;
        CTaskEvent* e = new CTaskEvent;
        e->userId = "user1";
        e->category = leaf.category;
        e->itemPath = leaf.path;
        e->level = leaf.level;
        e->rate = leaf.rate;
        e->start.SetDT(date, static_cast<unsigned>(
                                 CHLXDateTime::GetTimeHMS(from / 3600, from / 60 % 60, from % 60)));
        e->end.SetDT(date, static_cast<unsigned>(
                               CHLXDateTime::GetTimeHMS(to / 3600, to / 60 % 60, to % 60)));
        e->durationSeconds = slotSeconds - 1;
        e->model = &model;
        model.events.Add(e);
    }
}

void BM_SummaryReport(benchmark::State& state) {
    BenchHome home;
    CClock::SetFixed(1204531200);  // 3 March 2008
    {
        CTrackerModel model;
        model.userId = "user1";
        model.filePath = (home.Path() + "/bench.krn").c_str();
        CXML xml;
        xml.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
        xml.LoadFile(kTasks, XMLTreeHook, &model.tree);
        model.systemSection = model.tree.FindTag("SystemSection", 0, 0);
        model.categorySection = model.tree.FindTag("CategorySection", 0, 0);
        model.BuildItems();
        AddEvents(model, static_cast<int>(state.range(0)));
        // What the model holds before any report: the part of the peak that is not the report's.
        state.counters["rss_events_bytes"] = static_cast<double>(CurrentRss());
        ResetPeakRss();
        model.reportParameter = "1|1|1|1|1|1|1|12|||";

        CDbMgr db;
        CTxt err;
        db.OpenConnection(CDbMgr::OptCreateMdb, err, (home.Path() + "/bench.sqlite").c_str(),
                          nullptr);
        model.accessDb = &db;
        CSummaryReport report(model);
        report.launch = [](const std::vector<std::string>&) { return 1; };
        report.AttachToDatabases();

        long long bytes = 0;
        for (auto _ : state) {
            if (report.Run("RptMain", err) < 0) {
                state.SkipWithError(static_cast<const char*>(err));
                break;
            }
            bytes = std::filesystem::file_size(static_cast<const char*>(report.lastPageFile));
        }
        state.counters["lines"] = static_cast<double>(report.engine.GetLineCount());
        state.counters["file_bytes"] = static_cast<double>(bytes);
        state.SetItemsProcessed(state.iterations() * state.range(0));
        state.counters["peak_rss_bytes"] = static_cast<double>(benchdata::PeakRss());
        model.accessDb = nullptr;
    }
    CClock::UseSystem();
}
BENCHMARK(BM_SummaryReport)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
// A million and ten million events, once each (the peak memory is that of the run).
BENCHMARK(BM_SummaryReport)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
