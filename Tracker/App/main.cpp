/*
 * Chooses what a run does from its arguments: each verb test is tried in turn, the first match
 * runs its command and that command's result becomes the exit code, and the tracker itself starts
 * only when no test matches.
 */
#include "Tracker/App/ControlCommand.h"
#include "Tracker/App/ExportImportCommand.h"
#include "Tracker/App/IntervalEditCommand.h"
#include "Tracker/App/KRNMgrApp.h"
#include "Tracker/App/ReportCommand.h"
#include "Tracker/App/TeamReportCommand.h"

int main(int argc, char** argv) {
    // Verbs that need no window, and so no display.
    if (IsTeamReportCommand(argc, argv)) return RunTeamReportCommand(argc, argv);
    if (IsExportImportCommand(argc, argv)) return RunExportImportCommand(argc, argv);
    if (IsIntervalEditCommand(argc, argv)) return RunIntervalEditCommand(argc, argv);
    if (IsReportCommand(argc, argv)) return RunReportCommand(argc, argv);
    // Requests to the running tracker.
    if (IsControlCommand(argc, argv)) return RunControlCommand(argc, argv);
    return RunKRNMgr(argc, argv);
}
