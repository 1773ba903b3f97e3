/*
 * Computes the boxes of the item view in view coordinates. LayoutItems stacks the categories that
 * are not Stop as bands, each ending at its running share of the weights, and puts any Stop
 * category in the strip at the bottom. LayoutChildren then splits a category's box among its
 * branches, and each branch's box among its sub-branches. GetChildItems supplies the children for
 * both steps, and for the painter too. The results are stored in each item's rect and in the
 * model's clientWidth and clientHeight.
 */
#include "Tracker/ItemLayout.h"

#include <cmath>

#include "Tracker/TrackerModel.h"

namespace {

// Branches and sub-branches: equal integer shares of the parent's height, the last child
// reaching the parent's bottom.
int LayoutChildren(const CTrackerModel& model, CTaskItem* parent) {
    std::vector<CTaskItem*> children;
    GetChildItems(model, parent, children);
    if (children.empty()) return 0;
    const RECT& box = parent->rect;
    // Integer division, so the last child takes the remainder: height 100 with 3 children gives
    // 33, 33 and 34.
    const int share = box.Height() / static_cast<int>(children.size());
    const int secondColumn =
        static_cast<int>(static_cast<float>(model.clientWidth) * model.colWidth1 / 100.0f);
    int placed = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        CTaskItem* child = children[i];
        RECT& r = child->rect;
        r.top = box.top + static_cast<int>(i) * share;
        r.bottom = i + 1 == children.size() ? box.bottom : r.top + share;
        r.left = box.right;
        r.right = model.clientWidth;
        ++placed;
        // Recursion happens only below a category, so items below a sub-branch are never placed or
        // counted.
        if (parent->level == ITEM_CATEGORY) {
            if (child->element && child->element->GetNumChildren() > 0)
                r.right = box.right + secondColumn;
            placed += LayoutChildren(model, child);
        }
    }
    return placed;
}

}  // namespace

int StopStripHeight(int mainFontHeight, double scale) {
    return static_cast<int>(std::lround((2.0 * mainFontHeight + 12.0) * scale));
}

void GetChildItems(const CTrackerModel& model, const CTaskItem* item,
                   std::vector<CTaskItem*>& out) {
    out.clear();
    const PlainNode* element = item ? item->element : model.categorySection;
    if (!element) return;
    for (int i = 0; i < element->GetNumChildren(); ++i)
        if (CTaskItem* child = CTaskItem::FromNode(element->GetChild(i))) out.push_back(child);
}

int LayoutItems(CTrackerModel& model, int width, int height, int stopHeight) {
    model.clientWidth = width;
    model.clientHeight = height;
    std::vector<CTaskItem*> categories;
    GetChildItems(model, nullptr, categories);

    long long weights = 0;
    for (const CTaskItem* c : categories)
        if (!(c->flags & ITEM_STOP)) weights += c->descendantCount + 2;
    // When the Stop strip is as tall as the area or taller, the bands get no height at all.
    const long long bandArea = height > stopHeight ? height - stopHeight : 0;
    const int firstColumn = static_cast<int>(static_cast<float>(width) * model.colWidth0 / 100.0f);

    int placed = 0;
    long long sum = 0;
    int top = 0;
    for (CTaskItem* category : categories) {
        RECT& r = category->rect;
        if (category->flags & ITEM_STOP) {
            // Every Stop category gets the same bottom strip.
            r.top = static_cast<int>(bandArea);
            r.bottom = height;
        } else {
            sum += category->descendantCount + 2;
            r.top = top;
            // The bottom comes from the running sum, so the last band ends exactly at bandArea:
            // weights 3 and 5 with bandArea 80 give bottoms 30 and 80.
            r.bottom = static_cast<int>(bandArea * sum / weights);
            top = r.bottom;
        }
        r.left = 0;
        r.right =
            category->element && category->element->GetNumChildren() > 0 ? firstColumn : width;
        placed += 1 + LayoutChildren(model, category);
    }
    return placed;
}
