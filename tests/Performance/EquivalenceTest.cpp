// The same results before and after the speed work: a fixed generated history is loaded,
// its statistics computed for every range, its tooltip lists and summary report built, and
// the report's page file indexed and searched; each result is hashed and compared with the
// hashes in tests/data/performance/golden.txt (CHRONOTALLY_UPDATE_GOLDEN=1 rewrites them).

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Database/DbMgr.h"
#include "Tracker/SummaryReport.h"
#include "Viewer/PageFile.h"
#include "tests/Performance/HistoryGen.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

const std::string kGolden = CHRONOTALLY_TEST_DATA "/performance/golden.txt";

std::map<std::string, std::string> ReadGolden() {
    std::map<std::string, std::string> out;
    std::ifstream in(kGolden);
    std::string key, value;
    while (in >> key >> value) out[key] = value;
    return out;
}

class Equivalence : public HomeTest {
  protected:
    // 16 January 2008, a Wednesday, at noon; the history runs on to early February.
    Equivalence() : tz("UTC"), clock(LocalTime(2008, 1, 16, 12, 0, 0)) {}

    void SetUp() override {
        IniWriteTxt("Database", "DbErrBox", "NO");
        model = std::make_unique<CTrackerModel>();
        model->userId = "user1";
        model->totalsInHours = 0;  // the golden lists are in the history's form
        model->filePath = home.File("tasks.krn").c_str();
        ASSERT_EQ(LoadTaskText(*model, histgen::TasksXml().c_str()), 0);
        histgen::Options o;
        o.events = 20000;
        o.seed = 7;
        o.damaged = true;
        o.averageStep = 3000;
        ASSERT_TRUE(histgen::WriteHistory(home.File("tasks.csv"), o));
    }
    void TearDown() override { model->accessDb = nullptr; }

    void Check(const std::string& key, const histgen::Hash& h) {
        results[key] = h.Hex();
        if (std::getenv("CHRONOTALLY_UPDATE_GOLDEN")) return;
        const auto it = golden.find(key);
        ASSERT_NE(it, golden.end()) << key << " has no golden hash";
        EXPECT_EQ(h.Hex(), it->second) << key;
    }
    void WriteGoldenWhenAsked() {
        if (!std::getenv("CHRONOTALLY_UPDATE_GOLDEN")) return;
        std::map<std::string, std::string> all = ReadGolden();
        for (const auto& [k, v] : results) all[k] = v;
        std::ofstream out(kGolden);
        for (const auto& [k, v] : all) out << k << ' ' << v << '\n';
    }

    // Every item's path, level and total.
    void AddTotals(histgen::Hash& h) {
        for (int id = 1; id <= model->tree.GetNumNode(); ++id) {
            CTaskItem* item = model->ItemOfNode(static_cast<unsigned long>(id));
            if (!item) continue;
            CTxt path;
            item->GetItemPath(path);
            h.Add(static_cast<const char*>(path));
            h.Add(static_cast<long long>(item->level));
            h.Add(static_cast<long long>(item->totalSeconds));
        }
    }

    // The loaded events, each field and the item it finds.
    histgen::Hash HashEvents(int lines) {
        histgen::Hash h;
        h.Add(static_cast<long long>(lines));
        h.Add(static_cast<long long>(model->events.GetSize()));
        for (int i = 0; i < model->events.GetSize(); ++i) {
            const CTaskEvent* e = static_cast<const CTaskEvent*>(model->events[i]);
            h.Add(e->userId.c_str());
            h.Add(e->category.c_str());
            h.Add(e->itemPath.c_str());
            h.Add(static_cast<long long>(e->start.GetDate()) * 1000000 + e->start.GetTime());
            h.Add(static_cast<long long>(e->end.GetDate()) * 1000000 + e->end.GetTime());
            h.Add(static_cast<long long>(e->end.IsEmpty()));
            h.Add(static_cast<long long>(e->durationSeconds));
            h.Add(static_cast<long long>(e->level));
            h.Add(static_cast<long long>(e->rate * 1000));
            h.Add(static_cast<long long>(e->model == model.get()));
            CTaskItem* item = model->FindItemForEvent(e);
            CTxt path;
            if (item) item->GetItemPath(path);
            h.Add(static_cast<const char*>(path));
        }
        return h;
    }

    // The summary report over all data with every column and summary: the page file written.
    std::string WriteSummary() {
        CTxt error;
        CDbMgr db;
        EXPECT_GE(db.OpenConnection(CDbMgr::OptCreateMdb, error, home.File("tasks.sqlite").c_str(),
                                    nullptr),
                  0)
            << error;
        model->accessDb = &db;
        CSummaryReport report(*model);
        report.launch = [](const std::vector<std::string>&) { return 1; };
        report.AttachToDatabases();
        model->reportParameter = "1|1|1|1|1|1|1|12|||";
        EXPECT_EQ(report.Run("RptMain", error), 0) << error;
        model->accessDb = nullptr;
        return home.File(static_cast<const char*>(report.lastPageFile));
    }

    // The viewer's index of a page file, and finds forward and back.
    histgen::Hash HashPageIndex(const std::string& pageFile, int& pages) {
        SetProgramName("FolioViewer");
        CPageFile doc;
        doc.Open(pageFile.c_str());
        pages = doc.ParsePage(nullptr, PARSE_INDEX);
        histgen::Hash h;
        h.Add(static_cast<long long>(pages));
        for (int p = 1; p <= pages; ++p) h.Add(doc.GetPageOffset(p));
        for (const char* text : {"Sub2", "cat9", "nowhere at all"}) {
            for (int matchCase : {0, 1}) {
                CTxt err;
                h.Add(static_cast<long long>(doc.Find(text, 0, matchCase, err)));
                h.Add(doc.GetFindOffset());
            }
        }
        return h;
    }

    CScopedTimeZone tz;
    CFixedClock clock;
    std::unique_ptr<CTrackerModel> model;
    std::map<std::string, std::string> golden = ReadGolden();
    std::map<std::string, std::string> results;
};

TEST_F(Equivalence, LoadedEventsRangesListsReportAndPageIndex) {
    CTxt error;
    const int lines = model->LoadEvents(error);
    ASSERT_GT(lines, 20000) << error;
    EXPECT_LT(model->events.GetSize(), 20000);  // the damaged lines are gone
    Check("events", HashEvents(lines));

    // Every range but the prompted one, and a custom range of two weeks.
    for (int range = CTrackerModel::RANGE_TODAY; range <= CTrackerModel::RANGE_ALL_DATA; ++range) {
        histgen::Hash h;
        h.Add(static_cast<long long>(model->SetRangeAndCompute(range, nullptr, nullptr)));
        AddTotals(h);
        Check("range" + std::to_string(range), h);
    }
    {
        CHLXDateTime from, to;
        from.SetDT(20070301u, 0u);
        to.SetDT(20070314u, 235959u);
        histgen::Hash h;
        h.Add(static_cast<long long>(
            model->SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &from, &to)));
        AddTotals(h);
        Check("range_custom", h);
    }

    // Tooltip lists, limited and whole, of a category, a branch and a sub-branch.
    for (int range : {CTrackerModel::RANGE_THIS_MONTH, CTrackerModel::RANGE_ALL_DATA}) {
        model->SetRangeAndCompute(range, nullptr, nullptr);
        histgen::Hash h;
        for (const char* path : {"Cat3/", "Cat3/Task4/", "Cat2/Task3/Sub1/"}) {
            int level = -1;
            for (const char* p = path; *p; ++p) level += *p == '/';
            CTaskItem* item = model->FindItemByPath(level, path);
            ASSERT_NE(item, nullptr) << path;
            for (int limited : {1, 0}) {
                CTxt out;
                h.Add(static_cast<long long>(model->GetEventList(item, out, limited)));
                h.Add(static_cast<const char*>(out));
            }
        }
        Check("eventlist" + std::to_string(range), h);
    }

    const std::string pageFile = WriteSummary();
    const std::string written = ReadFileText(pageFile);
    ASSERT_GT(written.size(), 100000u);
    {
        histgen::Hash h;
        h.Add(written);
        Check("summary", h);
    }
    int pages = 0;
    const histgen::Hash index = HashPageIndex(pageFile, pages);
    ASSERT_GT(pages, 10);
    Check("pageindex", index);
    WriteGoldenWhenAsked();
}

// A history long enough that the range index is built by several threads.
TEST_F(Equivalence, RangesOverALongHistory) {
    histgen::Options o;
    o.events = 250000;
    o.seed = 11;
    o.averageStep = 240;
    ASSERT_TRUE(histgen::WriteHistory(home.File("tasks.csv"), o));
    CTxt error;
    ASSERT_GT(model->LoadEvents(error), 250000) << error;
    histgen::Hash h;
    for (int range = CTrackerModel::RANGE_TODAY; range <= CTrackerModel::RANGE_ALL_DATA; ++range) {
        model->EventStore().DropIndex();  // built afresh for each range
        h.Add(static_cast<long long>(model->SetRangeAndCompute(range, nullptr, nullptr)));
        AddTotals(h);
    }
    for (const char* path : {"Cat5/", "Cat5/Task6/"}) {
        int level = -1;
        for (const char* p = path; *p; ++p) level += *p == '/';
        CTxt out;
        h.Add(static_cast<long long>(
            model->GetEventList(model->FindItemByPath(level, path), out, 1)));
        h.Add(static_cast<const char*>(out));
    }
    Check("long_history_ranges", h);
    WriteGoldenWhenAsked();
}

// The same on ten times the events, over more than two years: the loaded events, the totals
// of every range, the summary report's bytes and its page index.
TEST_F(Equivalence, ALargerHistory) {
    histgen::Options o;
    o.events = 200000;
    o.seed = 13;
    o.damaged = true;
    o.averageStep = 400;
    o.firstSecond = histgen::DaysFromCivil(2005, 6, 1) * 86400 + 8 * 3600;
    ASSERT_TRUE(histgen::WriteHistory(home.File("tasks.csv"), o));
    CTxt error;
    const int lines = model->LoadEvents(error);
    ASSERT_GT(lines, 200000) << error;
    Check("large_events", HashEvents(lines));
    histgen::Hash ranges;
    for (int range = CTrackerModel::RANGE_TODAY; range <= CTrackerModel::RANGE_ALL_DATA; ++range) {
        ranges.Add(static_cast<long long>(model->SetRangeAndCompute(range, nullptr, nullptr)));
        AddTotals(ranges);
    }
    Check("large_ranges", ranges);
    const std::string pageFile = WriteSummary();
    histgen::Hash summary;
    summary.Add(ReadFileText(pageFile));
    Check("large_summary", summary);
    int pages = 0;
    Check("large_pageindex", HashPageIndex(pageFile, pages));
    EXPECT_GT(pages, 1000);
    WriteGoldenWhenAsked();
}

}  // namespace
