// The logic of the "Create Summary Report" dialog: ReportParameter in and out, range preview.

#include "Tracker/SummaryReportDialogModel.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Tracker/TrackerModel.h"
#include "tests/support/TestSupport.h"

namespace {

class SummaryReportDialog : public HomeTest {
  protected:
    static std::string Parameter() {
        std::string value;
        if (!IniFindValue("KRNMgr", "ReportParameter", value, nullptr)) return "(missing)";
        return value;
    }

    // The settings file of this test's home, before the model reads it.
    struct FreshSettings {
        FreshSettings() {
            ResetAppDirCache();
            SetProgramName("KRNMgr");
        }
    } fresh;
    CFixedClock clock{LocalTime(2008, 3, 12, 14, 30, 0)};  // a Wednesday
    CTrackerModel model;
    CSummaryReportDialogModel dialog{model};
};

TEST_F(SummaryReportDialog, OpensWithTheDefaultsAndPreviewsThisWeek) {
    dialog.Open();
    EXPECT_EQ(Parameter(), "1|0|1|1|1|1|0|3|");  // written back
    EXPECT_EQ(dialog.charges, 1);
    EXPECT_EQ(dialog.user, 0);
    EXPECT_EQ(dialog.category, 1);
    EXPECT_EQ(dialog.loginLogout, 1);
    EXPECT_EQ(dialog.categoryTotals, 1);
    EXPECT_EQ(dialog.branchTotals, 1);
    EXPECT_EQ(dialog.subBranchTotals, 0);
    EXPECT_EQ(dialog.rangeIndex, 3);
    EXPECT_STREQ(dialog.startText, "03/10/2008 00:00:00");
    EXPECT_STREQ(dialog.endText, "03/13/2008 23:59:59");
    EXPECT_EQ(dialog.datesEditable, 0);

    // Another range previews its own dates; the custom range lets the user edit them.
    dialog.SelectRange(7);
    EXPECT_STREQ(dialog.startText, "02/01/2008 00:00:00");
    EXPECT_STREQ(dialog.endText, "02/29/2008 23:59:59");
    EXPECT_EQ(dialog.datesEditable, 0);
    dialog.SelectRange(13);
    EXPECT_STREQ(dialog.startText, "02/01/2008 00:00:00");
    EXPECT_EQ(dialog.datesEditable, 1);
}

TEST_F(SummaryReportDialog, StoredChoicesComeBackAsTheyWere) {
    const struct {
        const char* stored;
        int charges, categoryTotals, subBranchTotals, range, editable;
        const char *start, *end;
    } cases[] = {
        // A custom range keeps its texts; a field other than 1 is off.
        {"0|1|0|0|2|1|1|13|03/01/2008 00:00:00|3/31/2008|", 0, 0, 1, 13, 1, "03/01/2008 00:00:00",
         "3/31/2008"},
        // A range outside the list selects nothing and shows the stored texts.
        {"1|0|1|1|1|1|0|14|a|b|", 1, 1, 0, -1, 1, "a", "b"},
        {"1|0|1|1|1|1|0|-1|||", 1, 1, 0, -1, 1, "", ""},
        // A short text: missing fields are off.
        {"1", 1, 0, 0, 0, 0, "03/12/2008 00:00:00", "03/13/2008 23:59:59"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.stored);
        IniWriteTxt("KRNMgr", "ReportParameter", tc.stored);
        CSummaryReportDialogModel d(model);
        d.Open();
        EXPECT_EQ(d.charges, tc.charges);
        EXPECT_EQ(d.categoryTotals, tc.categoryTotals);
        EXPECT_EQ(d.subBranchTotals, tc.subBranchTotals);
        EXPECT_EQ(d.rangeIndex, tc.range);
        EXPECT_EQ(d.datesEditable, tc.editable);
        EXPECT_STREQ(d.startText, tc.start);
        EXPECT_STREQ(d.endText, tc.end);
        EXPECT_EQ(Parameter(), tc.stored);
    }
}

TEST_F(SummaryReportDialog, RunWritesTheChoicesForTheReport) {
    dialog.Open();
    dialog.user = 1;
    dialog.charges = 0;
    dialog.subBranchTotals = 1;
    dialog.SelectRange(13);
    dialog.startText = "03/01/2008 00:00:00";
    dialog.endText = "03/31/2008 23:59:59";
    EXPECT_EQ(dialog.Run(), 0);
    EXPECT_EQ(Parameter(), "0|1|1|1|1|1|1|13|03/01/2008 00:00:00|03/31/2008 23:59:59|");

    // The report reads the options from the same text.
    model.SetReportOptions(Parameter().c_str());
    EXPECT_EQ(model.reportOptions.charges, 0);
    EXPECT_EQ(model.reportOptions.user, 1);
    EXPECT_EQ(model.reportOptions.subBranchTotals, 1);

    // Without a selection the position is written as -1.
    dialog.SelectRange(-1);
    EXPECT_EQ(dialog.Run(), 0);
    EXPECT_EQ(Parameter(), "0|1|1|1|1|1|1|-1|03/01/2008 00:00:00|03/31/2008 23:59:59|");
}

}  // namespace
