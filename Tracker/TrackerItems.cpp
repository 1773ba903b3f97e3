// CTrackerModel: building the items of the category section and finding them.

#include <cstdlib>

#include "Core/Graph/HLXGraph.h"
#include "Tracker/TrackerModel.h"

// Any item already linked to the element is forgotten, deleted and unlinked first, so a rebuild
// never leaves two items on one element or a model pointer to a freed item. The level indexes
// kDefault directly, so only levels 0 to 2 are valid; for example, an unnamed third child at the
// branch level is named "Branch#3".
CTaskItem* CTrackerModel::MakeItem(PlainNode* element, int level, CTaskItem* parent, int position) {
    if (CTaskItem* old = CTaskItem::FromNode(element)) {
        ForgetItem(old);
        delete old;
        CTaskItem::Link(nullptr, element);
    }
    CTaskItem* item = new CTaskItem;
    CTaskItem::Link(item, element);
    item->model = this;
    item->level = level;
    item->parent = parent;

    CTxt text;
    element->GetAttrText("Name", item->name);
    if (item->name.IsEmpty()) {
        static const char* const kDefault[] = {"Category#%d", "Branch#%d", "SubBranch#%d"};
        item->name.Format(kDefault[level], position);
    }
    element->GetAttrText("Rate", text);
    // An empty or non-numeric Rate attribute gives a rate of 0.
    item->rate = static_cast<float>(atof(text));
    if (level == ITEM_CATEGORY) {
        element->GetAttrText("Color", text);
        // A category without a Color attribute falls back to "White".
        item->colour =
            CHLXGraph::GetColorRef(text.IsEmpty() ? "White" : static_cast<const char*>(text));
        if (CompareNoCase(item->name, "Stop", 1) == 0) item->flags |= ITEM_STOP;
    } else {
        // Branches and sub-branches take their parent's colour, so the parent must be non-null and
        // already built.
        item->colour = parent->colour;
    }
    return item;
}

// Walks the category section three levels deep and returns the number of items made. Positions
// come from the child index, so a null child is skipped but still uses up its number.
int CTrackerModel::BuildItems() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    InvalidateItemIndex();
    if (!categorySection) return 0;
    int count = 0;
    for (int c = 0; c < categorySection->GetNumChildren(); ++c) {
        PlainNode* catNode = categorySection->GetChild(c);
        if (!catNode) continue;
        CTaskItem* category = MakeItem(catNode, ITEM_CATEGORY, nullptr, c + 1);
        ++count;
        for (int b = 0; b < catNode->GetNumChildren(); ++b) {
            PlainNode* branchNode = catNode->GetChild(b);
            if (!branchNode) continue;
            CTaskItem* branch = MakeItem(branchNode, ITEM_BRANCH, category, b + 1);
            ++count;
            for (int s = 0; s < branchNode->GetNumChildren(); ++s) {
                PlainNode* subNode = branchNode->GetChild(s);
                if (!subNode) continue;
                MakeItem(subNode, ITEM_SUBBRANCH, branch, s + 1);
                ++count;
            }
        }
    }
    // Runs only after every item exists. It sets each item's descendant count from its element's
    // subtree and skips nodes without an item.
    for (int id = 1; id <= tree.GetNumNode(); ++id) {
        PlainNode* node = tree.GetNode(static_cast<unsigned long>(id));
        if (CTaskItem* item = CTaskItem::FromNode(node))
            item->descendantCount = node->GetNumDesc(0);
    }
    return count;
}

CTaskItem* CTrackerModel::ItemOfNode(unsigned long id) const {
    return CTaskItem::FromNode(tree.GetNode(id));
}

// Hit-testing uses half-open rectangles: with left 10 and right 20, x=20 misses. The first item in
// node-id order that contains the point wins.
CTaskItem* CTrackerModel::ItemAt(POINT point) const {
    for (int id = 1; id <= tree.GetNumNode(); ++id) {
        CTaskItem* item = ItemOfNode(static_cast<unsigned long>(id));
        if (!item) continue;
        const RECT& r = item->rect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return item;
    }
    return nullptr;
}

// Must run before an item is deleted, so that no active, hot or selected pointer is left on it.
void CTrackerModel::ForgetItem(CTaskItem* item) {
    if (activeItem == item) activeItem = nullptr;
    if (hotItem == item) hotItem = nullptr;
    if (selectedItem == item) selectedItem = nullptr;
    InvalidateItemIndex();
}

// Recounts the given item and every ancestor up to the root, because each one counts all its
// descendants.
void CTrackerModel::RefreshCounts(CTaskItem* item) {
    for (; item; item = item->parent)
        if (item->element) item->descendantCount = item->element->GetNumDesc(0);
}

// Returns the active item when it is the given item or lies below it, and null otherwise.
CTaskItem* CTrackerModel::IsActiveUnder(const CTaskItem* item) const {
    if (!activeItem || !item) return nullptr;
    return (activeItem == item || activeItem->IsBelow(item)) ? activeItem : nullptr;
}

void CTrackerModel::InvalidateItemIndex() {
    m_treeIndex.Invalidate();
}

// Both lookups go through the tree index under the model lock. Edits invalidate that index.
CTaskItem* CTrackerModel::FindItemByPath(int level, const char* path) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return m_treeIndex.Find(level, path);
}

CTaskItem* CTrackerModel::FindItemForEvent(const CTaskEvent* event) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return m_treeIndex.FindForEvent(event);
}
