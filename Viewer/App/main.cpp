/*
 * Entry point: passes the arguments straight to RunFolioViewer and returns its exit code.
 */
#include "Viewer/App/ViewerApp.h"

int main(int argc, char** argv) {
    return RunFolioViewer(argc, argv);
}
