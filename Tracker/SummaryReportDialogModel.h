#pragma once
// CSummaryReportDialogModel: what the "Create Summary Report" dialog shows and does, kept
// apart from the toolkit. The dialog also offers the team summary (settings TeamReport and
// TeamReportBy), which uses the range and none of the check boxes. The dialog mirrors these fields
// in its controls, calls SelectRange when the range list changes and Run on "Run &Report";
// ReportParameter holds the choices between runs as
// "charges|user|category|login|catTotals|branchTotals|subTotals|range|from|to|chart|" (chart only when on).

#include "Core/Text/Txt.h"

class CTrackerModel;

class CSummaryReportDialogModel {
  public:
    explicit CSummaryReportDialogModel(CTrackerModel& model) : m_model(model) {}

    // Check boxes (1 on, 0 off). Columns:
    int charges = 0, user = 0, category = 0, loginLogout = 0;
    // Summaries:
    int categoryTotals = 0, branchTotals = 0, subBranchTotals = 0;
    // The report: 0 the summary report, 1 the team summary grouped by teamBy (ETeamGroup).
    int teamReport = 0;
    int teamBy = 0;
    // A first page with the charts (field 11).
    int chartPage = 0;
    // Position in the range list (the range index 0-13), -1 when nothing is selected.
    int rangeIndex = -1;
    // The two edits and whether the user may change them (only for a custom range).
    CTxt startText, endText;
    int datesEditable = 1;

    // Entries of the range list: "Today" ... "Custom Date Range".
    static int GetRangeCount();

    // Reads ReportParameter (writing the default back when missing) into the fields, then
    // shows the range preview.
    void Open();
    // The list selection changed (-1: none): the preview of the range.
    void SelectRange(int index);
    // "Run &Report": writes ReportParameter from the fields. 0, or -1 when the setting
    // could not be written.
    int Run();

  private:
    void Preview();

    CTrackerModel& m_model;
};
