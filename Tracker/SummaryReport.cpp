// CSummaryReport: finding and running a report definition, the page file and the viewer.

#include "Tracker/SummaryReport.h"

#include <unistd.h>

#include <climits>
#include <system_error>
#include <thread>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Launch.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/XML/PlainNode.h"
#include "Database/DbCond.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Database/DbTextRecordSet.h"
#include "Tracker/ChartPage.h"
#include "Tracker/TrackerModel.h"

namespace {

constexpr const char* kBuiltInReport = "RptMain";
constexpr const char* kTeamReport = "RptTeam";
// Used when the ini has no ReportParameter.
constexpr const char* kDefaultParameter = "1|0|1|1|1|1|0|3|";

// The wait cursor for the length of a run.
class CWaitCursor {
  public:
    CWaitCursor() { GetUiHost().SetWaitCursor(1); }
    ~CWaitCursor() { GetUiHost().SetWaitCursor(0); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Gives null for a missing or closed manager, so RunOnce can fall through to the next one.
CDbMgr* OpenManager(CDbMgr* mgr) {
    return mgr && mgr->IsOpen() ? mgr : nullptr;
}

}  // namespace

CSummaryReport::CSummaryReport(CTrackerModel& model) : m_model(model) {
    // Starts the viewer through LaunchArgs. StartViewer launches nothing while launch is empty, so
    // this member can be replaced.
    launch = [](const std::vector<std::string>& argv) { return LaunchArgs(argv, 0, 1); };
}

PlainNode* CSummaryReport::FindReportSection() const {
    return m_model.tree.FindTag("ReportSection", 0, 0);
}

// filePath when set, otherwise the title. Used only to name the document in error texts.
const char* CSummaryReport::DocumentName() const {
    return m_model.filePath.IsFilled() ? static_cast<const char*>(m_model.filePath)
                                       : static_cast<const char*>(m_model.title);
}

// Each database manager that exists gets this report as its owner; RunOnce later asks the manager
// for its owner to prepare report data.
void CSummaryReport::AttachToDatabases() {
    if (m_model.accessDb) m_model.accessDb->SetOwner(this);
    if (m_model.odbcDb) m_model.odbcDb->SetOwner(this);
}

int CSummaryReport::ViewSummaryReport() {
    // ReportParameter is read again at every run, so a changed ini value applies to the next
    // report.
    IniReadTxt("KRNMgr", "ReportParameter", kDefaultParameter, m_model.reportParameter);
    CTxt err;
    const int rc = Run(kBuiltInReport, err);
    if (rc < 0) GetUiHost().MessageBox(err, GetProgramTitle(), MB_OK | MB_ICONERROR);
    return rc;
}

int CSummaryReport::ViewTeamReport() {
    IniReadTxt("KRNMgr", "ReportParameter", kDefaultParameter, m_model.reportParameter);
    CTxt err;
    const int rc = Run(kTeamReport, err);
    if (rc < 0) GetUiHost().MessageBox(err, GetProgramTitle(), MB_OK | MB_ICONERROR);
    return rc;
}

int CSummaryReport::Run(const char* reportName, CTxt& err) {
    // The cursor stays for the whole run, including the retry after a built-in definition has been
    // added.
    CWaitCursor wait;
    return RunOnce(reportName ? reportName : "", err, 0);
}

// addedBuiltIn stops a loop. After one AddBuiltIn the retry runs with 1, and if the definition is
// still missing it ends with "not found" (-2).
int CSummaryReport::RunOnce(const char* reportName, CTxt& err, int addedBuiltIn) {
    PlainNode* section = FindReportSection();
    if (!section) {
        err.Format("ReportSection not found in %s", DocumentName());
        return -1;
    }
    engine.Reset(0);
    // The ODBC manager is used when open; otherwise the Access one.
    CDbMgr* mgr = OpenManager(m_model.odbcDb);
    if (!mgr) mgr = OpenManager(m_model.accessDb);
    if (!mgr) {
        err.Format("Database Connection not found in %s", DocumentName());
        return -2;
    }
    engine.SetDbMgr(mgr);

    PlainNode* definition = nullptr;
    // The first "Report" child whose Name matches wins; tag and name are compared without case.
    for (int i = 0; i < section->GetNumChildren() && !definition; ++i) {
        PlainNode* child = section->GetChild(i);
        if (!child || CompareNoCase(child->GetTag(), "Report", 1) != 0) continue;
        CTxt childName;
        child->GetAttrText("Name", childName);
        if (CompareNoCase(childName, reportName, 1) == 0) definition = child;
    }
    if (!definition) {
        if (!addedBuiltIn && (CompareNoCase(reportName, kBuiltInReport, 1) == 0 ||
                              CompareNoCase(reportName, kTeamReport, 1) == 0)) {
            if (AddBuiltIn(reportName, err) < 0) return -3;
            return RunOnce(reportName, err, 1);
        }
        err.Format("Report '%s' not found in %s", reportName, DocumentName());
        return -2;
    }
    if (engine.LoadDefinition(definition, err) < 0) return -3;

    CTxt table, sql, cmd;
    definition->GetAttrText("Table", table);
    definition->GetAttrText("SQL", sql);
    definition->GetAttrText("Cmd", cmd);
    // The table is checked only when the definition names one.
    if (table.IsFilled() && !mgr->FindTable(table)) {
        err.Format("Report Table '%s' not found in %s", static_cast<const char*>(table),
                   DocumentName());
        return -3;
    }
    CDbRecordSet rs;
    bool haveRows = false;
    CTxt statement;
    if (sql.IsFilled()) {
        ExpandFieldRefs(mgr, nullptr, sql, statement);
        mgr->AdaptSQL(statement);
        // A statement starting with "SELECT " opens without a table. Any other statement opens on
        // the definition's table, which is then set on the record set.
        const bool select = CompareNoCase("SELECT ", statement, 2) == 0;
        LOGTRACE("SchedRpt", 12, "Rpt=%s, SQL=%s", reportName, static_cast<const char*>(statement));
        if (mgr->OpenQuery(rs, select ? nullptr : static_cast<const char*>(table), err, statement,
                           "", DBRS_COUNT) < 0)
            return -2;
        if (!select) rs.SetTable(mgr->FindTable(table));
        haveRows = true;
    }
    // The rows, and with them the model's lock of a streamed report, go when the run ends.
    struct CRowsDone {
        CDbTextRecordSet& rows;
        ~CRowsDone() { rows.Clear(); }
    } rowsDone{mgr->GetTextRecordSet()};
    if (CReportOwner* owner = mgr->GetOwner()) {
        // Rows left over from an earlier run are removed before the owner fills the set again.
        mgr->GetTextRecordSet().ClearAll();
        if (owner->PrepareReportData(mgr, haveRows ? &rs : nullptr, &engine, err, 1) < 0) return -2;
    }
    // With Cmd "Array" the rows come from the text record set; otherwise they come from the SQL's
    // record set.
    const bool array = CompareNoCase(cmd, "Array", 1) == 0;
    if (array && mgr->GetTextRecordSet().GetRowCount() == 0) {
        err.Format(
            "No Data generated for Report %s (Try again with different Input)\r\n\r\n"
            "(Table=%s, SQL=%s)",
            reportName, static_cast<const char*>(table), static_cast<const char*>(sql));
        return -3;
    }
    // Without an SQL statement a non-array report has no rows and ends here with -3.
    if (!array && (!haveRows || rs.GetRecordCount() < 1)) {
        err.Format(
            "No Data found for Report %s (Try again with different Input)\r\n\r\n"
            "(Table=%s, SQL=%s)",
            reportName, static_cast<const char*>(table), static_cast<const char*>(sql));
        return -3;
    }

    CHLXDateTime now;
    now.SetNow();
    CTxt stamp, file;
    now.GetTxt(stamp, DTF_STAMP);
    // The page file goes under Reports/ with the DTF_STAMP text in its name; the team report gets
    // its own prefix.
    file.Format(CompareNoCase(reportName, kTeamReport, 1) == 0 ? "Reports/TeamSummary_%s.fpg"
                                                               : "Reports/Summary_%s.fpg",
                static_cast<const char*>(stamp));
    CTextRowSource* source = array ? mgr->GetTextRecordSet().Source() : nullptr;
    int rc = 0;
    // The rows are produced on this thread while the engine runs on the writer thread. The writer
    // calls Stop once Run returns, whether or not it succeeded. rc and err are captured by
    // reference and read only after the join.
    if (source && source->ProducedApart()) {
        // The rows are made here, where the model is held, while the engine writes them out
        // on a thread of its own.
        try {
            std::thread writer([&]() {
                rc = engine.Run(nullptr, file, 0, err, 1);
                source->Stop();
            });
            source->Produce();
            writer.join();
        } catch (const std::system_error& e) {
            err.Format("Cannot start the report's writer (%s)", e.what());
            return -3;
        }
    } else {
        rc = engine.Run(array ? nullptr : &rs, file, 0, err, 1);
    }
    if (rc < 0) return -3;
    // The chart page goes into the same page file, and only when field 11 of ReportParameter is 1.
    if (ChartPageWanted() && AddChartPage(file, err) < 0) return -3;
    // lastPageFile changes only after a fully successful run.
    lastPageFile = file;
    StartViewer(file);
    return 0;
}

// The viewer beside the program is used when it is executable; otherwise the bare name is
// launched.
std::string CSummaryReport::FindViewer(const char* programDir) {
    if (programDir && *programDir) {
        std::string beside = programDir;
        if (beside.back() != '/') beside += '/';
        beside += "FolioViewer";
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    return "FolioViewer";
}

void CSummaryReport::StartViewer(const char* pageFile) {
    CTxt dir;
    CTxt::GetExeName(dir, 4);
    std::string path = pageFile;
    // The viewer may settle in another folder before it opens the file.
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    if (launch) launch({FindViewer(dir), path});
}

bool CSummaryReport::ChartPageWanted() const {
    // Field 11 of ReportParameter.
    char field[16];
    // kDefaultParameter has only eight '|'-separated fields.
    return strfld(m_model.reportParameter, '|', 11, 11, field, sizeof field) > 0 &&
           atoi(field) == 1;
}

int CSummaryReport::AddChartPage(const char* pageFile, CTxt& err) {
    CHLXDateTime from, to;
    char field[64];
    // Fields 9 and 10 hold the range. An empty field leaves its date unset, and that part is left
    // out of the title.
    if (strfld(m_model.reportParameter, '|', 9, 9, field, sizeof field) > 0) from.SetDT(field);
    if (strfld(m_model.reportParameter, '|', 10, 10, field, sizeof field) > 0) to.SetDT(field);
    CHLXDateTime now;
    now.SetNow();
    CChartData data;
    BuildChartData(m_model, from, to, now, data);
    std::string title = "Time at a glance";
    CTxt text;
    if (from.IsFilled())
        title += " from " + std::string(from.GetTxt(text, DTF_MM_DD_YYYY) > 0 ? text : "");
    if (to.IsFilled())
        title += " to " + std::string(to.GetTxt(text, DTF_MM_DD_YYYY) > 0 ? text : "");
    std::string why;
    // The chart is built from the model's events between from and to. InsertChartPage's reason
    // text becomes err.
    if (InsertChartPage(pageFile, ChartPageLines(data, title), why) < 0) {
        err = why.c_str();
        return -1;
    }
    return 0;
}
