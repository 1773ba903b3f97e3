#include "Tracker/App/ExportImportCommand.h"
#include "Tracker/App/IntervalEditCommand.h"
#include "Tracker/App/KRNMgrApp.h"
#include "Tracker/App/TeamReportCommand.h"

int main(int argc, char** argv) {
    // Verbs that need no window, and so no display.
    if (IsTeamReportCommand(argc, argv)) return RunTeamReportCommand(argc, argv);
    if (IsExportImportCommand(argc, argv)) return RunExportImportCommand(argc, argv);
    if (IsIntervalEditCommand(argc, argv)) return RunIntervalEditCommand(argc, argv);
    return RunKRNMgr(argc, argv);
}
