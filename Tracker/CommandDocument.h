#pragma once
// A document opened for a command-line run (export, import): the tree and the history, with
// no session of its own and the user's last document left as it was.

#include <string>

#include "Core/Text/Txt.h"

class CTrackerModel;

// The document a command means: path when given, else the last document (CurrFile) when it
// exists, else Sample.krn in the home folder.
std::string CommandDocumentPath(const std::string& path);
// Loads the tree and the events. tables: open the event tables the settings switch on (an
// import writes into them). 0, or Load's / LoadEvents' negative result with the reason.
int OpenCommandDocument(CTrackerModel& model, const std::string& path, bool tables, CTxt& error);
