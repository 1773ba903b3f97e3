// Interval edits on a fixed history: what each edit leaves, the trims an overlapping edit
// announces, the refusals, and undo giving back the old bytes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Text/Txt.h"
#include "Tracker/IntervalEdits.h"
#include "tests/support/TestSupport.h"

namespace {

const char kHistory[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n"
    "user1,,Login,3/2/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n"
    "user1,Work,Project1,3/2/2008 08:00:00,3/2/2008 09:00:00,1:00:00,3600,2,BRANCH,,"
    "Work/Project1/\r\n"
    "user1,Work,Email,3/2/2008 09:00:00,3/2/2008 10:00:00,1:00:00,3600,2,BRANCH,12.50,"
    "Work/Email/\r\n"
    "anna,Work,Email,3/2/2008 09:30:00,3/2/2008 10:30:00,1:00:00,3600,2,BRANCH,,Work/Email/\r\n"
    "user1,Work,Project1,3/2/2008 10:30:00,3/2/2008 11:00:00,30:00,1800,2,BRANCH,,"
    "Work/Project1/\r\n"
    "user1,,Logout,3/2/2008 08:00:00,3/2/2008 11:00:00,3:00:00,10800,0,SYSTEM,,Logout\r\n";

// Builds 2008-03-day h:m:00. The day defaults to 2, the history's day, and day 3 is used for the
// running interval and later times.
CHLXDateTime At(int h, int m, int day = 2) {
    CHLXDateTime t;
    t.SetDT(static_cast<unsigned>(CHLXDateTime::GetDateMDY(2008, 3, day)),
            static_cast<unsigned>(CHLXDateTime::GetTimeHMS(h, m, 0)));
    return t;
}

// The intervals of a history in file order, "user path hh:mm-hh:mm seconds".
std::vector<std::string> Intervals(const std::string& text) {
    // Only hours and minutes of start and end are printed. The expected lists show that Login and
    // Logout are not among the intervals.
    CHistoryText h;
    h.SetText(text);
    std::vector<std::string> out;
    for (const CHistoryInterval& iv : h.Intervals()) {
        // 128 bytes is ample for these paths; snprintf would cut a longer line rather than
        // overflow.
        char buf[128];
        snprintf(buf, sizeof buf, "%s %s %02d:%02d-%02d:%02d", iv.user.c_str(), iv.path.c_str(),
                 iv.start.Hour, iv.start.Minute, iv.end.Hour, iv.end.Minute);
        out.push_back(buf);
    }
    return out;
}

class IntervalEditsTest : public ::testing::Test {
  protected:
    IntervalEditsTest() {
        history.SetText(kHistory);
        context.user = "user1";
        // busy, 3/3 09:00, is where the running interval begins. An add that reaches past it is
        // refused, as the "into the running interval" case shows.
        context.busy = At(9, 0, 3);
    }

    // Applies plan, checks that its inverse gives back the history byte for byte, and returns
    // the history after the edit.
    std::string ApplyAndUndo(const CEditPlan& plan) {
        std::string after, back;
        CTxt error;
        // Every plan is applied to the original kHistory text, not to the output of an earlier
        // case.
        EXPECT_EQ(ApplyPlanToText(kHistory, plan, after, error), 0)
            << static_cast<const char*>(error);
        EXPECT_EQ(ApplyPlanToText(after, plan.Inverse(), back, error), 0)
            << static_cast<const char*>(error);
        // The inverse must restore every byte, line endings included, not just the same intervals.
        EXPECT_EQ(back, kHistory);
        // Login and Logout stay where they were.
        EXPECT_NE(after.find("\r\nuser1,,Login,3/2/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\nuser1,"),
                  std::string::npos);
        EXPECT_NE(after.find("Logout\r\n"), std::string::npos);
        // The last 8 bytes must be the Logout line, so nothing is ever appended after it.
        EXPECT_EQ(after.substr(after.size() - 8), "Logout\r\n");
        return after;
    }

    CHistoryText history;
    CEditContext context;
    CScopedTimeZone zone{"UTC"};
};

TEST_F(IntervalEditsTest, EachEditLeavesTheIntervalsItShould) {
    // Lines: 2 Project1 08-09, 3 Email 09-10, 4 anna's Email, 5 Project1 10:30-11.
    const CEditItem inbox{"Work/Email/Inbox/", 12.5f};
    const CHLXDateTime t0815 = At(8, 15), t0915 = At(9, 15), t1015 = At(10, 15), t1045 = At(10, 45),
                       t0700 = At(7, 0), t0745 = At(7, 45);
    // trims is the number of neighbouring intervals the plan announces it will cut or remove.
    const struct {
        const char* name;
        std::function<int(CEditPlan&, CTxt&)> plan;
        std::vector<std::string> expected;
        size_t trims;
    } kCases[] = {
        {"end earlier, the touching neighbour follows",
         [&](CEditPlan& p, CTxt& e) {
             // Project1 ends at 08:15. Email began exactly at its old end, 09:00, so Email's start
             // follows to 08:15, which counts as one trim.
             return PlanChange(history, 2, nullptr, &t0815, nullptr, context, p, e);
         },
         {"user1 Work/Project1/ 08:00-08:15", "user1 Work/Email/ 08:15-10:00",
          "anna Work/Email/ 09:30-10:30", "user1 Work/Project1/ 10:30-11:00"},
         1},
        {"end later, into a gap: no neighbour touches",
         [&](CEditPlan& p, CTxt& e) {
             // Email's end moves to 10:15. The next user1 interval starts at 10:30, so nothing
             // touches it. Anna's overlap is another user's, so there are no trims.
             return PlanChange(history, 3, nullptr, &t1015, nullptr, context, p, e);
         },
         {"user1 Work/Project1/ 08:00-09:00", "user1 Work/Email/ 09:00-10:15",
          "anna Work/Email/ 09:30-10:30", "user1 Work/Project1/ 10:30-11:00"},
         0},
        {"start earlier over the previous one trims it (another user's is left alone)",
         [&](CEditPlan& p, CTxt& e) {
             return PlanChange(history, 5, &t0915, nullptr, nullptr, context, p, e);
         },
         {"user1 Work/Project1/ 08:00-09:00", "user1 Work/Email/ 09:00-09:15",
          "anna Work/Email/ 09:30-10:30", "user1 Work/Project1/ 09:15-11:00"},
         1},
        {"item changed",
         [&](CEditPlan& p, CTxt& e) {
             // Only the item changes, so the times stay and no neighbour is involved.
             return PlanChange(history, 2, nullptr, nullptr, &inbox, context, p, e);
         },
         {"user1 Work/Email/Inbox/ 08:00-09:00", "user1 Work/Email/ 09:00-10:00",
          "anna Work/Email/ 09:30-10:30", "user1 Work/Project1/ 10:30-11:00"},
         0},
        {"split",
         [&](CEditPlan& p, CTxt& e) { return PlanSplit(history, 5, t1045, p, e); },
         {"user1 Work/Project1/ 08:00-09:00", "user1 Work/Email/ 09:00-10:00",
          "anna Work/Email/ 09:30-10:30", "user1 Work/Project1/ 10:30-10:45",
          "user1 Work/Project1/ 10:45-11:00"},
         0},
        {"merge with the next interval of the same user, over the gap",
         [&](CEditPlan& p, CTxt& e) { return PlanMerge(history, 3, p, e); },
         {"user1 Work/Project1/ 08:00-09:00", "user1 Work/Email/ 09:00-11:00",
          "anna Work/Email/ 09:30-10:30"},
         0},
        {"delete",
         [&](CEditPlan& p, CTxt& e) { return PlanDelete(history, 3, p, e); },
         {"user1 Work/Project1/ 08:00-09:00", "anna Work/Email/ 09:30-10:30",
          "user1 Work/Project1/ 10:30-11:00"},
         0},
        {"add in a gap, placed by its start",
         [&](CEditPlan& p, CTxt& e) {
             // 07:00-07:45 lies before every interval, so it becomes the first interval, yet it
             // still sits below Login.
             return PlanAdd(history, inbox, t0700, t0745, context, p, e);
         },
         {"user1 Work/Email/Inbox/ 07:00-07:45", "user1 Work/Project1/ 08:00-09:00",
          "user1 Work/Email/ 09:00-10:00", "anna Work/Email/ 09:30-10:30",
          "user1 Work/Project1/ 10:30-11:00"},
         0},
        {"add inside an interval splits it around the new one",
         [&](CEditPlan& p, CTxt& e) {
             // 08:15-08:30 lies inside Project1 08:00-09:00, which is cut into 08:00-08:15 and
             // 08:30-09:00. That counts as one trim.
             return PlanAdd(history, inbox, t0815, At(8, 30), context, p, e);
         },
         {"user1 Work/Project1/ 08:00-08:15", "user1 Work/Email/Inbox/ 08:15-08:30",
          "user1 Work/Project1/ 08:30-09:00", "user1 Work/Email/ 09:00-10:00",
          "anna Work/Email/ 09:30-10:30", "user1 Work/Project1/ 10:30-11:00"},
         1},
        {"add over two intervals trims one and removes the other",
         [&](CEditPlan& p, CTxt& e) {
             return PlanAdd(history, inbox, t0815, t1015, context, p, e);
         },
         {"user1 Work/Project1/ 08:00-08:15", "user1 Work/Email/Inbox/ 08:15-10:15",
          "anna Work/Email/ 09:30-10:30", "user1 Work/Project1/ 10:30-11:00"},
         2},
    };
    // ASSERT_EQ inside the loop stops the remaining cases when one plan is refused. SCOPED_TRACE
    // names the failing case.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CEditPlan plan;
        CTxt error;
        ASSERT_EQ(c.plan(plan, error), 0) << static_cast<const char*>(error);
        EXPECT_EQ(Intervals(ApplyAndUndo(plan)), c.expected);
        EXPECT_EQ(plan.trims.size(), c.trims);
        // what must hold a description of the edit for every kind of plan.
        EXPECT_FALSE(plan.what.empty());
    }
}

TEST_F(IntervalEditsTest, ChangedLinesCarryTheirNewDurationAndRate) {
    CEditPlan plan;
    CTxt error;
    const CEditItem inbox{"Work/Email/Inbox/", 12.5f};
    const CHLXDateTime end = At(9, 45);
    // Changing the end and the item together traces to these numbers. 08:00-09:45 is 1:45:00, or
    // 6300 seconds. The three-part path gives level 3 and SUBBRANCH, and the rate comes from the
    // item. Email is pushed to start at 09:45: 15:00, or 900 seconds, and it keeps its own 12.50.
    ASSERT_EQ(PlanChange(history, 2, nullptr, &end, &inbox, context, plan, error), 0);
    const std::string after = ApplyAndUndo(plan);
    EXPECT_NE(after.find("user1,Work,Inbox,3/2/2008 08:00:00,3/2/2008 09:45:00,1:45:00,6300,3,"
                         "SUBBRANCH,12.50,Work/Email/Inbox/\r\n"
                         "user1,Work,Email,3/2/2008 09:45:00,3/2/2008 10:00:00,15:00,900,2,"
                         "BRANCH,12.50,Work/Email/\r\n"),
              std::string::npos)
        << after;
    ASSERT_EQ(plan.trims.size(), 1u);
    // The trim message names the neighbour that was moved.
    EXPECT_NE(plan.trims[0].find("touching Work/Email/"), std::string::npos) << plan.trims[0];
}

// Each refusal must return -1, leave the plan empty, and give an error containing the expected
// phrase.
TEST_F(IntervalEditsTest, RefusedEditsSayWhy) {
    const CEditItem item{"Work/Project1/", 0};
    const CHLXDateTime t0830 = At(8, 30), t1200 = At(12, 0), later = At(10, 0, 3);
    const struct {
        const char* name;
        std::function<int(CEditPlan&, CTxt&)> plan;
        const char* says;
    } kCases[] = {
        {"no such id", [&](CEditPlan& p, CTxt& e) { return PlanDelete(history, 1, p, e); },
         "No interval has the id 1"},
        {"split outside", [&](CEditPlan& p, CTxt& e) { return PlanSplit(history, 3, t0830, p, e); },
         "outside"},
        {"end before start",
         [&](CEditPlan& p, CTxt& e) {
             return PlanChange(history, 3, nullptr, &t0830, nullptr, context, p, e);
         },
         "before it starts"},
        {"into the running interval",
         [&](CEditPlan& p, CTxt& e) { return PlanAdd(history, item, t1200, later, context, p, e); },
         "running interval"},
        {"merge without a later one",
         [&](CEditPlan& p, CTxt& e) { return PlanMerge(history, 5, p, e); }, "no later interval"},
        {"no item path",
         [&](CEditPlan& p, CTxt& e) {
             // "Work" without a trailing slash is refused with this message; every item path in
             // the history ends in '/'.
             return PlanAdd(history, {"Work", 0}, t0830, t1200, context, p, e);
         },
         "no item path"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CEditPlan plan;
        CTxt error;
        EXPECT_EQ(c.plan(plan, error), -1);
        EXPECT_TRUE(plan.Empty());
        EXPECT_NE(std::string(error).find(c.says), std::string::npos)
            << static_cast<const char*>(error);
    }
}

// A plan made on one history does not apply to a changed one, and lines appended after the
// edit leave its undo possible.
TEST_F(IntervalEditsTest, APlanChecksTheLinesItTakesOut) {
    CEditPlan plan;
    CTxt error;
    ASSERT_EQ(PlanDelete(history, 3, plan, error), 0);
    std::string changed = kHistory, out;
    changed.replace(changed.find("12.50"), 5, "13.00");
    EXPECT_EQ(ApplyPlanToText(changed, plan, out, error), -1);
    EXPECT_NE(std::string(error).find("no longer"), std::string::npos);

    std::string after, back;
    ASSERT_EQ(ApplyPlanToText(kHistory, plan, after, error), 0);
    // A line appended after the edit does not disturb the inverse, and it stays at the end of the
    // restored text.
    const std::string appended = "user1,,Login,3/3/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n";
    ASSERT_EQ(ApplyPlanToText(after + appended, plan.Inverse(), back, error), 0);
    EXPECT_EQ(back, kHistory + appended);
}

TEST_F(IntervalEditsTest, ARenameCarriesThePathsBelowIt) {
    CEditPlan plan;
    CTxt error;
    // The rename reaches anna's interval as well as user1's, and Project1 is unaffected.
    ASSERT_EQ(PlanRenamePath(history, "Work/Email/", "Work/Mail/", plan, error), 0);
    EXPECT_EQ(Intervals(ApplyAndUndo(plan)),
              (std::vector<std::string>{
                  "user1 Work/Project1/ 08:00-09:00", "user1 Work/Mail/ 09:00-10:00",
                  "anna Work/Mail/ 09:30-10:30", "user1 Work/Project1/ 10:30-11:00"}));
}

}  // namespace
