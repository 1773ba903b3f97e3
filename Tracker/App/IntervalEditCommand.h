#pragma once
// The interval verbs of the command line (IntervalEditRequest.h). With a KRNMgr that has the
// document open, the request goes to it; otherwise it runs here without a window, on the
// document under the history's writer lock. Exit 0 done, 2 bad input (nothing changed), 1 a
// write failed or the history is held by another writer.

bool IsIntervalEditCommand(int argc, char** argv);
int RunIntervalEditCommand(int argc, char** argv);
