// CTrackerModel: the database event outputs. The event databases are not opened yet, so the
// local one answers "not open" (-1) and the ODBC one "no manager" (1); nothing is written.

#include "Tracker/TrackerModel.h"

int CTrackerModel::OutputAccess(CTaskItem*, CTxt&) {
    return -1;
}

int CTrackerModel::OutputOdbc(CTaskItem*, CTxt&) {
    return 1;
}
