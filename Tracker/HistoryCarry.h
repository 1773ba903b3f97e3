#pragma once
// The record follows the document and its items: Save As copies the history and the local
// event database to the new document's names, and a renamed item takes its past along.

#include <string>

class CTrackerModel;
class CTxt;

// Copies the history ("<name>.csv") and the local event database ("<name>.sqlite") of model's
// document to those of newDocPath. A target already there is left as it is (it is that
// document's own record). 0 (also when the names are the same or there is nothing to copy), or
// -1 with the reason in error (the files copied so far stay).
int CarryHistoryTo(CTrackerModel& model, const char* newDocPath, CTxt& error);

// A renamed item keeps its past: the history's intervals of oldPath and of the items below it
// get newPath in every output, as an edit that undo can take back. The intervals changed, or
// -1 with the reason in error.
int CarryRenameToHistory(CTrackerModel& model, const std::string& oldPath,
                         const std::string& newPath, CTxt& error);
