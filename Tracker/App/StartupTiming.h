#pragma once
// The start-up timing line: once the item view has painted the totals of the opened document
// for the first time, the log gets how long that took from the start of the process.

class QWidget;

// Watches view's first paint; then logs "Start-up: %d ms from start to painted totals of %d
// events" in category "Init". events: the events loaded.
void LogStartupWhenPainted(QWidget* view, int events);

// Milliseconds since the process started (as the kernel counts it, 10 ms steps), -1 when
// unknown.
long long MillisecondsSinceProcessStart();
