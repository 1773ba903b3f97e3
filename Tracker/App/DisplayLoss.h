#pragma once
// When the display connection breaks, Qt says so ("The X11 connection broke ...") and ends the
// process with exit(1) from inside its event loop, skipping the orderly end of the run. The
// message is our last chance: the running interval and the Logout are recorded there.

class CTrackerModel;

// Watches Qt's messages for the lost display on behalf of model; nullptr stops watching (the
// orderly end records by itself).
void RecordOnDisplayLoss(CTrackerModel* model);
