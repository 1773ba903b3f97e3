// "Create Summary Report": the choices come from ReportParameter, the dates follow the range
// (editable only for a custom range), and "Run &Report" writes the choices back.

#include "Tracker/App/ReportParamDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrReportParam : public KRNMgrTest {
  protected:
    void SetUp() override { ASSERT_EQ(Start(), 1); }
};

}  // namespace

TEST_F(KRNMgrReportParam, OpensFromReportParameter) {
    IniWriteTxt("KRNMgr", "ReportParameter",
                "0|1|0|1|0|1|1|13|02/01/2008 00:00:00|02/29/2008 23:59:59|");
    CReportParamDlg dlg(Model());
    EXPECT_EQ(dlg.windowTitle(), "Create Summary Report");
    EXPECT_FALSE(dlg.chargesColumn->isChecked());
    EXPECT_TRUE(dlg.userColumn->isChecked());
    EXPECT_FALSE(dlg.categoryColumn->isChecked());
    EXPECT_TRUE(dlg.loginColumn->isChecked());
    EXPECT_FALSE(dlg.categoryTotals->isChecked());
    EXPECT_TRUE(dlg.branchTotals->isChecked());
    EXPECT_TRUE(dlg.subBranchTotals->isChecked());
    ASSERT_EQ(dlg.range->count(), 14);
    EXPECT_EQ(dlg.range->itemText(0), "Today");
    EXPECT_EQ(dlg.range->itemText(13), "Custom Date Range");
    EXPECT_EQ(dlg.range->currentIndex(), 13);
    EXPECT_EQ(dlg.startEdit->text(), "02/01/2008 00:00:00");
    EXPECT_EQ(dlg.endEdit->text(), "02/29/2008 23:59:59");
    EXPECT_TRUE(dlg.startEdit->isEnabled());
    EXPECT_EQ(dlg.runButton->text(), "Run &Report");
}

// A fixed range shows its dates and locks them; "Run &Report" stores every choice.
TEST_F(KRNMgrReportParam, RangeChoicePreviewsAndRunStores) {
    CReportParamDlg dlg(Model());  // the default: This Week, Monday 3 March 2008
    EXPECT_EQ(dlg.range->currentIndex(), 3);
    EXPECT_EQ(dlg.startEdit->text(), "03/03/2008 00:00:00");
    EXPECT_EQ(dlg.endEdit->text(), "03/04/2008 23:59:59");
    EXPECT_FALSE(dlg.startEdit->isEnabled());

    dlg.range->setCurrentIndex(7);  // Prev Month
    EXPECT_EQ(dlg.startEdit->text(), "02/01/2008 00:00:00");
    EXPECT_EQ(dlg.endEdit->text(), "02/29/2008 23:59:59");

    dlg.range->setCurrentIndex(13);  // custom: the dates shown stay, now editable
    EXPECT_TRUE(dlg.endEdit->isEnabled());
    dlg.endEdit->setText("02/15/2008 12:00:00");
    dlg.userColumn->setChecked(true);
    dlg.chargesColumn->setChecked(false);
    dlg.show();
    dlg.runButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Setting("KRNMgr", "ReportParameter"),
              "0|1|1|1|1|1|0|13|02/01/2008 00:00:00|02/15/2008 12:00:00|");
}
