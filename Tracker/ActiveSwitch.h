#pragma once
// Splitting the running interval at a moment already past: the part before it is recorded for
// the item that ran, the part after it runs on another item from that moment on.

class CHLXDateTime;
class CTaskItem;
class CTrackerModel;

// Records the running interval up to at and makes next the running item since at. 0; -1 no
// running item or no next; -2 at lies before the running interval's start or after now.
// Nothing changes when next runs already.
int SwitchActiveAt(CTrackerModel& model, const CHLXDateTime& at, CTaskItem* next);
