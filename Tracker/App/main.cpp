#include "Tracker/App/ExportImportCommand.h"
#include "Tracker/App/KRNMgrApp.h"

int main(int argc, char** argv) {
    // The export and import verbs need no window, and so no display.
    if (IsExportImportCommand(argc, argv)) return RunExportImportCommand(argc, argv);
    return RunKRNMgr(argc, argv);
}
