#include "Tracker/App/KRNMgrApp.h"

int main(int argc, char** argv) {
    return RunKRNMgr(argc, argv);
}
