#pragma once
// CTaskItem: one category, branch or sub-branch of the task tree. The tree itself is the
// element tree of the task document: each element of the category section, down to the third
// level, carries its item as the node's data item, and the item points back to its element.

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Graph/GraphTypes.h"
#include "Core/Text/Txt.h"

class PlainNode;
class CTrackerModel;

// Item flags.
enum : unsigned {
    ITEM_ACTIVE = 0x1,          // being tracked
    ITEM_HOT = 0x2,             // highlighted: under the mouse, or active
    ITEM_STOP = 0x4,            // the Stop task
    ITEM_ON_ACTIVE_PATH = 0x8,  // an ancestor of the active item
};

// Item levels.
enum { ITEM_CATEGORY = 0, ITEM_BRANCH = 1, ITEM_SUBBRANCH = 2 };

class CTaskItem {
  public:
    RECT rect;               // box in view coordinates, set by the layout pass
    COLORREF colour = 0;     // the category's colour, copied to everything below it
    CTxt name;               // the element's Name attribute
    CTxt pathCache;          // GetItemPath, filled on first need; emptied when a name changes
    unsigned flags = 0;      // ITEM_*
    int currentSeconds = 0;  // seconds of the interval now running
    int totalSeconds = 0;    // seconds of the statistics range plus intervals finished since
    float rate = 0.0f;       // currency units per hour; 0 or less: inherited
    CHLXDateTime start;      // start of the running or last interval
    CHLXDateTime end;        // end of the last interval
    PlainNode* element = nullptr;
    int level = 0;            // ITEM_CATEGORY, ITEM_BRANCH, ITEM_SUBBRANCH
    int descendantCount = 0;  // elements below the item, counted recursively
    CTaskItem* parent = nullptr;
    CTrackerModel* model = nullptr;

    // "Work/Project1/": the names from the category down, each followed by '/'. The length.
    int GetItemPath(CTxt& out) const;
    // The name of the top-level ancestor (the item's own for a category). The length.
    int GetCategoryName(CTxt& out) const;
    CTaskItem* GetTopItem();
    const CTaskItem* GetTopItem() const;
    // True when other is this item's parent, grandparent ...
    bool IsBelow(const CTaskItem* other) const;

    // The item's own rate when positive, else the first positive ancestor's, else the
    // category's (0 or less).
    float GetEffectiveRate() const;
    // Charge for s seconds. An item with descendants ignores s and sums, over the child
    // elements of its element that carry an item, each child's charge for the child's own
    // shown seconds.
    double GetCharge(int s) const;

    // The item a node carries (null when none).
    static CTaskItem* FromNode(const PlainNode* node);
    // Links item and element both ways (either may be null to unlink).
    static void Link(CTaskItem* item, PlainNode* element);
};

// "Branch" for 1, "SubBranch" for 2, "Category" for anything else. The length.
int GetLevelName(int level, CTxt& out);
