// CReminderRules: the two reminders' timing.

#include "Tracker/ReminderRules.h"

#include "Tracker/TrackerControl.h"
#include "Tracker/TrackerModel.h"

std::string CReminderRules::Check(CTrackerModel& model, bool userActive) {
    CHLXDateTime now;
    now.SetNow();
    const CTaskItem* running = CTrackerControl(model).RunningItem();
    if (!running) {
        // The stretch begins at the first check with nothing running. It takes the start of the
        // active item (the Stop task) when that start is set, otherwise now, and it is kept until
        // a task runs.
        if (m_stoppedSince.IsEmpty()) {
            const CTaskItem* stop = model.activeItem;  // the Stop task, or nothing
            m_stoppedSince = stop && stop->start.IsFilled() ? stop->start : now;
        }
        if (noTaskMinutes > 0 && userActive && !m_noTaskSaid &&
            m_stoppedSince.GetDiffSec(&now) >= noTaskMinutes * 60) {
            m_noTaskSaid = true;
            return "No task running for " + std::to_string(noTaskMinutes) + " minutes";
        }
        return std::string();
    }
    m_stoppedSince.Reset();
    m_noTaskSaid = false;
    if (longTaskHours <= 0 || running->start.GetDiffSec(&now) < longTaskHours * 3600) {
        return std::string();
    }
    // The same item with the same start is the interval already reminded of; the same item
    // restarted later counts as a new interval.
    if (m_longItem == running && m_longStart.Compare(&running->start) == 0) return std::string();
    m_longItem = running;
    m_longStart = running->start;
    CTxt path;
    running->GetItemPath(path);
    std::string item(path);
    // "Work/Project1/" is shown as "Work/Project1".
    if (!item.empty() && item.back() == '/') item.pop_back();
    return "Still on " + item + " after " + std::to_string(longTaskHours) +
           (longTaskHours == 1 ? " hour" : " hours");
}
