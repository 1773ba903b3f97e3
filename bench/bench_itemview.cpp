// The item view's paint of a tree of 300 items (20 categories, each with 7 branches of one
// sub-branch) with an interval running, as the live timer repaints it every second: through
// the recording context (the painter's own work) and through a QPainter on an offscreen
// QImage of 1280 x 800.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Graph/HLXGraph.h"
#include "Core/Graph/RecordingDrawContext.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "Core/XML/XML.h"
#include "Platform/Qt/QtDrawContext.h"
#include "Tracker/ItemPaint.h"
#include "Tracker/TrackerModel.h"
#include "Tracker/TrackerView.h"

namespace {

// The painter only asks whether there is a window.
class CNoWindow : public CTrackerView {
  public:
    // These overrides do nothing, and ShowsTips returns false, so painting never shows a tip.
    void WindowCommand(int, CTaskItem*) override {}
    bool ShowsTips() const override { return false; }
    void ShowTip() override {}
};

struct Fixture {
    std::string home;
    CTrackerModel* model = nullptr;
    CNoWindow viewStandIn;
    int items = 0;

    Fixture() {
        char tmpl[] = "/tmp/chronotally-bench-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("CHRONOTALLY_HOME", home.c_str(), 1);
        ResetAppDirCache();
        ResetLogState();
        if (chdir(home.c_str()) != 0) abort();
        // The clock is fixed before Select so that the selected item's interval starts at this
        // instant; it is then moved 125 s ahead so the first paint shows a running time.
        CClock::SetFixed(1205323200);
        // The graph singleton is set up before any paint; the destructor releases it with the same
        // argument 1.
        CHLXGraph* graph = CHLXGraph::Instance();
        graph->InitIniKRN(0);
        graph->InitObjects(1);
        model = new CTrackerModel;
        model->userId = "user1";
        model->filePath = (home + "/tasks.krn").c_str();
        std::string xml =
            "<ROOT><SystemSection><Title>Bench</Title></SystemSection><CategorySection>";
        for (int c = 0; c < 20; ++c) {
            xml += "<Category Name=\"Category " + std::to_string(c) + "\">";
            for (int b = 0; b < 7; ++b)
                xml += "<Branch Name=\"Branch " + std::to_string(b) +
                       "\"><SubBranch Name=\"Sub\"/></Branch>";
            xml += "</Category>";
        }
        xml += "</CategorySection></ROOT>";
        CXML reader;
        reader.SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
        if (reader.LoadFile(xml.c_str(), XMLTreeHook, &model->tree) < 0) abort();
        model->systemSection = model->tree.FindTag("SystemSection", 0, 0);
        model->categorySection = model->tree.FindTag("CategorySection", 0, 0);
        // BuildItems's return value is kept and reported as the items counter of both benchmarks.
        items = model->BuildItems();
        // The painter only asks whether there is a view.
        model->view = &viewStandIn;
        // Selecting the level-2 path starts the interval that the paint shows as running.
        model->Select(model->FindItemByPath(2, "Category 3/Branch 2/Sub/"), 1);
        CClock::SetFixed(1205323200 + 125);
    }
    ~Fixture() {
        model->view = nullptr;
        delete model;
        CHLXGraph::Release(1);
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

// The fixture is created on first use and deleted in main after the benchmark library shuts down.
Fixture* g_fixture = nullptr;

Fixture& Get() {
    if (!g_fixture) g_fixture = new Fixture;
    return *g_fixture;
}

// Both benchmarks paint with the same default-constructed screen settings.
const CItemViewScreen kScreen;

void BM_Paint300Items_Recording(benchmark::State& state) {
    Fixture& f = Get();
    // The recording context's default capabilities are kept and only the size is changed, so both
    // benchmarks paint the same 1280 x 800 area.
    CDeviceCaps caps = CRecordingDrawContext().GetDeviceCaps();
    caps.width = 1280;
    caps.height = 800;
    int second = 0;
    for (auto _ : state) {
        // Each iteration moves the clock one more second, to 126 s, 127 s and so on, so every
        // paint shows a new running time, as a tick does.
        CClock::SetFixed(1205323200 + 125 + (++second));  // the timer's tick
        CRecordingDrawContext dc(caps);
        benchmark::DoNotOptimize(PaintItemView(*f.model, dc, kScreen));
    }
    state.counters["items"] = f.items;
}
BENCHMARK(BM_Paint300Items_Recording)->Unit(benchmark::kMillisecond);

void BM_Paint300Items_QImage(benchmark::State& state) {
    Fixture& f = Get();
    // Qt requires argc and argv to stay valid for the whole life of the application, so they are
    // static like the app itself, which is made once across runs.
    static int argc = 1;
    static char name[] = "bench_itemview";
    static char* argv[] = {name, nullptr};
    // The last argument 0 keeps any platform already set in the environment; offscreen needs no
    // display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    // One image is reused and never cleared, so each paint draws over the previous one.
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    CDeviceCaps caps;
    caps.width = 1280;
    caps.height = 800;
    int second = 0;
    for (auto _ : state) {
        CClock::SetFixed(1205323200 + 125 + (++second));
        // A new painter for each iteration, ended at the end of that iteration.
        QPainter painter(&image);
        CQtDrawContext dc(painter, caps);
        benchmark::DoNotOptimize(PaintItemView(*f.model, dc, kScreen));
    }
    state.counters["items"] = f.items;
}
BENCHMARK(BM_Paint300Items_QImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The model ends before the program's static objects do (its end still writes to its outputs).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_fixture;
    return 0;
}
