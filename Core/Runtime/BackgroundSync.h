#pragma once
// fdatasync off the calling thread. A writer that syncs by ration (the log: every 20 lines)
// hands the sync to one thread of the process and goes on writing; what it wrote before the
// call reaches the disk when that thread gets to it. A report that logs its progress every
// 100 rows then runs at the speed of its own writes, not of a sync every 2,000 rows.

// Queues an fdatasync of the file open as fd; a duplicate of fd is synced, so the caller may
// close fd at once. A sync of the same file still waiting covers this one.
void SyncInBackground(int fd);
// Returns once every sync queued before the call is done.
void WaitForBackgroundSyncs();
