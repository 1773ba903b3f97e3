// Splitting the running interval at a past moment.

#include "Tracker/ActiveSwitch.h"

#include "Core/Runtime/UiHost.h"
#include "Tracker/TrackerModel.h"

int SwitchActiveAt(CTrackerModel& model, const CHLXDateTime& at, CTaskItem* next) {
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTaskItem* running = model.activeItem;
    if (!running || !next) return -1;
    CHLXDateTime now;
    now.SetNow();
    if (at.Compare(&running->start) < 0 || at.Compare(&now) > 0) return -2;
    if (next == running) return 0;

    // The counters ran up to now; the finished part ends at `at`.
    for (CTaskItem* p = running; p; p = p->parent) p->currentSeconds = p->start.GetDiffSec(&at);
    model.FinishActive(&at);

    for (int id = 1; id <= model.tree.GetNumNode(); ++id)
        if (CTaskItem* other = model.ItemOfNode(static_cast<unsigned long>(id)))
            other->flags &= ~(ITEM_HOT | ITEM_ACTIVE | ITEM_ON_ACTIVE_PATH);
    next->flags |= ITEM_HOT | ITEM_ACTIVE;
    for (CTaskItem* up = next->parent; up; up = up->parent) up->flags |= ITEM_ON_ACTIVE_PATH;

    model.activeItem = next;
    for (CTaskItem* p = next; p; p = p->parent) {
        p->totalSeconds += p->currentSeconds;
        p->start = at;
        p->currentSeconds = p->start.GetDiffSec(&now);
    }
    GetUiHost().Invalidate();
    return 0;
}
