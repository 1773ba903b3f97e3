#include "Tracker/TaskItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/XML/RootPlainNode.h"

namespace {

// A small element tree whose elements carry items, as the task tree does.
class Tree {
  public:
    Tree() {
        root.SetRootPlain(&root);
        section = root.AddNode();
    }
    // A new element below parent's element (the section for null) carrying a new item.
    CTaskItem* Add(CTaskItem* parent, float rate, int totalSeconds = 0) {
        PlainNode* element = (parent ? parent->element : section)->AddNode();
        items.push_back(std::make_unique<CTaskItem>());
        CTaskItem* item = items.back().get();
        CTaskItem::Link(item, element);
        item->parent = parent;
        item->rate = rate;
        item->totalSeconds = totalSeconds;
        return item;
    }
    // An element that carries no item.
    void AddBare(CTaskItem* parent) { parent->element->AddNode(); }
    // descendantCount of every item from its element, as the tree builder sets it.
    void Count() {
        for (auto& item : items) item->descendantCount = item->element->GetNumDesc(0);
    }

    RootPlainNode root;
    PlainNode* section;
    std::vector<std::unique_ptr<CTaskItem>> items;
};

// A category with one branch and one sub-branch under it.
struct Chain {
    Tree tree;
    CTaskItem *category, *branch, *sub;
    Chain(float categoryRate, float branchRate, float subRate) {
        category = tree.Add(nullptr, categoryRate);
        branch = tree.Add(category, branchRate);
        sub = tree.Add(branch, subRate);
        tree.Count();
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
        EXPECT_EQ(chain.sub->GetEffectiveRate(), tc.expected);
    }
}

TEST(TaskItem, LeafChargeIsRateTimesHours) {
    Chain chain(60, 0, 0);
    EXPECT_EQ(chain.sub->GetCharge(1800), 30.0);  // exact, not 30.0000007
    EXPECT_EQ(chain.sub->GetCharge(900), 15.0);
    EXPECT_EQ(chain.sub->GetCharge(0), 0.0);
    EXPECT_EQ(chain.sub->GetCharge(-60), 0.0);

    chain.branch->rate = 100;  // the nearest rate wins
    EXPECT_EQ(chain.sub->GetCharge(3600), 100.0);

    Chain unpriced(0, 0, 0);
    EXPECT_EQ(unpriced.sub->GetCharge(3600), 0.0);
    Chain negative(-10, 0, 0);  // no positive rate: nothing, never a negative charge
    EXPECT_EQ(negative.sub->GetCharge(3600), 0.0);
}

TEST(TaskItem, ParentChargeIsTheSumOfItsChildren) {
    Tree tree;
    CTaskItem* category = tree.Add(nullptr, 60, 7200);  // its own seconds are never priced
    CTaskItem* email = tree.Add(category, 0, 1800);
    tree.AddBare(category);  // an element without an item is skipped
    CTaskItem* project = tree.Add(category, 0, 600);
    project->currentSeconds = 300;  // the running interval counts too
    tree.Count();
    ASSERT_EQ(category->descendantCount, 3);
    (void)email;

    EXPECT_EQ(category->GetCharge(0), 45.0);
    EXPECT_EQ(category->GetCharge(99999), 45.0);

    // Each child at its own effective rate.
    project->rate = 120;
    EXPECT_EQ(category->GetCharge(0), 30.0 + 30.0);
}

TEST(TaskItem, NestedParentsSumTheirLeaves) {
    Chain chain(60, 0, 0);
    chain.branch->totalSeconds = 36000;  // a parent's own seconds do not count
    chain.sub->totalSeconds = 1800;
    chain.tree.Add(chain.category, 10, 3600);
    chain.tree.Count();

    EXPECT_EQ(chain.branch->GetCharge(0), 30.0);
    EXPECT_EQ(chain.category->GetCharge(0), 40.0);
}

TEST(TaskItem, PathsNamesAndLevels) {
    Chain chain(0, 0, 0);
    chain.category->name = "Work";
    chain.branch->name = "Project1";
    chain.sub->name = "Design";
    CTxt out;
    EXPECT_EQ(chain.sub->GetItemPath(out), 21);
    EXPECT_STREQ(out, "Work/Project1/Design/");
    chain.branch->GetItemPath(out);
    EXPECT_STREQ(out, "Work/Project1/");
    chain.sub->GetCategoryName(out);
    EXPECT_STREQ(out, "Work");
    chain.category->GetCategoryName(out);
    EXPECT_STREQ(out, "Work");
    EXPECT_EQ(chain.sub->GetTopItem(), chain.category);
    EXPECT_TRUE(chain.sub->IsBelow(chain.category));
    EXPECT_FALSE(chain.category->IsBelow(chain.sub));

    const char* names[] = {"Category", "Branch", "SubBranch", "Category", "Category"};
    const int levels[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) {
        GetLevelName(levels[i], out);
        EXPECT_STREQ(out, names[i]) << levels[i];
    }
}

}  // namespace
