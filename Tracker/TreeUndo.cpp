// CEditUndo and the snapshots of the task tree it restores.

#include "Tracker/TreeUndo.h"

#include <mutex>

#include "Core/Runtime/UiHost.h"
#include "Tracker/IntervalEditApply.h"
#include "Tracker/TrackerModel.h"

namespace {

// Copies a node and its whole subtree into plain values, with the node's id. Null tags, contents
// and attribute strings become empty strings, and null attributes or children are left out.
CTreeElement Capture(const PlainNode* node) {
    CTreeElement out;
    out.nodeId = node->GetPlainID();
    out.tag = node->GetTag() ? node->GetTag() : "";
    out.content = node->GetContent() ? node->GetContent() : "";
    for (int i = 0; i < node->GetNumAttr(); ++i)
        if (const PlainNodeAttr* a = node->GetAttr(i))
            out.attrs.emplace_back(a->GetName() ? a->GetName() : "",
                                   a->GetValue() ? a->GetValue() : "");
    for (int i = 0; i < node->GetNumChildren(); ++i)
        if (const PlainNode* child = node->GetChild(i)) out.children.push_back(Capture(child));
    return out;
}

// Adds the element under parent and records its old id against the new one. It returns false at
// the first node that cannot be added, and the elements after it are not built.
bool Rebuild(PlainNode* parent, const CTreeElement& element,
             std::map<unsigned long, unsigned long>& newIds) {
    PlainNode* node = parent->AddNode();
    if (!node) return false;
    node->SetTag(element.tag.c_str());
    node->SetContent(element.content.c_str());
    for (const auto& [name, value] : element.attrs) node->AddAttr(name.c_str(), value.c_str());
    newIds[element.nodeId] = node->GetPlainID();
    for (const CTreeElement& child : element.children)
        if (!Rebuild(node, child, newIds)) return false;
    return true;
}

// Ids found in the map are replaced and all others stay. Children are walked at every depth.
void Renumber(CTreeSnapshot& snapshot, const std::map<unsigned long, unsigned long>& newIds) {
    for (CTreeElement& element : snapshot) {
        if (auto it = newIds.find(element.nodeId); it != newIds.end()) element.nodeId = it->second;
        Renumber(element.children, newIds);
    }
}

// 0 stands for "no node", for a null item as well as for one without an element.
unsigned long NodeIdOf(const CTaskItem* item) {
    return item && item->element ? item->element->GetPlainID() : 0;
}

CTaskItem* ItemOfOldNode(CTrackerModel& model, unsigned long oldId,
                         const std::map<unsigned long, unsigned long>& newIds) {
    auto it = newIds.find(oldId);
    // An old id of 0, or one that was not rebuilt, gives null.
    return oldId && it != newIds.end() ? model.ItemOfNode(it->second) : nullptr;
}

}  // namespace

void CEditUndo::RecordTreeEdit(CTreeSnapshot before, CTreeSnapshot after, std::string what) {
    // Redo is cleared before the push, so a new edit ends the redo branch.
    redoStack.clear();
    undoStack.push_back({false, std::move(before), std::move(after), std::move(what)});
}

void CEditUndo::RecordIntervalEdit(std::string what) {
    redoStack.clear();
    // Only the flag and the text are kept. UndoLatestEdit hands this entry to UndoIntervalEdit.
    undoStack.push_back({true, {}, {}, std::move(what)});
}

std::string CEditUndo::NextText(bool redo) const {
    const std::vector<Entry>& stack = redo ? redoStack : undoStack;
    // An empty stack gives an empty string.
    return stack.empty() ? std::string() : stack.back().what;
}

void CEditUndo::RenumberNodes(const std::map<unsigned long, unsigned long>& newIds) {
    // Every entry on both stacks is renumbered, before and after alike, so any later restore can
    // still find its elements.
    for (std::vector<Entry>* stack : {&undoStack, &redoStack})
        for (Entry& entry : *stack) {
            Renumber(entry.before, newIds);
            Renumber(entry.after, newIds);
        }
}

CTreeSnapshot CaptureTree(const CTrackerModel& model) {
    CTreeSnapshot out;
    // Without a category section the snapshot is empty.
    if (!model.categorySection) return out;
    for (int i = 0; i < model.categorySection->GetNumChildren(); ++i)
        if (const PlainNode* child = model.categorySection->GetChild(i))
            out.push_back(Capture(child));
    return out;
}

void RestoreTree(CTrackerModel& model, const CTreeSnapshot& snapshot) {
    // The mutex is recursive, so UndoLatestEdit can call this while it already holds the lock.
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    if (!model.categorySection) return;
    // The flag stays set for the whole rebuild and is cleared before the repaint.
    model.flags |= TRK_UPDATING;
    // The running interval goes on with its element (an active item is never deleted).
    const unsigned long activeId = NodeIdOf(model.activeItem);
    // The ids and the running times are read now, because the nodes and items are deleted below
    // and BuildItems makes new ones.
    const unsigned long selectedId = NodeIdOf(model.selectedItem);
    CHLXDateTime start, end;
    int seconds = 0;
    if (const CTaskItem* active = model.activeItem) {
        start = active->start;
        end = active->end;
        seconds = active->currentSeconds;
    }

    while (model.categorySection->GetNumChildren() > 0)
        model.tree.DeleteNode(model.categorySection->GetChild(0));
    std::map<unsigned long, unsigned long> newIds;
    for (const CTreeElement& element : snapshot) Rebuild(model.categorySection, element, newIds);
    // The running and selected items are looked up again below from their saved ids.
    model.BuildItems();

    // If the snapshot lacks the running element, no item stays active.
    model.activeItem = ItemOfOldNode(model, activeId, newIds);
    if (CTaskItem* active = model.activeItem) {
        active->flags |= ITEM_ACTIVE;
        active->start = start;
        active->end = end;
        active->currentSeconds = seconds;
        // Each ancestor gets the start and the seconds, but not the end.
        for (CTaskItem* up = active->parent; up; up = up->parent) {
            up->flags |= ITEM_ON_ACTIVE_PATH;
            up->start = start;
            up->currentSeconds = seconds;
        }
    }
    model.selectedItem = ItemOfOldNode(model, selectedId, newIds);
    // E.g. an element with id 17 that is rebuilt as 42 becomes 42 in every stored snapshot, so a
    // later restore can still find it.
    model.editUndo.RenumberNodes(newIds);
    // The totals are computed again over the range already shown.
    model.SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &model.rangeStart, &model.rangeEnd);
    model.flags &= ~TRK_UPDATING;
    GetUiHost().Invalidate();
}

int UndoLatestEdit(CTrackerModel& model, bool redo, std::string& what, CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(model.lock);
    CEditUndo& undo = model.editUndo;
    std::vector<CEditUndo::Entry>& from = redo ? undo.redoStack : undo.undoStack;
    std::vector<CEditUndo::Entry>& to = redo ? undo.undoStack : undo.redoStack;
    // With both stacks empty, the undo falls back to the journal's interval edit.
    if (from.empty()) {
        // Only an earlier run's edits are older than everything of this run; once this run
        // edited, its own order decides what redo means.
        if (!to.empty()) {
            error = redo ? "nothing to redo" : "nothing to undo";
            return 1;
        }
        const int rc = UndoIntervalEdit(model, redo, what, error);
        // On success the journal edit enters this run's order. E.g. undo on empty stacks pushes it
        // onto redoStack, and the next redo then pops it as an interval entry.
        if (rc == 0) to.push_back({true, {}, {}, what});
        return rc;
    }
    // Moved first: a restore renumbers the snapshots on both stacks.
    to.push_back(std::move(from.back()));
    from.pop_back();
    const CEditUndo::Entry& entry = to.back();
    if (entry.interval) {
        const int rc = UndoIntervalEdit(model, redo, what, error);
        // On failure the entry goes back where it was, so the stacks are unchanged.
        if (rc != 0) {
            from.push_back(std::move(to.back()));
            to.pop_back();
        }
        return rc;
    }
    what = entry.what;
    // The snapshot is copied because RestoreTree renumbers this same entry while it is being read.
    const CTreeSnapshot target = redo ? entry.after : entry.before;
    RestoreTree(model, target);
    // The callback is optional and runs only after a tree restore.
    if (model.onTreeEdited) model.onTreeEdited();
    return 0;
}
