// Switching the running interval to another item from a moment in the past.

#include "Tracker/ActiveSwitch.h"

#include <mutex>

#include "Core/Runtime/UiHost.h"
#include "Tracker/TrackerModel.h"

int SwitchActiveAt(CTrackerModel& model, const CHLXDateTime& at, CTaskItem* next, CTxt& error) {
    // The model's recursive lock is held through the whole switch, so the running item, the flags
    // and the counters change together. Being recursive, it can be locked again on this thread by
    // a call back into the model.
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CTaskItem* running = model.activeItem;
    if (!running || running->start.IsEmpty()) {
        error = "Nothing is being tracked";
        return -1;
    }
    if (!next) {
        error = "Choose an item to switch to";
        return -1;
    }
    if (next == running) return 0;
    if (next->descendantCount > 0 && !(model.flags & TRK_ALLOW_PARENT_SELECT)) {
        error.Format("Item %s has sub items: choose one of those",
                     static_cast<const char*>(next->name));
        return -1;
    }
    CHLXDateTime now;
    now.SetNow();
    // Compare is below zero when at is earlier. For example, with the interval started at 09:00
    // and now 11:00, an at of 08:59 or 11:01 gives -2, while exactly 09:00 or 11:00 passes.
    if (at.Compare(&running->start) < 0 || at.Compare(&now) > 0) {
        error = "The switch must lie between the start of the running interval and now";
        return -2;
    }
    // The running item counts up to the switch only; the new one from there on.
    for (CTaskItem* p = running; p; p = p->parent) p->currentSeconds = p->start.GetDiffSec(&at);
    // Only a switch after the start closes the running interval. A switch at its exact start
    // finishes nothing, so the whole interval passes to next.
    if (at.Compare(&running->start) > 0) model.FinishActive(&at);

    // Node ids run from 1 to GetNumNode. Every item loses the hot, active and on-path flags first,
    // so afterwards only next and its ancestors carry them.
    for (int id = 1; id <= model.tree.GetNumNode(); ++id)
        if (CTaskItem* other = model.ItemOfNode(static_cast<unsigned long>(id)))
            other->flags &= ~(ITEM_HOT | ITEM_ACTIVE | ITEM_ON_ACTIVE_PATH);
    next->flags |= ITEM_HOT | ITEM_ACTIVE;
    for (CTaskItem* up = next->parent; up; up = up->parent) up->flags |= ITEM_ON_ACTIVE_PATH;

    model.activeItem = next;
    // next and each of its ancestors fold their counted seconds into totalSeconds, restart at at,
    // and count from at to now. For example, at 10:15 with now 10:40 gives currentSeconds 1500.
    for (CTaskItem* p = next; p; p = p->parent) {
        p->totalSeconds += p->currentSeconds;
        p->start = at;
        p->currentSeconds = at.GetDiffSec(&now);
    }
    GetUiHost().Invalidate();
    return 0;
}

// Drops the reason; only the return code is left.
int SwitchActiveAt(CTrackerModel& model, const CHLXDateTime& at, CTaskItem* next) {
    CTxt error;
    return SwitchActiveAt(model, at, next, error);
}
