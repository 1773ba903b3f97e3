#pragma once
// KRNMgr --report RANGE [--format text|csv|json] [--document DOC]
// prints the totals per item of RANGE - the figures the window shows for it - without a
// window and without a running tracker.

// Whether the command line asks for the totals.
bool IsReportCommand(int argc, char** argv);
// Runs it: 0 printed, 1 the document could not be read or the output failed, 2 a bad line.
int RunReportCommand(int argc, char** argv);
