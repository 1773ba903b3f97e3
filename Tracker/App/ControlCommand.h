#pragma once
// KRNMgr --start PATH | --stop | --toggle | --status [--json]
// hands the request to the running KRNMgr on the session bus (ControlBus.h), first starting
// one in the tray when none runs, and prints its answer: the status line.

// Whether the command line is one of these requests.
bool IsControlCommand(int argc, char** argv);
// Runs it: 0 done, 1 no tracker could be reached or it refused (the reason on stderr), 2 a
// bad command line.
int RunControlCommand(int argc, char** argv);
