#pragma once
// CPreferencesDlg: "Preferences" - the tracker's switches, the active-item markers, the column
// widths, the start of the statistics range and the start-on-login switch. "&APPLY" checks
// the texts (the first refusal is shown and the dialog stays), then writes every setting and
// the model's fields; "Create new &Sample Data" starts a generation after the user agrees.

#include <QDialog>

class CDesktopPrefs;
class CTrackerModel;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CPreferencesDlg : public QDialog {
    Q_OBJECT
  public:
    CPreferencesDlg(CTrackerModel& model, QWidget* parent = nullptr);

    // Results of OnApply.
    enum {
        APPLIED = 0,
        BAD_MARKER = -1,   // a marker too long or holding '|'
        BAD_PERCENT = -2,  // a column width outside 10..50
        BAD_DATE = -3,     // a start date that does not parse
    };
    // "&APPLY": the checks, then the settings; the dialog closes on APPLIED.
    int OnApply();
    // "Create new &Sample Data": 1 when the user declined (the dialog stays), else the
    // generation's start result (the dialog closed as cancelled).
    int OnSampleData();

    QCheckBox* eventsMdb;
    QCheckBox* eventsOdbc;
    QCheckBox* confirmDelete;
    QCheckBox* allowParentSelect;
    QCheckBox* showTooltip;
    QCheckBox* totalsInHours;
    QCheckBox* startup;
    QLineEdit* leftMarker;
    QLineEdit* rightMarker;
    QLineEdit* categoryPercent;
    QLineEdit* branchPercent;
    QLineEdit* startDate;
    CDesktopPrefs* desktop;  // tray, idle and reminder settings
    QPushButton* sampleButton;
    QPushButton* applyButton;

  private:
    void Fill();

    CTrackerModel& m_model;
};
