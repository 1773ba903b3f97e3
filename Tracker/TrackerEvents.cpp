// CTrackerModel: live tracking - selecting, finishing the running interval, the timer step.

#include "Core/Runtime/SysInfo.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/TrackerModel.h"

namespace {

using Guard = std::unique_lock<std::recursive_mutex>;

}  // namespace

// Mode 0 only moves the hot mark for hovering; any other mode starts tracking the item.
void CTrackerModel::Select(CTaskItem* item, int mode) {
    // A background run holds the lock: clicks and hovering wait until it is done.
    Guard guard(lock, std::try_to_lock);
    // try_to_lock returns at once while another thread holds the lock; nothing happens without a
    // loaded document.
    if (!item || !guard.owns_lock() || !categorySection) return;
    const int count = tree.GetNumNode();

    if (mode == 0) {
        for (int id = 1; id <= count; ++id)
            if (CTaskItem* other = ItemOfNode(static_cast<unsigned long>(id));
                other && other != item)
                other->flags &= ~ITEM_HOT;
        item->flags |= ITEM_HOT;
        hotItem = item;
        GetUiHost().Invalidate();
        return;
    }

    // Selecting the running item again does nothing, so its interval is not split.
    if (item == activeItem) return;  // tracking it already
    // Items with sub items are refused unless TRK_ALLOW_PARENT_SELECT is set; the box appears only
    // with a view.
    if (item->descendantCount > 0 && !(flags & TRK_ALLOW_PARENT_SELECT)) {
        CTxt text;
        text.Format("Item %s has %d more specific sub item(s) attached\r\nclick on one of those",
                    static_cast<const char*>(item->name), item->descendantCount);
        if (view) GetUiHost().MessageBox(text, GetProgramTitle(), MB_OK | MB_ICONERROR);
        return;
    }

    for (int id = 1; id <= count; ++id) {
        CTaskItem* other = ItemOfNode(static_cast<unsigned long>(id));
        if (!other || other == item) continue;
        other->flags &= ~(ITEM_HOT | ITEM_ACTIVE);
        // Clearing every other item's ancestors also clears the selected item's own ancestors, so
        // the path is set again only after this loop.
        for (CTaskItem* up = other->parent; up; up = up->parent) up->flags &= ~ITEM_ON_ACTIVE_PATH;
    }
    item->flags |= ITEM_HOT | ITEM_ACTIVE;
    for (CTaskItem* up = item->parent; up; up = up->parent) up->flags |= ITEM_ON_ACTIVE_PATH;

    CHLXDateTime now;
    now.SetNow();
    // The previous interval ends at the same instant the new one starts below, leaving no gap.
    FinishActive(&now);

    activeItem = item;
    for (CTaskItem* p = item; p; p = p->parent) {
        p->totalSeconds += p->currentSeconds;
        p->currentSeconds = 0;
        p->start = now;
    }
    GetUiHost().Invalidate();
}

// Returns 0 without a running item, otherwise 1 whatever the outputs report; activeItem stays set.
int CTrackerModel::FinishActive(const CHLXDateTime* at) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!activeItem) return 0;
    struct Finishing {
        int& depth;
        explicit Finishing(int& d) : depth(d) { ++depth; }
        ~Finishing() { --depth; }
    } finishing(finishingInterval);
    CHLXDateTime end;
    if (at) {
        end = *at;
    } else {
        end.SetNow();
    }
    for (CTaskItem* p = activeItem; p; p = p->parent) {
        p->totalSeconds += p->currentSeconds;
        p->currentSeconds = 0;
        p->end = end;
    }
    // A failing output loses only that output; the others still get the event.
    CTxt error;
    OutputEvent(activeItem, error, 'A');
    return 1;
}

void CTrackerModel::UpdateLive() {
    Guard guard(lock, std::try_to_lock);
    if (!guard.owns_lock() || finishingInterval) return;
    if (activeItem && activeItem->start.IsFilled()) {
        CHLXDateTime now;
        now.SetNow();
        for (CTaskItem* p = activeItem; p; p = p->parent)
            p->currentSeconds = p->start.GetDiffSec(&now);
    }
    GetUiHost().Invalidate();
}

int CTrackerModel::GetUserId(CTxt& out) {
    // The login name is looked up only while userId is empty; a failed lookup is retried on the
    // next call.
    if (userId.IsEmpty()) {
        char name[1000];
        if (GetLoginName(name, sizeof name) > 0) userId = name;
    }
    out = userId;
    // The name goes into every event line, which must stay one line.
    ReplaceControlChars(out.GetData());
    return out.GetLength();
}

int CTrackerModel::GetSecondsSinceLogin() const {
    if (!loginTime.IsValid()) return 0;
    return loginTime.GetDiffSec();
}
