// CSummaryReport: the built-in definition and the owner's answers - report variables and the
// text rows of the summary report.

#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/TxtArray.h"
#include "Core/XML/PlainNode.h"
#include "Database/DbMgr.h"
#include "Database/DbTextRecordSet.h"
#include "Tracker/SummaryLines.h"
#include "Tracker/SummaryReport.h"
#include "Tracker/TrackerModel.h"

namespace {

constexpr const char* kBuiltInReport = "RptMain";
constexpr const char* kTeamReport = "RptTeam";

// Field n (from 1) of a '|' list; empty when it is not there.
std::string ParameterField(const char* parameter, int n) {
    char buf[256];
    if (strfld(parameter ? parameter : "", '|', n, n, buf, sizeof buf) < 1) return std::string();
    return buf;
}

// Counts the lines without making them.
class CCountSink : public CSummaryLineSink {
  public:
    void Line(const char*, size_t, bool) override { ++count; }
    bool CountOnly() const override { return true; }
    long long count = 0;
};

// The report's rows, made a batch ahead of the engine that writes them: Produce runs on the
// thread that prepared the report, which holds the model (and keeps the events as they are)
// until the rows are done, while the engine reads them on a thread of its own. At most
// kAhead batches wait, so the rows of a long history are never all held.
class CSummaryRowSource : public CTextRowSource {
  public:
    CSummaryRowSource(CTrackerModel& model, std::unique_ptr<SPtrArray> events,
                      std::unique_lock<std::recursive_mutex> guard)
        : m_guard(std::move(guard)), m_events(std::move(events)), m_maker(model, *m_events) {}

    bool ProducedApart() const override { return true; }

    void Produce() override {
        bool more = true;
        while (more) {
            CBatchSink sink;
            while (more && sink.batch->ends.size() < kBatch) more = m_maker.Next(sink);
            std::unique_lock<std::mutex> lock(m_mutex);
            m_space.wait(lock, [this] { return m_stop || m_ready.size() < kAhead; });
            if (m_stop) break;
            m_ready.push_back(std::move(sink.batch));
            m_filled.notify_one();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_filled.notify_all();
    }

    void Stop() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_space.notify_all();
    }

    bool More(CDbTextRecordSet& rows) override {
        std::unique_ptr<Batch> b;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_filled.wait(lock, [this] { return !m_ready.empty() || m_finished; });
            if (m_ready.empty()) return false;
            b = std::move(m_ready.front());
            m_ready.pop_front();
            m_space.notify_one();
        }
        size_t begin = 0;
        for (size_t i = 0; i < b->ends.size(); ++i) {
            rows.AddRow(b->bytes.data() + begin, b->ends[i] - begin, b->shared[i] != 0);
            begin = b->ends[i];
        }
        return !b->ends.empty();
    }

  private:
    static constexpr size_t kBatch = 1 << 14;
    static constexpr size_t kAhead = 4;

    // Rows end to end, each with its TAB, as the text record set takes them.
    struct Batch {
        std::string bytes;
        std::vector<size_t> ends;
        std::vector<char> shared;
    };
    class CBatchSink : public CSummaryLineSink {
      public:
        void Line(const char* text, size_t len, bool isShared) override {
            const size_t at = batch->bytes.size();
            batch->bytes.append(text, len);
            // A tab inside the line would split it.
            if (memchr(text, '\t', len))
                for (size_t i = at; i < batch->bytes.size(); ++i)
                    if (batch->bytes[i] == '\t') batch->bytes[i] = ' ';
            batch->bytes += '\t';
            batch->ends.push_back(batch->bytes.size());
            batch->shared.push_back(isShared ? 1 : 0);
        }
        CBatchSink() {
            // Sized once: a batch's rows are seldom longer than this on average.
            batch->bytes.reserve(kBatch * 160);
            batch->ends.reserve(kBatch);
            batch->shared.reserve(kBatch);
        }
        std::unique_ptr<Batch> batch = std::make_unique<Batch>();
    };

    std::unique_lock<std::recursive_mutex> m_guard;
    std::unique_ptr<SPtrArray> m_events;
    CSummaryLineMaker m_maker;
    std::mutex m_mutex;
    std::condition_variable m_space, m_filled;
    std::deque<std::unique_ptr<Batch>> m_ready;
    bool m_stop = false, m_finished = false;
};

// A date of the parameter text, when one is given and can be read.
bool ReadDate(const std::string& text, CHLXDateTime& out) {
    return !text.empty() && out.SetDT(text.c_str()) >= 0 && out.IsValid();
}

}  // namespace

int CSummaryReport::AddBuiltIn(const char* reportName, CTxt& err) {
    PlainNode* section = FindReportSection();
    if (!section) {
        err.Format("ReportSection not found in %s", DocumentName());
        return -1;
    }
    PlainNode* report = section->AddNode();
    if (!report) {
        err.Format("ReportSection not found in %s", DocumentName());
        return -1;
    }
    const bool team = CompareNoCase(reportName, kTeamReport, 1) == 0;
    report->SetTag("Report");
    report->AddAttr("Name", team ? kTeamReport : kBuiltInReport);
    report->AddAttr("Cmd", "Array");
    struct Child {
        const char* tag;
        const char* content;
    };
    static const Child kMain[] = {
        {"Head", ""}, {"Head", " ACTIVITY REPORT             - Created on @$sys_date @$sys_time"},
        {"Head", ""}, {"Head", " For Events between @$Rpt_Date0 and @$Rpt_Date1"},
        {"Head", ""}, {"Line", " @RptLine"},
    };
    static const Child kTeam[] = {
        {"Head", ""}, {"Head", " TEAM SUMMARY REPORT         - Created on @$sys_date @$sys_time"},
        {"Head", ""}, {"Head", " For Events between @$Rpt_Date0 and @$Rpt_Date1 by @$Rpt_GroupBy"},
        {"Head", ""}, {"Line", " @RptLine"},
    };
    for (const Child& c : team ? kTeam : kMain) {
        PlainNode* child = report->AddNode();
        if (!child) continue;
        child->SetTag(c.tag);
        child->SetContent(c.content);
    }
    // A diagnostic copy of the document as the report sees it; the report does not need it.
    CTxt saveErr;
    (void)PlainNode::SaveXML("Save.xml", saveErr, &m_model.tree, 1, nullptr);
    return 0;
}

int CSummaryReport::GetReportValue(CReportEngine*, const char* name, int, CDbRecordSet*, CTxt& out,
                                   int) {
    // Asked for "$RptProc" before every row: other names end here.
    if (!name || !name[0] || (name[1] != 's' && name[1] != 'S')) return out.GetLength();
    CHLXDateTime now;
    if (CompareNoCase(name, "$sys_time", 1) == 0) {
        now.SetNow();
        now.GetTxt(out, DTF_TIME_AMPM);
    } else if (CompareNoCase(name, "$sys_date", 1) == 0) {
        now.SetNow();
        now.GetTxt(out, DTF_MM_DD_YYYY);
    }
    return out.GetLength();
}

int CSummaryReport::PrepareReportData(CDbMgr* mgr, CDbRecordSet*, CReportEngine* reportEngine,
                                      CTxt& err, int flag) {
    if (flag != 1 || !mgr || !reportEngine) return 0;
    if (CompareNoCase(reportEngine->name, kTeamReport, 1) == 0)
        return PrepareTeamReportData(mgr, err);
    if (CompareNoCase(reportEngine->name, kBuiltInReport, 1) != 0) return 0;
    // A background generation holds the model for its whole run; the report waits for none.
    std::unique_lock<std::recursive_mutex> guard(m_model.lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        err = "Sample data is being created - try the report again when it is done";
        return -1;
    }
    CDbTextRecordSet& rows = mgr->GetTextRecordSet();
    rows.ClearAll();
    rows.AddFieldName("RptLine");

    const char* parameter = m_model.reportParameter;
    m_model.SetReportOptions(parameter);
    const std::string from = ParameterField(parameter, 9);
    const std::string to = ParameterField(parameter, 10);
    mgr->SetValue("$Rpt_Date0", from.c_str());
    mgr->SetValue("$Rpt_Date1", to.c_str());
    CHLXDateTime start, end;
    const bool hasStart = ReadDate(from, start);
    const bool hasEnd = ReadDate(to, end);

    // The events of the range in time order (filtered in place: no second list).
    auto events = std::make_unique<SPtrArray>();
    m_model.SortedEventsCopy(*events);
    if (hasStart || hasEnd) {
        int kept = 0;
        for (int i = 0; i < events->GetSize(); ++i) {
            const CTaskEvent* e = static_cast<const CTaskEvent*>((*events)[i]);
            if (hasStart && e->start.Compare(&start, 6) < 0) continue;
            if (hasEnd && e->start.Compare(&end, 6) > 0) continue;
            events->SetAt(kept++, (*events)[i]);
        }
        events->RemoveAt(kept, events->GetSize() - kept);
        if (kept == 0) events->RemoveAll();
    }
    // The lines are counted first (the engine shows row i of n), then made a batch at a
    // time as the engine reads them, so a long history's rows are never all held.
    CCountSink counter;
    MakeSummaryLines(m_model, *events, counter);
    if (counter.count > INT_MAX) {
        err = "Too many lines for one report";
        return -1;
    }
    const int count = static_cast<int>(counter.count);
    if (count > 0)
        rows.Stream(
            std::make_unique<CSummaryRowSource>(m_model, std::move(events), std::move(guard)),
            count);
    rows.CurRow = -1;
    return rows.GetRowCount();
}
