#include "Tracker/App/KRNMgrApp.h"
#include "Tracker/App/TeamReportCommand.h"

int main(int argc, char** argv) {
    // Headless: no display needed.
    if (IsTeamReportCommand(argc, argv)) return RunTeamReportCommand(argc, argv);
    return RunKRNMgr(argc, argv);
}
