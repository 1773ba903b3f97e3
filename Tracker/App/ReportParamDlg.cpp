/*
 * Builds the "Create Summary Report" dialog and keeps it in step with a CSummaryReportDialogModel
 * made from the tracker model. The constructor lays out the widgets, calls the model's Open to
 * load its stored choices and copies them into the widgets. The kind and range lists are connected
 * only after that, so filling them fires nothing. ShowKind and ShowDates push model state into the
 * widgets, and OnRangeChanged lets the model set the dates for a newly chosen range. OnRun copies
 * every widget back into the model, calls its Run and accepts the dialog.
 */
#include "Tracker/App/ReportParamDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/Text/Txt.h"
#include "Tracker/TrackerModel.h"

namespace {

// Turns a null pointer into an empty string, so a null never reaches QString::fromUtf8.
QString Utf8(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

}  // namespace

CReportParamDlg::CReportParamDlg(CTrackerModel& model, QWidget* parent)
    : QDialog(parent), m_data(model) {
    setWindowTitle(QStringLiteral("Create Summary Report"));
    auto* layout = new QVBoxLayout(this);

    auto* kind = new QGroupBox(QStringLiteral("Report"), this);
    auto* kindForm = new QFormLayout(kind);
    reportKind = new QComboBox(kind);
    reportKind->addItem(QStringLiteral("Summary Report"));
    reportKind->addItem(QStringLiteral("Team Summary"));
    teamBy = new QComboBox(kind);
    // The order of these entries is the index that OnRun stores as teamBy and that the constructor
    // restores with setCurrentIndex.
    for (const char* by : {"User", "Category", "Item", "Day"}) teamBy->addItem(Utf8(by));
    kindForm->addRow(QStringLiteral("Report:"), reportKind);
    kindForm->addRow(QStringLiteral("Team Summary by:"), teamBy);
    layout->addWidget(kind);

    auto* columns = new QGroupBox(QStringLiteral("Columns to Include in Report"), this);
    auto* columnGrid = new QGridLayout(columns);
    categoryColumn = new QCheckBox(QStringLiteral("Category"), columns);
    userColumn = new QCheckBox(QStringLiteral("User"), columns);
    loginColumn = new QCheckBox(QStringLiteral("Login/Out"), columns);
    chargesColumn = new QCheckBox(QStringLiteral("Charges"), columns);
    columnGrid->addWidget(categoryColumn, 0, 0);
    columnGrid->addWidget(userColumn, 0, 1);
    columnGrid->addWidget(loginColumn, 1, 0);
    columnGrid->addWidget(chargesColumn, 1, 1);
    layout->addWidget(columns);

    auto* summaries = new QGroupBox(QStringLiteral("Summaries to Include in Report"), this);
    auto* summaryRow = new QHBoxLayout(summaries);
    categoryTotals = new QCheckBox(QStringLiteral("Category"), summaries);
    branchTotals = new QCheckBox(QStringLiteral("Branch"), summaries);
    subBranchTotals = new QCheckBox(QStringLiteral("SubBranch"), summaries);
    summaryRow->addWidget(categoryTotals);
    summaryRow->addWidget(branchTotals);
    summaryRow->addWidget(subBranchTotals);
    layout->addWidget(summaries);
    chartPage = new QCheckBox(QStringLiteral("Chart page first (hours per day, shares)"), this);
    layout->addWidget(chartPage);

    auto* dates = new QGroupBox(QStringLiteral("Summaries to Include in Report"), this);
    auto* dateForm = new QFormLayout(dates);
    range = new QComboBox(dates);
    CTxt name;
    // Entry i of the list is range i, so the model's rangeIndex is used directly as the combo
    // index in both directions.
    for (int i = 0; i < CSummaryReportDialogModel::GetRangeCount(); ++i) {
        CTrackerModel::GetRangeName(i, name);
        range->addItem(Utf8(name));
    }
    startEdit = new QLineEdit(dates);
    endEdit = new QLineEdit(dates);
    dateForm->addRow(range);
    dateForm->addRow(QStringLiteral("Start Date+Time:"), startEdit);
    dateForm->addRow(QStringLiteral("End Date+Time:"), endEdit);
    layout->addWidget(dates);

    auto* buttons = new QDialogButtonBox(this);
    runButton = buttons->addButton(QStringLiteral("Run &Report"), QDialogButtonBox::AcceptRole);
    runButton->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Run is wired through clicked rather than the button box's accepted signal, because OnRun
    // calls accept itself after the model has run.
    connect(runButton, &QPushButton::clicked, this, [this]() { OnRun(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Open must come before the table below, which copies the model's stored values when it is
    // built.
    m_data.Open();
    const struct {
        QCheckBox* box;
        int value;
    } boxes[] = {
        {categoryColumn, m_data.category},         {userColumn, m_data.user},
        {loginColumn, m_data.loginLogout},         {chargesColumn, m_data.charges},
        {categoryTotals, m_data.categoryTotals},   {branchTotals, m_data.branchTotals},
        {subBranchTotals, m_data.subBranchTotals}, {chartPage, m_data.chartPage},
    };
    // A box is checked only when its stored value is exactly 1, so any other value, such as 2 or
    // -1, shows as unchecked.
    for (const auto& b : boxes) b.box->setChecked(b.value == 1);
    reportKind->setCurrentIndex(m_data.teamReport ? 1 : 0);
    teamBy->setCurrentIndex(m_data.teamBy);
    // Called once by hand here because the signal is connected only on the next line.
    ShowKind();
    connect(reportKind, &QComboBox::currentIndexChanged, this, [this]() { ShowKind(); });
    // The stored range is selected before the connect below, so OnRangeChanged does not run and
    // the stored start and end text are shown unchanged.
    range->setCurrentIndex(m_data.rangeIndex);
    ShowDates();
    // Only a choice of the user changes the dates; filling the list above did not.
    connect(range, &QComboBox::currentIndexChanged, this, &CReportParamDlg::OnRangeChanged);
}

void CReportParamDlg::OnRangeChanged(int index) {
    // A custom range starts from the dates the user sees.
    m_data.startText = startEdit->text().toUtf8().constData();
    m_data.endText = endEdit->text().toUtf8().constData();
    // The model sets its range from index, and ShowDates then shows whatever start and end text
    // the model holds afterwards.
    m_data.SelectRange(index);
    ShowDates();
}

void CReportParamDlg::ShowDates() {
    startEdit->setText(Utf8(m_data.startText));
    endEdit->setText(Utf8(m_data.endText));
    // The dates can be typed only when no range is selected (index -1) or when the model marks the
    // chosen range's dates as editable.
    const bool editable = m_data.rangeIndex < 0 || m_data.datesEditable;
    startEdit->setEnabled(editable);
    endEdit->setEnabled(editable);
}

void CReportParamDlg::ShowKind() {
    // Index 1 is "Team Summary". The chart page box is not in the list below, so it stays enabled
    // for both kinds.
    const bool team = reportKind->currentIndex() == 1;
    teamBy->setEnabled(team);
    for (QCheckBox* box : {categoryColumn, userColumn, loginColumn, chargesColumn, categoryTotals,
                           branchTotals, subBranchTotals})
        box->setEnabled(!team);
}

int CReportParamDlg::OnRun() {
    // Every widget is read back, disabled ones included, so choices made for the other report kind
    // stay in the model.
    m_data.category = categoryColumn->isChecked();
    m_data.chartPage = chartPage->isChecked();
    m_data.user = userColumn->isChecked();
    m_data.loginLogout = loginColumn->isChecked();
    m_data.charges = chargesColumn->isChecked();
    m_data.categoryTotals = categoryTotals->isChecked();
    m_data.branchTotals = branchTotals->isChecked();
    m_data.subBranchTotals = subBranchTotals->isChecked();
    m_data.rangeIndex = range->currentIndex();
    m_data.teamReport = reportKind->currentIndex() == 1 ? 1 : 0;
    // A combo with no selection reports -1, which is stored as 0, the first grouping.
    m_data.teamBy = teamBy->currentIndex() < 0 ? 0 : teamBy->currentIndex();
    m_data.startText = startEdit->text().toUtf8().constData();
    m_data.endText = endEdit->text().toUtf8().constData();
    // The dialog is accepted whatever Run returns, and the caller gets that result as OnRun's
    // return value.
    const int rc = m_data.Run();
    accept();
    return rc;
}
