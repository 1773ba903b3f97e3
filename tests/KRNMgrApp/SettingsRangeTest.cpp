// Settings read from the file are held to the range the Preferences dialog accepts: a column
// share of 1e10 % would overflow the pixel widths of the item layout.

#include "Tracker/App/MainFrame.h"
#include "tests/KRNMgrApp/AppFixture.h"

namespace {

class KRNMgrSettingsRange : public KRNMgrTest {};

TEST_F(KRNMgrSettingsRange, ColumnSharesAreClampedOnReading) {
    struct Case {
        const char* col0;
        const char* col1;
        float want0, want1;
    } cases[] = {
        {"1e10", "-5", 50.0f, 10.0f},
        {"nan", "3", 33.0f, 10.0f},
        {"25", "40", 25.0f, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col0);
        IniWriteTxt("KRNMgr", "ColWidth0", c.col0);
        IniWriteTxt("KRNMgr", "ColWidth1", c.col1);
        ASSERT_EQ(Start(), 1);
        EXPECT_EQ(Model().colWidth0, c.want0);
        EXPECT_EQ(Model().colWidth1, c.want1);
        // The window lays out the categories' column at that share of its width.
        const CTaskItem* work = Item("Work/");
        PointOn(Item("Work/Project1/"));
        const int width = Frame().View()->width();
        EXPECT_NEAR(work->rect.Width(), width * c.want0 / 100.0f, 1.0f);
        app->ExitInstance();
    }
}

}  // namespace
