#include "Tracker/TaskItem.h"

#include <gtest/gtest.h>

namespace {

// A category with one branch and one sub-branch under it.
struct Chain {
    CTaskItem category, branch, sub;
    Chain(float categoryRate, float branchRate, float subRate) {
        category.rate = categoryRate;
        branch.rate = branchRate;
        sub.rate = subRate;
        branch.parent = &category;
        sub.parent = &branch;
        category.descendantCount = 2;
        branch.descendantCount = 1;
        category.children = {&branch};
        branch.children = {&sub};
    }
};

struct RateCase {
    const char* name;
    float category, branch, sub;
    float expected;
};

TEST(TaskItem, EffectiveRateComesFromTheNearestPositiveAncestor) {
    const RateCase cases[] = {
        {"from the category", 50, 0, 0, 50},
        {"from the branch", 50, 20, 0, 20},
        {"its own", 50, 20, 30, 30},
        {"none anywhere", 0, 0, 0, 0},
        {"negative means none", 50, -1, -1, 50},
        {"none: the category's own, even negative", -2, 0, -1, -2},
    };
    for (const RateCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        Chain chain(tc.category, tc.branch, tc.sub);
        EXPECT_EQ(chain.sub.GetEffectiveRate(), tc.expected);
    }
}

TEST(TaskItem, LeafChargeIsRateTimesHours) {
    Chain chain(60, 0, 0);
    EXPECT_EQ(chain.sub.GetCharge(1800), 30.0);  // exact, not 30.0000007
    EXPECT_EQ(chain.sub.GetCharge(900), 15.0);
    EXPECT_EQ(chain.sub.GetCharge(0), 0.0);
    EXPECT_EQ(chain.sub.GetCharge(-60), 0.0);

    chain.branch.rate = 100;  // the nearest rate wins
    EXPECT_EQ(chain.sub.GetCharge(3600), 100.0);

    Chain unpriced(0, 0, 0);
    EXPECT_EQ(unpriced.sub.GetCharge(3600), 0.0);
    Chain negative(-10, 0, 0);  // no positive rate: nothing, never a negative charge
    EXPECT_EQ(negative.sub.GetCharge(3600), 0.0);
}

TEST(TaskItem, ParentChargeIsTheSumOfItsChildren) {
    CTaskItem category, email, project;
    category.rate = 60;
    category.descendantCount = 2;
    category.totalSeconds = 7200;                     // its own seconds are never priced
    category.children = {&email, nullptr, &project};  // an element without an item is skipped
    email.parent = &category;
    email.totalSeconds = 1800;
    project.parent = &category;
    project.totalSeconds = 600;
    project.currentSeconds = 300;  // the running interval counts too

    EXPECT_EQ(category.GetCharge(0), 45.0);
    EXPECT_EQ(category.GetCharge(99999), 45.0);

    // Each child at its own effective rate.
    project.rate = 120;
    EXPECT_EQ(category.GetCharge(0), 30.0 + 30.0);
}

TEST(TaskItem, NestedParentsSumTheirLeaves) {
    Chain chain(60, 0, 0);
    chain.branch.totalSeconds = 36000;  // a parent's own seconds do not count
    chain.sub.totalSeconds = 1800;
    CTaskItem other;
    other.parent = &chain.category;
    other.rate = 10;
    other.totalSeconds = 3600;
    chain.category.children.push_back(&other);
    chain.category.descendantCount = 3;

    EXPECT_EQ(chain.branch.GetCharge(0), 30.0);
    EXPECT_EQ(chain.category.GetCharge(0), 40.0);
}

}  // namespace
