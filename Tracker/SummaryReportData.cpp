// CSummaryReport: the built-in definition and the owner's answers - report variables and the
// text rows of the summary report.

#include <cstring>
#include <mutex>
#include <string>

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

// Summary lines as text rows of one field each.
class CRowSink : public CSummaryLineSink {
  public:
    explicit CRowSink(CDbTextRecordSet& rows) : m_rows(rows) {}
    void Line(const char* text, size_t len, bool shared) override {
        // A tab inside the line would split it.
        m_row.assign(text, len);
        if (memchr(text, '\t', len))
            for (char& c : m_row)
                if (c == '\t') c = ' ';
        m_row += '\t';
        m_rows.AddRow(m_row.data(), m_row.size(), shared);
    }

  private:
    CDbTextRecordSet& m_rows;
    std::string m_row;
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

    SPtrArray sorted, kept;
    m_model.SortedEventsCopy(sorted);
    SPtrArray* events = &sorted;
    if (hasStart || hasEnd) {
        for (int i = 0; i < sorted.GetSize(); ++i) {
            const CTaskEvent* e = static_cast<const CTaskEvent*>(sorted[i]);
            if (hasStart && e->start.Compare(&start, 6) < 0) continue;
            if (hasEnd && e->start.Compare(&end, 6) > 0) continue;
            kept.Add(sorted[i]);
        }
        sorted.RemoveAll();
        events = &kept;
    }
    // The lines go straight into the rows.
    CRowSink sink(rows);
    MakeSummaryLines(m_model, *events, sink);
    rows.CurRow = rows.GetRowCount() > 0 ? 0 : -1;
    return rows.GetRowCount();
}
