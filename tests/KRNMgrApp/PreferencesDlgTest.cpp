// "Preferences": what it shows, the refusals of "&APPLY" in their order, what it writes, the
// start-on-login switch and "Create new &Sample Data".

#include "Tracker/App/PreferencesDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "tests/KRNMgrApp/AppFixture.h"

namespace {

// Each test starts the application once before it opens a dialog, and the assertion ends the test
// in SetUp when Start does not report 1, so no dialog is built without a model and a frame.
class KRNMgrPreferences : public KRNMgrTest {
  protected:
    void SetUp() override { ASSERT_EQ(Start(), 1); }

    // Builds a fresh dialog over the current model with the frame as parent and shows it, so the
    // isVisible checks show whether Apply or the sample data choice closed it; assigning a new one
    // to the same pointer destroys the one before.
    std::unique_ptr<CPreferencesDlg> Open() {
        auto dlg = std::make_unique<CPreferencesDlg>(Model(), &Frame());
        dlg->show();
        return dlg;
    }
};

}  // namespace

TEST_F(KRNMgrPreferences, ShowsTheModelsSettings) {
    // The flags are changed before Open because the dialog reads them when it is built; the
    // tooltip switch is inverted, so setting TRK_NO_TOOLTIP must leave showTooltip unchecked.
    Model().flags |= TRK_NO_TOOLTIP;
    Model().flags &= ~TRK_CONFIRM_DELETE;
    auto dlg = Open();
    EXPECT_TRUE(dlg->eventsMdb->isChecked());
    // The local database is named for what it is.
    EXPECT_EQ(dlg->eventsMdb->text(), "Write Events also to the local SQLite Database File");
    EXPECT_FALSE(dlg->totalsInHours->isChecked());  // this installation chose days
    EXPECT_FALSE(dlg->eventsOdbc->isChecked());
    EXPECT_FALSE(dlg->confirmDelete->isChecked());
    EXPECT_FALSE(dlg->allowParentSelect->isChecked());
    EXPECT_FALSE(dlg->showTooltip->isChecked());
    EXPECT_FALSE(dlg->startup->isChecked());
    EXPECT_EQ(dlg->leftMarker->text(), "<< ");
    EXPECT_EQ(dlg->rightMarker->text(), " >>");
    EXPECT_EQ(dlg->categoryPercent->text(), "33");
    EXPECT_EQ(dlg->branchPercent->text(), "33");
    // The expected date text comes from the model's rangeStart through GetTxt with 9, not from a
    // literal, so the check follows whatever range the model holds.
    CTxt start;
    Model().rangeStart.GetTxt(start, 9);
    EXPECT_EQ(dlg->startDate->text().toStdString(), std::string(start));
}

// Each bad text is refused with its message (no title, error icon), the dialog stays and
// nothing is written; when several are bad, the first in the order is named.
TEST_F(KRNMgrPreferences, ApplyRefusesBadTextsInOrder) {
    // One row: the five texts typed into the dialog, the code OnApply must return, and the exact
    // text of the single message box.
    struct Case {
        const char *left, *right, *category, *branch, *date;
        int rc;
        const char* message;
    } cases[] = {
        {"<<<<<", "|", "9", "51", "x", CPreferencesDlg::BAD_MARKER,
         "Activity Marker '<<<<<' too long (Max 4)"},
        {"<<", "a|b", "9", "33", "", CPreferencesDlg::BAD_MARKER,
         "Activity Marker 'a|b' contains invalid chacarter |"},
        {"<<", ">>", "9", "51", "", CPreferencesDlg::BAD_PERCENT,
         "Percentage '9' too small (Min 10%)"},
        {"<<", ">>", "10", "51", "", CPreferencesDlg::BAD_PERCENT,
         "Percentage '51' too big (Max 50%)"},
        {"<<", ">>", "50", "10", "13/45/2008", CPreferencesDlg::BAD_DATE,
         "Invalid Date in 13/45/2008 (-1)"},
        {"<<", ">>", "50", "10", "03/01/2008 25:00:00", CPreferencesDlg::BAD_DATE,
         "Invalid Date in 03/01/2008 25:00:00 (-2)"},
    };
    // The rows prove the order: the first has every field bad (marker too long, percentages 9 and
    // 51, date "x") yet only the marker is named; in the third both percentages are bad and
    // category's 9 is named; in the fourth category 10 passes, so branch's 51 is named; the dates
    // are only reached with valid percentages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each row, so the size of 1 counts only the refusal of this row.
        ui.boxes.clear();
        auto dlg = Open();
        dlg->leftMarker->setText(c.left);
        dlg->rightMarker->setText(c.right);
        dlg->categoryPercent->setText(c.category);
        dlg->branchPercent->setText(c.branch);
        dlg->startDate->setText(c.date);
        EXPECT_EQ(dlg->OnApply(), c.rc);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.message);
        EXPECT_EQ(ui.boxes[0].title, "");
        EXPECT_EQ(ui.boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));
        EXPECT_TRUE(dlg->isVisible());
        // The marker setting still holds its starting value, showing that a refused Apply wrote
        // nothing.
        EXPECT_EQ(Setting("KRNMgr", "ActiveMarker"), "<< | >>");
    }
}

// The limits themselves pass; "&APPLY" writes the markers, the widths and the five switches
// and sets the model's fields and flags.
TEST_F(KRNMgrPreferences, ApplyWritesSettingsAndModel) {
    auto dlg = Open();
    dlg->leftMarker->setText("[[[[");
    dlg->rightMarker->setText("]");
    dlg->categoryPercent->setText("10");
    dlg->branchPercent->setText("50");
    dlg->eventsMdb->setChecked(false);
    dlg->eventsOdbc->setChecked(true);
    dlg->confirmDelete->setChecked(false);
    dlg->allowParentSelect->setChecked(true);
    dlg->showTooltip->setChecked(false);
    dlg->totalsInHours->setChecked(true);
    // A real click on the button goes through its signal rather than calling OnApply, and a
    // successful Apply accepts and hides the dialog.
    QTest::mouseClick(dlg->applyButton, Qt::LeftButton);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    const CTrackerModel& m = Model();
    // The two markers are stored joined by '|': "[[[[" and "]" give "[[[[|]"; four characters, the
    // limit, are accepted.
    EXPECT_EQ(std::string(m.activeMarker), "[[[[|]");
    EXPECT_FLOAT_EQ(m.colWidth0, 10.0f);
    EXPECT_FLOAT_EQ(m.colWidth1, 50.0f);
    EXPECT_FALSE(m.flags & TRK_EVENTS_MDB);
    EXPECT_TRUE(m.flags & TRK_EVENTS_ODBC);
    EXPECT_FALSE(m.flags & TRK_CONFIRM_DELETE);
    EXPECT_TRUE(m.flags & TRK_ALLOW_PARENT_SELECT);
    // showTooltip unchecked sets TRK_NO_TOOLTIP, the inverse of the box.
    EXPECT_TRUE(m.flags & TRK_NO_TOOLTIP);
    EXPECT_EQ(Setting("KRNMgr", "ActiveMarker"), "[[[[|]");
    EXPECT_EQ(IniReadFloat("KRNMgr", "ColWidth0", 0), 10.0f);
    EXPECT_EQ(IniReadFloat("KRNMgr", "ColWidth1", 0), 50.0f);
    EXPECT_EQ(Setting("KRNMgr", "EventsMDB"), "NO");
    // The eventsOdbc box is stored under the key EventsSS.
    EXPECT_EQ(Setting("KRNMgr", "EventsSS"), "YES");
    EXPECT_EQ(Setting("KRNMgr", "ConfirmDelete"), "NO");
    EXPECT_EQ(Setting("KRNMgr", "AllowParentSelect"), "YES");
    EXPECT_EQ(Setting("KRNMgr", "ShowTT"), "NO");
    EXPECT_EQ(Setting("KRNMgr", "TotalsIn"), "Hours");
    EXPECT_EQ(Model().totalsInHours, 1);
    // The start-on-login box was left untouched, so its switch stays NO.
    EXPECT_EQ(Setting("KRNMgr", "Startup"), "NO");
}

// The start-on-login box writes the switch and makes or removes the entry only when it
// changed.
TEST_F(KRNMgrPreferences, StartupBoxMakesAndRemovesTheEntry) {
    const std::string entry = config + "/autostart/Time Tracker.desktop";
    auto dlg = Open();
    dlg->startup->setChecked(true);
    EXPECT_EQ(dlg->OnApply(), CPreferencesDlg::APPLIED);
    EXPECT_EQ(Setting("KRNMgr", "Startup"), "YES");
    EXPECT_TRUE(std::filesystem::exists(entry));

    // A fresh dialog reads the switch back from the setting, so the box comes up checked after the
    // first Apply.
    dlg = Open();
    EXPECT_TRUE(dlg->startup->isChecked());
    dlg->startup->setChecked(false);
    EXPECT_EQ(dlg->OnApply(), CPreferencesDlg::APPLIED);
    EXPECT_EQ(Setting("KRNMgr", "Startup"), "NO");
    EXPECT_FALSE(std::filesystem::exists(entry));
    // Neither Apply showed a message box.
    EXPECT_TRUE(ui.boxes.empty());
}

// "Create new &Sample Data": No keeps the dialog; Yes starts the generation and closes the
// dialog without applying what was edited.
TEST_F(KRNMgrPreferences, SampleDataAsksThenStartsAndCancels) {
    auto dlg = Open();
    dlg->leftMarker->setText("*");
    // The queued answer goes to the next message box; with No, OnSampleData returns 1, starts no
    // generation and leaves the dialog open.
    ui.answers = {IDNO};
    EXPECT_EQ(dlg->OnSampleData(), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "Creating Smaple Data will erase all current data\r\n\r\nAre you sure to proceed?");
    // MB_DEFBUTTON2 makes No the default of the question.
    EXPECT_EQ(ui.boxes[0].type, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(Model().SampleGenerator().HasWorker());

    // With Yes, OnSampleData returns 0 and closes the dialog as rejected, so the edited marker is
    // never applied.
    ui.answers = {IDYES};
    EXPECT_EQ(dlg->OnSampleData(), 0);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(Model().SampleGenerator().HasWorker());
    // Processes events for up to 60000 ms until sampleThread is cleared, so the generation has
    // ended before the fixture tears the application down.
    ASSERT_TRUE(ProcessEventsUntil([this]() { return Model().sampleThread == nullptr; }, 60000));
    // The "*" typed into the marker was not written.
    EXPECT_EQ(Setting("KRNMgr", "ActiveMarker"), "<< | >>");
}
