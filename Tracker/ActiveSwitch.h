#pragma once
// "I switched at 10:15": the running interval is recorded up to a past moment and the item
// switched to runs from that moment on, as if it had been clicked then. The edit window's
// switch and the answers to the away question both go through here.

class CHLXDateTime;
class CTaskItem;
class CTrackerModel;
class CTxt;

// Records the running interval up to at and makes next the running item since at (at the
// running interval's own start nothing is recorded: the whole interval changes item). 0, also
// when next runs already; -1 nothing runs, no next, or next has sub items one must choose
// from; -2 at lies before the running interval's start or after now. The reason in error.
int SwitchActiveAt(CTrackerModel& model, const CHLXDateTime& at, CTaskItem* next, CTxt& error);
// The same without the reason.
int SwitchActiveAt(CTrackerModel& model, const CHLXDateTime& at, CTaskItem* next);
