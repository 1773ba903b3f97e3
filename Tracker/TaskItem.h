#pragma once
// CTaskItem: one category, branch or sub-branch of the task tree. This is the part of the
// item that prices its time; the task tree completes it.

#include <vector>

class CTaskItem {
public:
    float rate = 0.0f;         // currency units per hour; 0 or less: inherited
    CTaskItem* parent = nullptr;
    int descendantCount = 0;
    int totalSeconds = 0;      // seconds of the chosen range
    int currentSeconds = 0;    // seconds of the running interval
    // Child items in the order of their elements in the document (not owned).
    std::vector<CTaskItem*> children;

    // The item's own rate when positive, else the first positive ancestor's, else the
    // category's (0 or less).
    float GetEffectiveRate() const;
    // Charge for s seconds; an item with descendants sums its children's charges instead.
    double GetCharge(int s) const;
};
