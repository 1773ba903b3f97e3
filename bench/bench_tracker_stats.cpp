// Statistics over a large history: a million events over 100 items (10 categories with 9
// branches each), two years up to a fixed "now". Changing the range recomputes every item's
// total; the tooltip lists an item's events of the range.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Core/Text/Txt.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/XML.h"
#include "Tracker/TrackerModel.h"

namespace {

constexpr int kEvents = 1000000;
constexpr int kCategories = 10;
constexpr int kBranches = 9;

// The model lives in a temporary home folder of its own for the whole program.
struct Fixture {
    std::string home;
    CTrackerModel* model = nullptr;

    Fixture() {
        char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("CHRONOTALLY_HOME", home.c_str(), 1);
        if (chdir(home.c_str()) != 0) abort();
        CClock::SetFixed(1205332200);  // Wednesday 12 March 2008, around noon
        model = new CTrackerModel;

        std::string xml =
            "<ROOT><SystemSection><Title>Bench</Title></SystemSection><CategorySection>";
        for (int c = 0; c < kCategories; ++c) {
            xml += "<Category Name=\"Cat" + std::to_string(c) + "\" Rate=\"50\">";
            for (int b = 0; b < kBranches; ++b)
                xml += "<Branch Name=\"Task" + std::to_string(b) + "\"/>";
            xml += "</Category>";
        }
        xml += "</CategorySection></ROOT>";
        CXML reader;
        reader.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
        if (reader.LoadFile(xml.c_str(), XMLTreeHook, &model->tree) < 0) abort();
        model->systemSection = model->tree.FindTag("SystemSection", 0, 0);
        model->categorySection = model->tree.FindTag("CategorySection", 0, 0);
        if (model->BuildItems() != kCategories * (kBranches + 1)) abort();

        // Events in time order as the history holds them, 1 to 7200 seconds each, mostly on
        // branches, over the two years before now.
        std::mt19937 rng(42);
        CHLXDateTime t;
        t.SetDT(20060312u, 80000u);
        const int step = 2 * 365 * 86400 / kEvents;  // 63 seconds on average
        model->events.SetSize(kEvents);
        CTxt path;
        for (int i = 0; i < kEvents; ++i) {
            const int c = static_cast<int>(rng() % kCategories);
            const int b = static_cast<int>(rng() % (kBranches + 1)) - 1;  // -1: the category
            path.Format(b < 0 ? "Cat%d/" : "Cat%d/Task%d/", c, b);
            CTaskEvent* e = new CTaskEvent;
            e->model = model;
            e->userId = "user1";
            e->itemPath = path;
            e->level = b < 0 ? 0 : 1;
            e->rate = 50;
            e->start = t;
            e->durationSeconds = 1 + static_cast<int>(rng() % 7200);
            e->end = t;
            e->end.ShiftTime(e->durationSeconds);
            t.ShiftTime(1 + static_cast<int>(rng() % (2 * step)));
            model->events.Add(e);
        }
    }
    ~Fixture() {
        delete model;
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

Fixture& Get() {
    static Fixture fixture;
    return fixture;
}

void Compute(benchmark::State& state, int range) {
    CTrackerModel& model = *Get().model;
    model.SetRangeAndCompute(range, nullptr, nullptr);  // the index is built once
    for (auto _ : state)
        benchmark::DoNotOptimize(model.SetRangeAndCompute(range, nullptr, nullptr));
    CTaskItem* top = CTaskItem::FromNode(model.categorySection->GetChild(0));
    state.counters["cat0_seconds"] = top ? top->totalSeconds : -1;
}

void BM_SetRange_ThisWeek(benchmark::State& state) {
    Compute(state, CTrackerModel::RANGE_THIS_WEEK);
}
void BM_SetRange_ThisYear(benchmark::State& state) {
    Compute(state, CTrackerModel::RANGE_THIS_YEAR);
}
void BM_SetRange_AllData(benchmark::State& state) {
    Compute(state, CTrackerModel::RANGE_ALL_DATA);
}

// The first range after the history was loaded: the index is built from scratch.
void BM_SetRange_AllData_FreshIndex(benchmark::State& state) {
    CTrackerModel& model = *Get().model;
    for (auto _ : state) {
        model.EventStore().DropIndex();
        benchmark::DoNotOptimize(
            model.SetRangeAndCompute(CTrackerModel::RANGE_ALL_DATA, nullptr, nullptr));
    }
}

// The tooltip of a category over all data: 100,000 matching events, 19 of them listed.
void BM_Tooltip_AllData(benchmark::State& state) {
    CTrackerModel& model = *Get().model;
    model.SetRangeAndCompute(CTrackerModel::RANGE_ALL_DATA, nullptr, nullptr);
    CTaskItem* top = CTaskItem::FromNode(model.categorySection->GetChild(0));
    CTxt out;
    for (auto _ : state) benchmark::DoNotOptimize(model.GetEventList(top, out, 1));
}

}  // namespace

BENCHMARK(BM_SetRange_ThisWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetRange_ThisYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetRange_AllData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetRange_AllData_FreshIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tooltip_AllData)->Unit(benchmark::kMillisecond);
