// CSummaryReport: the rows of the team summary "RptTeam", computed by the report's database.

#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Ini.h"
#include "Database/DbMgr.h"
#include "Database/DbTextRecordSet.h"
#include "Tracker/SummaryReport.h"
#include "Tracker/TeamReport.h"
#include "Tracker/TrackerModel.h"

namespace {

// A date of ReportParameter (field n), when one is given and can be read.
bool ParameterDate(const char* parameter, int n, CHLXDateTime& out, std::string& text) {
    char buf[256];
    text = strfld(parameter ? parameter : "", '|', n, n, buf, sizeof buf) > 0 ? buf : "";
    return !text.empty() && out.SetDT(text.c_str()) >= 0 && out.IsValid();
}

// Names come from every user of the team: none of them may become page-file mark-up (a tag,
// a page break or a skipped stretch) on the reader's screen or printer.
std::string PlainPageText(std::string line) {
    for (char& c : line) {
        if (c == '<') c = '[';
        if (c == '>') c = ']';
        if (c == '@') c = '#';
        if (c == '\t') c = ' ';
    }
    return line;
}

}  // namespace

int CSummaryReport::PrepareTeamReportData(CDbMgr* mgr, CTxt& err) {
    CDbTextRecordSet& rows = mgr->GetTextRecordSet();
    rows.ClearAll();
    rows.AddFieldName("RptLine");

    const char* parameter = m_model.reportParameter;
    CTeamReport report;
    std::string from, to;
    if (!ParameterDate(parameter, 9, report.from, from)) report.from.SetDT(19000101u, 0u);
    if (!ParameterDate(parameter, 10, report.to, to)) report.to.SetDT(21991231u, 235959u);
    CTxt by;
    IniReadTxt("KRNMgr", "TeamReportBy", "user", by);
    if (ParseTeamGroup(by, report.by) < 0) report.by = ETeamGroup::User;
    IniWriteTxt("KRNMgr", "TeamReportBy", TeamGroupName(report.by));
    mgr->SetValue("$Rpt_Date0", from.c_str());
    mgr->SetValue("$Rpt_Date1", to.c_str());
    mgr->SetValue("$Rpt_GroupBy", TeamGroupName(report.by));

    if (RunTeamReport(*mgr, report, err) < 0) return -1;
    // Without events the report says so ("No Data generated") instead of printing a total of 0.
    if (report.rows.empty()) return 0;
    for (const std::string& line : TeamReportLines(report)) {
        const std::string row = PlainPageText(line) + '\t';
        rows.AddRow(row.data(), row.size(), false);
    }
    rows.CurRow = 0;
    return rows.GetRowCount();
}
