#pragma once
// "I switched at 10:15": the running interval is recorded up to a past moment and the item
// switched to runs from that moment on, as if it had been clicked then.

class CTaskItem;
class CTrackerModel;
class CHLXDateTime;
class CTxt;

// Records the running interval up to at and makes item the running one from at. 0; -1 with the
// reason in error (nothing runs, at is not after the running interval's start or lies in the
// future, item is no item one can track or already runs).
int SwitchActiveAt(CTrackerModel& model, const CHLXDateTime& at, CTaskItem* item, CTxt& error);
