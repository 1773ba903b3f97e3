#pragma once
// The item paths the quick switch offers for what the user typed.

#include <string>
#include <vector>

class CTrackerModel;

// The paths of the items that can be started (leaves, every item when parents may be
// selected; the Stop task too) whose path holds each word of filter, case ignored: the
// recently used first, most recent first, then the rest in tree order.
std::vector<std::string> QuickSwitchPaths(CTrackerModel& model, const std::string& filter);
