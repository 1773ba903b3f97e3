#pragma once
// When to remind the user: "No task running for 30 minutes" while the user is at the machine
// and nothing (or the Stop task) runs, and "Still on Work/Project1 after 3 hours" once per
// long interval. Both off (0) by default.

#include <string>

#include "Core/DateTime/HLXDateTime.h"

class CTaskItem;
class CTrackerModel;

class CReminderRules {
  public:
    int noTaskMinutes = 0;  // RemindNoTaskMinutes
    int longTaskHours = 0;  // RemindLongTaskHours

    // A look at the tracker (every half minute or so). userActive: the user gave input lately
    // (true when that cannot be told). The reminder due now, or empty; each is given once per
    // stretch without a task, once per long interval.
    std::string Check(CTrackerModel& model, bool userActive);

  private:
    CHLXDateTime m_stoppedSince;  // empty while a task runs
    bool m_noTaskSaid = false;
    const CTaskItem* m_longItem = nullptr;  // the interval last reminded of
    CHLXDateTime m_longStart;
};
