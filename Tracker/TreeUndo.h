#pragma once
// CEditUndo: the undo order of the running program across task-tree edits (insert, rename,
// delete, move, colour) and interval edits. A tree edit keeps the category section as it was
// before and after; an interval edit keeps only its place in the order, its plans live in the
// history's journal. UndoLatestEdit takes back whichever edit is newest.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/Text/Txt.h"

class CTrackerModel;

// One element of the task tree with its subtree, and the id of the node it was taken from
// (kept current across restores, so the running item can be found again).
struct CTreeElement {
    unsigned long nodeId = 0;
    std::string tag, content;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<CTreeElement> children;
};
// The elements below the category section.
using CTreeSnapshot = std::vector<CTreeElement>;

class CEditUndo {
  public:
    struct Entry {
        bool interval = false;
        CTreeSnapshot before, after;  // tree edits only
        std::string what;
    };

    // A new edit: the edits undone before it can no longer be redone.
    void RecordTreeEdit(CTreeSnapshot before, CTreeSnapshot after, std::string what);
    void RecordIntervalEdit(std::string what);
    // The text of the edit the next undo / redo takes back; empty when it is not known here.
    std::string NextText(bool redo) const;
    // Nodes rebuilt by a restore got new ids: every snapshot follows.
    void RenumberNodes(const std::map<unsigned long, unsigned long>& newIds);

    std::vector<Entry> undoStack, redoStack;
};

CTreeSnapshot CaptureTree(const CTrackerModel& model);
// Replaces the category section's elements and items by the snapshot's; the running item and
// the selection stay on their elements, the totals are computed again.
void RestoreTree(CTrackerModel& model, const CTreeSnapshot& snapshot);

// Undoes (redo: redoes) the newest edit of this run, tree or interval; with none in this run,
// the journal's interval edit (of an earlier run or the command line). 0 done (what says
// which), 1 nothing to do, else UndoIntervalEdit's error.
int UndoLatestEdit(CTrackerModel& model, bool redo, std::string& what, CTxt& error);
