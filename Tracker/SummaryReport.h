#pragma once
// CSummaryReport: the tracker's summary report. It finds a report definition in the document's
// ReportSection (adding the built-in "RptMain" when it is missing), runs the report engine over
// the open event database, writes "Reports/Summary_<date>_<time>.fpg" and starts FolioViewer on
// it. As the report owner of the event databases it answers the report variables and turns the
// events of the chosen range into the text rows of "RptMain".
//
// One object lives beside the model of a document; the program gives it to the model's
// databases as their owner (AttachToDatabases) whenever they are opened.

#include <functional>
#include <string>
#include <vector>

#include "Core/Text/Txt.h"
#include "Database/ReportOwner.h"
#include "Report/ReportEngine.h"

class CTrackerModel;
class PlainNode;

class CSummaryReport : public CReportOwner {
  public:
    explicit CSummaryReport(CTrackerModel& model);
    CSummaryReport(const CSummaryReport&) = delete;
    CSummaryReport& operator=(const CSummaryReport&) = delete;

    // Appends the built-in definition "RptMain" to the document's ReportSection (in memory
    // only) and writes the whole tree to "Save.xml" in the working folder. 0; -1 with
    // "ReportSection not found in %s" when the document has no ReportSection.
    int AddBuiltInDefinition(CTxt& err) { return AddBuiltIn("RptMain", err); }
    // Runs the report of that name. 0: the page file is written (lastPageFile) and the viewer
    // started; -1 no ReportSection, -2 no connection, no such report, rows not opened or not
    // prepared; -3 no table, no rows, definition not loaded or the engine failed. err holds
    // the message; nothing is written and nothing started on failure.
    int Run(const char* reportName, CTxt& err);
    // "View Summary &Report": loads the setting ReportParameter into the model and runs
    // "RptMain"; a failure is shown in an error box. Run's result.
    int ViewSummaryReport();
    // The same for "Team Summary": the report "RptTeam" over the range of ReportParameter,
    // grouped by the setting TeamReportBy, computed by the database (the ODBC source when it
    // is open, else the local table), into "Reports/TeamSummary_<date>_<time>.fpg".
    int ViewTeamReport();
    // Makes this object the report owner of the model's open event databases.
    void AttachToDatabases();

    // The viewer program: "FolioViewer" in programDir when it is an executable file there,
    // else the bare name, looked up in PATH.
    static std::string FindViewer(const char* programDir);
    // Starts the viewer from an argument vector (LaunchArgs unless replaced); its result is
    // not looked at.
    std::function<int(const std::vector<std::string>& argv)> launch;

    // ---- Report owner ----
    // "$sys_time" (text form 7) and "$sys_date" (text form 12); other names stay empty.
    int GetReportValue(CReportEngine* engine, const char* name, int row, CDbRecordSet* rs,
                       CTxt& out, int flag) override;
    // For "RptMain", when the engine asks for data (flag 1): the summary options and the dates
    // of ReportParameter, then one row "RptLine" per summary line of the events in the range.
    // The number of rows; -1 while sample data is being generated.
    int PrepareReportData(CDbMgr* mgr, CDbRecordSet* rs, CReportEngine* engine, CTxt& err,
                          int flag) override;

    CReportEngine engine;
    // Whether ReportParameter asks for the chart page (its field 11), which AddChartPage puts
    // in front of the page file's first page. 0, -1 with the reason.
    bool ChartPageWanted() const;
    int AddChartPage(const char* pageFile, CTxt& err);
    CTxt lastPageFile;  // the page file of the last successful run

  private:
    int RunOnce(const char* reportName, CTxt& err, int addedBuiltIn);
    // Adds the built-in definition of that name ("RptMain", "RptTeam"); as AddBuiltInDefinition.
    int AddBuiltIn(const char* reportName, CTxt& err);
    // The text rows of "RptTeam" (TeamSummaryReport.cpp).
    int PrepareTeamReportData(CDbMgr* mgr, CTxt& err);
    PlainNode* FindReportSection() const;
    const char* DocumentName() const;
    void StartViewer(const char* pageFile);

    CTrackerModel& m_model;
};
