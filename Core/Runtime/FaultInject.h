#pragma once
// Fault injection for the reliability tests: the file operations that decide whether data
// reaches the disk (writes of history lines and safe saves, fsync, rename) pass through
// FaultPoint first. With no plan set it costs one relaxed atomic load.
//
// A plan counts those calls from 1: the nth call (and, unless once, every later one) fails
// with the given errno, or, with err 0, the process ends there with SIGKILL, as a crash would.

// Arms the plan; nth 0 switches it off. Counting starts again from 0.
void SetFaultPlan(int nth, int err, int once = 0);
// Calls counted since the plan was armed (also while it is off, for sizing a sweep).
int GetFaultCalls();
// Called before an operation: 0 go on; -1 with errno set when the operation must fail.
[[nodiscard]] int FaultPoint();
