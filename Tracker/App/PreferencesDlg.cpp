/*
 * Builds the Preferences dialog, fills it from the tracker model and the settings file, and on
 * APPLY checks the texts and writes everything back. The constructor lays out the controls and
 * ends with Fill, which reads the model's flags, the stored marker split at its '|', the column
 * widths and the range start. OnApply checks the markers, then the percentages, then the date, and
 * stops at the first refusal while the dialog stays open. Only when all pass does it write each
 * value to both the model and the "KRNMgr" section, recompute the range if its start changed,
 * update the startup shortcut, apply the desktop settings and close. OnSampleData asks first, runs
 * the generation under a wait cursor and closes the dialog as cancelled.
 */
#include "Tracker/App/PreferencesDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/App/DesktopPrefs.h"
#include "Tracker/App/StartupShortcut.h"
#include "Tracker/TrackerModel.h"

namespace {

// Settings-file section for every value this dialog reads and writes.
const char kSection[] = "KRNMgr";

// A null text becomes an empty string, so a model field that was never set still fills an edit.
QString Utf8(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

// The checks' refusals go out without a title, as they always did.
void Refuse(const CTxt& text) {
    GetUiHost().MessageBox(text, "", MB_OK | MB_ICONERROR);
}

// Sets or clears only the given bits of flags in place; all other bits keep their value.
void SetFlag(unsigned& flags, unsigned flag, bool on) {
    if (on) {
        flags |= flag;
    } else {
        flags &= ~flag;
    }
}

// "Activity Marker ..." for a marker longer than 4 characters or holding '|'; empty when good.
CTxt CheckMarker(const QString& marker) {
    CTxt msg;
    const QByteArray text = marker.toUtf8();
    // The length is counted in QString units, so "abcd" passes and "abcde" is refused. '|' is
    // refused because it is the separator that joins the two markers in the one stored text.
    if (marker.size() > 4)
        msg.Format("Activity Marker '%s' too long (Max 4)", text.constData());
    else if (marker.contains(QLatin1Char('|')))
        msg.Format("Activity Marker '%s' contains invalid chacarter |", text.constData());
    return msg;
}

// Returns a refusal text when the number is below 10 or above 50, empty otherwise; 10 and 50
// themselves pass.
CTxt CheckPercent(const QString& percent) {
    CTxt msg;
    const QByteArray text = percent.toUtf8();
    // atof reads only the leading number and gives 0 when there is none, so "25%" reads as 25,
    // while "abc" or an empty edit is refused as too small.
    const double value = std::atof(text.constData());
    if (value < 10)
        msg.Format("Percentage '%s' too small (Min 10%%)", text.constData());
    else if (value > 50)
        msg.Format("Percentage '%s' too big (Max 50%%)", text.constData());
    return msg;
}

}  // namespace

CPreferencesDlg::CPreferencesDlg(CTrackerModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setWindowTitle(QStringLiteral("Preferences"));
    auto* layout = new QVBoxLayout(this);
    eventsMdb =
        new QCheckBox(QStringLiteral("Write Events also to the local SQLite Database File"), this);
    eventsOdbc = new QCheckBox(QStringLiteral("Write Events also to ODBC Database"), this);
    confirmDelete = new QCheckBox(QStringLiteral("Confirm deleting of Items"), this);
    allowParentSelect = new QCheckBox(QStringLiteral("Allow also Parents to be selecetd"), this);
    showTooltip = new QCheckBox(QStringLiteral("Show List of Events on Mouse Move"), this);
    startup = new QCheckBox(QStringLiteral("Start Time Tracker on Reboot"), this);
    totalsInHours =
        new QCheckBox(QStringLiteral("Show Totals in Hours and Minutes (h:mm), not in Days"), this);
    for (QCheckBox* box : {eventsMdb, eventsOdbc, confirmDelete, allowParentSelect, showTooltip,
                           startup, totalsInHours})
        layout->addWidget(box);

    auto* markers = new QGroupBox(QStringLiteral("Active Item Indicator"), this);
    auto* markerForm = new QFormLayout(markers);
    leftMarker = new QLineEdit(markers);
    rightMarker = new QLineEdit(markers);
    markerForm->addRow(QStringLiteral("Left:"), leftMarker);
    markerForm->addRow(QStringLiteral("Right:"), rightMarker);
    layout->addWidget(markers);

    auto* columns = new QGroupBox(QStringLiteral("Column With in Percent"), this);
    auto* columnForm = new QFormLayout(columns);
    categoryPercent = new QLineEdit(columns);
    branchPercent = new QLineEdit(columns);
    columnForm->addRow(QStringLiteral("Category:"), categoryPercent);
    columnForm->addRow(QStringLiteral("Branch:"), branchPercent);
    layout->addWidget(columns);

    auto* dateForm = new QFormLayout;
    startDate = new QLineEdit(this);
    dateForm->addRow(QStringLiteral("StartDate:"), startDate);
    layout->addLayout(dateForm);

    desktop = new CDesktopPrefs(this);
    layout->addWidget(desktop);

    auto* buttons = new QDialogButtonBox(this);
    sampleButton =
        buttons->addButton(QStringLiteral("Create new &Sample Data"), QDialogButtonBox::ActionRole);
    applyButton = buttons->addButton(QStringLiteral("&APPLY"), QDialogButtonBox::AcceptRole);
    applyButton->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(applyButton, &QPushButton::clicked, this, [this]() { OnApply(); });
    connect(sampleButton, &QPushButton::clicked, this, [this]() { OnSampleData(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Fill();
}

void CPreferencesDlg::Fill() {
    const unsigned f = m_model.flags;
    eventsMdb->setChecked(f & TRK_EVENTS_MDB);
    eventsOdbc->setChecked(f & TRK_EVENTS_ODBC);
    confirmDelete->setChecked(f & TRK_CONFIRM_DELETE);
    allowParentSelect->setChecked(f & TRK_ALLOW_PARENT_SELECT);
    // The model keeps the opposite sense: TRK_NO_TOOLTIP set means the box is unchecked.
    showTooltip->setChecked(!(f & TRK_NO_TOOLTIP));
    totalsInHours->setChecked(m_model.totalsInHours != 0);
    // Startup is not a model field; it is read from the settings file, and a missing key counts as
    // yes.
    startup->setChecked(IniReadYesNo(kSection, "Startup", 1) != 0);

    // The markers as stored, blanks included: "<< | >>" is "<< " and " >>".
    const QString marker = Utf8(m_model.activeMarker);
    const qsizetype bar = marker.indexOf(QLatin1Char('|'));
    leftMarker->setText(bar < 0 ? marker : marker.left(bar));
    // Only the text between the first and the second '|' becomes the right marker, so "a|b|c"
    // gives "a" and "b". A marker with no '|' goes wholly to the left edit.
    rightMarker->setText(bar < 0 ? QString() : marker.mid(bar + 1).section(QLatin1Char('|'), 0, 0));

    CTxt text;
    // The widths are shown rounded to whole numbers, so 33.6 shows as "34".
    text.Format("%.0f", static_cast<double>(m_model.colWidth0));
    categoryPercent->setText(Utf8(text));
    text.Format("%.0f", static_cast<double>(m_model.colWidth1));
    branchPercent->setText(Utf8(text));
    // Cleared so that an unset range start leaves the date edit empty instead of showing the
    // branch width text.
    text.Empty();
    if (m_model.rangeStart.IsFilled()) m_model.rangeStart.GetTxt(text, DTF_MDY_TIME);
    startDate->setText(Utf8(text));
}

// Markers are checked first (left, then right), then the percentages (category, then branch), then
// the date. The first failure is shown and its code returned before anything is written, so a
// refused apply changes neither the model nor the settings.
int CPreferencesDlg::OnApply() {
    for (QLineEdit* edit : {leftMarker, rightMarker}) {
        CTxt msg = CheckMarker(edit->text());
        if (msg.IsFilled()) {
            Refuse(msg);
            return BAD_MARKER;
        }
    }
    for (QLineEdit* edit : {categoryPercent, branchPercent}) {
        CTxt msg = CheckPercent(edit->text());
        if (msg.IsFilled()) {
            Refuse(msg);
            return BAD_PERCENT;
        }
    }
    const QByteArray dateText = startDate->text().toUtf8();
    CHLXDateTime start;
    // An empty date is allowed and leaves start unfilled; it is still compared with the model's
    // range start below.
    if (!dateText.isEmpty()) {
        const int rc = start.SetDT(dateText.constData());
        if (rc != 0) {
            CTxt msg;
            msg.Format("Invalid Date in %s (%d)", dateText.constData(), rc);
            Refuse(msg);
            return BAD_DATE;
        }
    }

    CTrackerModel& m = m_model;
    const QByteArray marker =
        (leftMarker->text() + QLatin1Char('|') + rightMarker->text()).toUtf8();
    m.activeMarker = marker.constData();
    IniWriteTxt(kSection, "ActiveMarker", m.activeMarker);
    // The widths are parsed with atof exactly as CheckPercent parsed them, so the stored numbers
    // are the ones that passed the check.
    m.colWidth0 = static_cast<float>(std::atof(categoryPercent->text().toUtf8().constData()));
    m.colWidth1 = static_cast<float>(std::atof(branchPercent->text().toUtf8().constData()));
    IniWriteFloat(kSection, "ColWidth0", m.colWidth0, 4);
    IniWriteFloat(kSection, "ColWidth1", m.colWidth1, 4);
    // One loop writes each switch both to the settings under its key and to the model's flag bits,
    // which keeps the two in step.
    const struct {
        const char* key;
        unsigned flag;
        bool on;
    } switches[] = {
        {"EventsMDB", TRK_EVENTS_MDB, eventsMdb->isChecked()},
        {"EventsSS", TRK_EVENTS_ODBC, eventsOdbc->isChecked()},
        {"ConfirmDelete", TRK_CONFIRM_DELETE, confirmDelete->isChecked()},
        {"AllowParentSelect", TRK_ALLOW_PARENT_SELECT, allowParentSelect->isChecked()},
    };
    for (const auto& s : switches) {
        IniWriteYesNo(kSection, s.key, s.on);
        SetFlag(m.flags, s.flag, s.on);
    }
    IniWriteYesNo(kSection, "ShowTT", showTooltip->isChecked());
    // The settings file stores ShowTT in the box's own sense, while the model keeps the inverted
    // TRK_NO_TOOLTIP bit.
    SetFlag(m.flags, TRK_NO_TOOLTIP, !showTooltip->isChecked());
    m.totalsInHours = totalsInHours->isChecked() ? 1 : 0;
    IniWriteTxt(kSection, "TotalsIn", m.totalsInHours ? "Hours" : "Days");

    // The range is recomputed only when the start date differs from the model's, so an unchanged
    // date costs nothing.
    if (start.Compare(&m.rangeStart) != 0) {
        m.rangeStart = start;
        m.SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);
    }

    const int on = startup->isChecked() ? 1 : 0;
    // The shortcut is touched only when the choice differs from the stored setting. The setting is
    // written first, so if the shortcut fails the new choice is still stored and only the error
    // box is shown.
    if (on != IniReadYesNo(kSection, "Startup", 1)) {
        IniWriteYesNo(kSection, "Startup", on);
        CTxt error;
        if (ApplyStartupShortcut(on, error) < 0)
            GetUiHost().MessageBox(error, GetProgramTitle(), MB_OK | MB_ICONERROR);
    }
    // Runs after all model writes, then the UI is invalidated so it repaints with the new markers,
    // widths and totals.
    desktop->Apply();
    GetUiHost().Invalidate();
    accept();
    return APPLIED;
}

int CPreferencesDlg::OnSampleData() {
    // The second button, No, is the default, so Enter declines. Declining returns 1 and the dialog
    // stays open.
    if (GetUiHost().MessageBox("Creating Smaple Data will erase all current data\r\n\r\nAre you "
                               "sure to proceed?",
                               GetProgramTitle(),
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 1;
    CTxt message;
    // The wait cursor is reset before any error box, so the box is not shown under a busy cursor.
    GetUiHost().SetWaitCursor(1);
    const int rc = m_model.StartSampleData(message);
    GetUiHost().SetWaitCursor(0);
    if (rc < 0) GetUiHost().MessageBox(message, GetProgramTitle(), MB_OK | MB_ICONERROR);
    // Whatever was edited so far is not applied.
    reject();
    return rc;
}
