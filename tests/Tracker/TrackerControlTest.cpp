// Starting, stopping and asking the tracker by item path, as the command line and the session
// bus do.

#include <gtest/gtest.h>

#include "Tracker/TrackerControl.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

class Control : public TrackerTest {
  protected:
    // A null item gives an empty path, so a not-found result can be compared with the "" in the
    // cases.
    std::string PathOf(const CTaskItem* item) {
        CTxt path;
        if (item) item->GetItemPath(path);
        return std::string(path);
    }
};

// Matching ignores case and leading or trailing slashes and accepts a prefix of a name at any
// level. "Consulting/Client" fits ClientA and ClientB and is ambiguous, while "Work/Project2" fits
// nothing.
TEST_F(Control, AnItemIsNamedByItsPathOrAUniquePrefix) {
    CTrackerControl control(*model);
    const struct {
        const char* text;
        int code;
        const char* path;
    } cases[] = {
        {"work/project1", CTrackerControl::OK, "Work/Project1/"},
        {"/WORK/PROJECT1/", CTrackerControl::OK, "Work/Project1/"},
        {"Work", CTrackerControl::OK, "Work/"},
        {"Work/Pro", CTrackerControl::OK, "Work/Project1/"},
        {"work/e", CTrackerControl::OK, "Work/Email/"},  // its children share the prefix
        {"Work/Email/In", CTrackerControl::OK, "Work/Email/Inbox/"},
        {"cons", CTrackerControl::OK, "Consulting/"},
        {"Consulting/Client", CTrackerControl::AMBIGUOUS, ""},
        {"Work/Project2", CTrackerControl::NOT_FOUND, ""},
        {"", CTrackerControl::NOT_FOUND, ""},
    };
    for (const auto& c : cases) {
        CTxt err;
        // The code starts at 99, a value no case expects, so each check proves that FindItem wrote
        // the code.
        int code = 99;
        CTaskItem* item = control.FindItem(c.text, err, &code);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(PathOf(item), c.path) << c.text;
        // The error is filled exactly when no item comes back.
        EXPECT_EQ(item == nullptr, err.IsFilled()) << c.text;
    }
    CTxt err;
    // Called again without the code pointer: the error still lists every matching path, in tree
    // order.
    control.FindItem("Consulting/Client", err);
    EXPECT_STREQ(err, "'Consulting/Client' matches Consulting/ClientA/, Consulting/ClientB/");
}

TEST_F(Control, StartStopToggleAndStatusWriteWhatClicksWrite) {
    CTrackerControl control(*model);
    CTxt err;
    EXPECT_EQ(control.Status(false), "Stopped");
    // Toggle with no earlier item has nothing to go back to and reports NOT_FOUND.
    EXPECT_EQ(control.Toggle(err), CTrackerControl::NOT_FOUND) << "nothing ran before";
    // An item that has children is refused, and nothing becomes active.
    EXPECT_EQ(control.Start("Work/Email", err), CTrackerControl::HAS_CHILDREN);
    EXPECT_EQ(model->activeItem, nullptr);

    ASSERT_EQ(control.Start("work/project1", err), CTrackerControl::OK) << err;
    clock.Advance(2700);
    // 2700 seconds after 09:00 gives the running time 0:45:00, and all of it falls on today.
    EXPECT_EQ(control.Status(false), "Work/Project1/ since 09:00:00 (0:45:00), today 0:45:00");
    EXPECT_EQ(control.Status(true),
              "{\"running\":true,\"item\":\"Work/Project1/\",\"since\":\"2008-03-03T09:00:00\","
              "\"seconds\":2700,\"today_seconds\":2700}");
    // Starting the item that already runs returns OK.
    EXPECT_EQ(control.Start("Work/Project1/", err), CTrackerControl::OK);  // runs already

    // Stopping makes the STOP item active, so the stopped time is recorded like any other
    // interval.
    ASSERT_EQ(control.Toggle(err), CTrackerControl::OK);  // stops
    EXPECT_EQ(PathOf(model->activeItem), "STOP/");
    clock.Advance(600);
    EXPECT_EQ(control.Status(false), "Stopped");
    // While stopped, seconds is 0, but today_seconds keeps Project1's 2700, because STOP time is
    // not counted.
    EXPECT_EQ(control.Status(true),
              "{\"running\":false,\"item\":null,\"since\":null,"
              "\"seconds\":0,\"today_seconds\":2700}");
    // The second Toggle returns to the last item that ran before STOP.
    ASSERT_EQ(control.Toggle(err), CTrackerControl::OK);  // back to Project1
    EXPECT_EQ(PathOf(model->activeItem), "Work/Project1/");
    clock.Advance(60);
    ASSERT_EQ(control.Stop(err), CTrackerControl::OK);

    // Three rows are expected: Project1 09:00–09:45 (2700), STOP 09:45–09:55 (600) and Project1
    // 09:55–09:56 (60). TodaySeconds is 2700 + 60 = 2760, leaving out STOP's 600.
    const std::string csv = History();
    EXPECT_NE(csv.find(",Project1,3/3/2008 09:00:00,3/3/2008 09:45:00,45:00,2700,"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",STOP,3/3/2008 09:45:00,3/3/2008 09:55:00,10:00,600,"), std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",Project1,3/3/2008 09:55:00,3/3/2008 09:56:00,60,60,"), std::string::npos)
        << csv;
    EXPECT_EQ(control.TodaySeconds(), 2760);

    // The recent items: the last used first, Stop left out.
    control.Start("Consulting/ClientA", err);
    const std::vector<CTaskItem*> recent = RecentItems(*model, 10);
    // Only two real items were used, so a limit of 10 yields two, and a limit of 1 yields one.
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(PathOf(recent[0]), "Consulting/ClientA/");
    EXPECT_EQ(PathOf(recent[1]), "Work/Project1/");
    EXPECT_EQ(RecentItems(*model, 1).size(), 1u);
}

TEST_F(Control, TodayCountsOnlyTheTimeSinceMidnight) {
    CTrackerControl control(*model);
    CTxt err;
    // 09:00 plus 14 hours is 23:00 on 3 March; 2 more hours reach 01:00 on 4 March. Only the 3600
    // seconds since midnight count, and after Stop the total no longer grows.
    clock.Advance(14 * 3600);  // 3 March, 23:00
    control.Start("Work/Project1", err);
    clock.Advance(2 * 3600);  // 4 March, 01:00
    EXPECT_EQ(control.TodaySeconds(), 3600);
    control.Stop(err);
    clock.Advance(60);
    EXPECT_EQ(control.TodaySeconds(), 3600);
}

}  // namespace
