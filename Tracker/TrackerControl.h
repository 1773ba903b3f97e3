#pragma once
// CTrackerControl: what a script, a panel or a desktop shortcut may ask of a running tracker -
// start an item named by its path, stop, go back to the item before the last stop, and what
// runs now. Every change goes through Select, the same call a click on an item makes, so the
// history gets exactly the lines a click would write.

#include <string>
#include <vector>

#include "Core/Text/Txt.h"

class CTaskItem;
class CTrackerModel;

class CTrackerControl {
  public:
    explicit CTrackerControl(CTrackerModel& model) : m_model(model) {}

    // Results of Start, Stop and Toggle.
    enum { OK = 0, NO_TREE = -1, NOT_FOUND = -2, AMBIGUOUS = -3, HAS_CHILDREN = -4 };

    // The item a command names: a path such as "work/project1" (case and the last '/' do not
    // matter), else the one item whose path starts with the text. Null with the reason in err.
    CTaskItem* FindItem(const char* text, CTxt& err, int* code = nullptr) const;
    // Starts tracking the item text names (nothing changes when it runs already).
    int Start(const char* text, CTxt& err);
    // Starts the Stop task; without one the running interval is recorded and nothing runs.
    int Stop(CTxt& err);
    // Stop when a task runs; otherwise back to the item that ran before the last stop.
    int Toggle(CTxt& err);

    // The running item, or null when nothing or the Stop task runs.
    CTaskItem* RunningItem() const;
    // The Stop task of the tree, or null.
    CTaskItem* StopItem() const;
    // The last item recorded in the history that is not the Stop task, or null.
    CTaskItem* LastWorkedItem() const;
    // Seconds worked today (Stop and the system lines left out), the running interval included.
    long long TodaySeconds() const;
    // One line for a panel: "Work/Project1/ since 10:02:00 (0:45:00), today 3:15:00", or
    // "Stopped". json: {"running":..,"item":..,"since":..,"seconds":..,"today_seconds":..}.
    std::string Status(bool json) const;

  private:
    CTrackerModel& m_model;
};

// The last used items (Stop left out), most recent first, at most count of them, from the
// history and the running item.
std::vector<CTaskItem*> RecentItems(CTrackerModel& model, int count);
