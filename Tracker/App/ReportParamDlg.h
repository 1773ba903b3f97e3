#pragma once
// CReportParamDlg: "Create Summary Report" - which report (the summary report or the team
// summary and its grouping), which columns and summaries the summary report holds and the
// range of the events. The choices live in the dialog model (and through it in
// ReportParameter); "Run &Report" stores them and accepts, "Cancel" ends the command.

#include <QDialog>

#include "Tracker/SummaryReportDialogModel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CReportParamDlg : public QDialog {
    Q_OBJECT
  public:
    CReportParamDlg(CTrackerModel& model, QWidget* parent = nullptr);

    // "Run &Report": the choices into ReportParameter, then accept. The model's Run result.
    int OnRun();

    const CSummaryReportDialogModel& Model() const { return m_data; }

    QComboBox* reportKind;  // "Summary Report", "Team Summary"
    QComboBox* teamBy;      // User, Category, Item, Day
    QCheckBox* categoryColumn;
    QCheckBox* userColumn;
    QCheckBox* loginColumn;
    QCheckBox* chargesColumn;
    QCheckBox* categoryTotals;
    QCheckBox* branchTotals;
    QCheckBox* subBranchTotals;
    QCheckBox* chartPage;
    QComboBox* range;
    QLineEdit* startEdit;
    QLineEdit* endEdit;
    QPushButton* runButton;

  private:
    // The range list changed: the dates shown follow the chosen range.
    void OnRangeChanged(int index);
    void ShowDates();
    // The check boxes serve the summary report, the grouping the team summary.
    void ShowKind();

    CSummaryReportDialogModel m_data;
};
