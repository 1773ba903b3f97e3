// CTrackerModel: the edits of the task tree. Every edit is made on the elements, so saving
// the document saves the tree in its new shape.

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/TrackerModel.h"

namespace {

using Guard = std::unique_lock<std::recursive_mutex>;

// Shared by DeleteItem and MoveItem.
const char kActiveRefusal[] = "Active Item '%s' cannot be deleted - stop first";

// Overwrites an existing attribute and adds a missing one.
void SetAttr(PlainNode* element, const char* name, const char* value) {
    if (PlainNodeAttr* a = element->FindAttr(name)) {
        a->SetValue(value);
    } else {
        element->AddAttr(name, value);
    }
}

int ShowError(const CTxt& text) {
    return GetUiHost().MessageBox(text, GetProgramTitle(), MB_OK | MB_ICONERROR);
}

}  // namespace

// Only a category or branch with no descendants may get a first child, which starts a new column.
bool CTrackerModel::CanAddColumn(const CTaskItem* item) {
    return item && item->level <= ITEM_BRANCH && item->descendantCount < 1;
}

// how: 0 below, 1 above, 2 first child (new column).
int CTrackerModel::AddNewItem(CTaskItem* clicked, int how) {
    // Returns -1 when the clicked item has no element, the lock is busy or the element cannot be
    // created, and 0 once the item is added.
    CTaskItem* item = nullptr;
    CTreeSnapshot before;
    {
        // try_to_lock refuses the edit when another thread holds the lock, rather than waiting.
        // Being recursive, the mutex still lets this thread in if it already holds it.
        Guard guard(lock, std::try_to_lock);
        if (!clicked || !clicked->element || !guard.owns_lock()) return -1;
        // The snapshot is taken before any change so that the edit can be undone.
        before = CaptureTree(*this);
        flags |= TRK_UPDATING;
        item = new CTaskItem;
        item->colour = clicked->colour;
        item->model = this;
        item->name = "(New)";
        PlainNode* element;
        // Mode 2 appends a child one level deeper. Otherwise a sibling at the same level is
        // inserted above when how is 1 and below when it is 0.
        if (how == 2) {
            item->level = clicked->level + 1;
            item->parent = clicked;
            element = clicked->element->AddNode();
        } else {
            item->level = clicked->level;
            item->parent = clicked->parent;
            element = clicked->element->InsertSibling(how == 1);
        }
        // On failure the item is freed and the updating flag is cleared, and no edit is recorded.
        if (!element) {
            delete item;
            flags &= ~TRK_UPDATING;
            return -1;
        }
        CTxt tag;
        GetLevelName(item->level, tag);
        element->SetTag(tag);
        element->AddAttr("Name", "(New)");
        CTaskItem::Link(item, element);
        item->descendantCount = 0;
        // Every ancestor counts all its descendants, not only the parent.
        RefreshCounts(item->parent);
        InvalidateItemIndex();
        GetUiHost().Invalidate();
        flags &= ~TRK_UPDATING;
    }
    // Recorded after the guard's scope ends. The edit dialog then opens on the new item.
    TreeEdited(std::move(before), "insert", item);
    if (editItemDialog) editItemDialog(item);
    return 0;
}

int CTrackerModel::InsertItem(CTaskItem* item, int above) {
    return AddNewItem(item, above ? 1 : 0);
}

int CTrackerModel::AddColumnItem(CTaskItem* item) {
    if (!CanAddColumn(item)) return -1;
    return AddNewItem(item, 2);
}

// Returns -1 when refused, 1 when the user answers anything but Yes, and 0 once deleted. Items
// that are active or on the active path are refused.
int CTrackerModel::DeleteItem(CTaskItem* item) {
    Guard guard(lock, std::try_to_lock);
    if (!item || !item->element || !guard.owns_lock()) return -1;
    if (item->flags & (ITEM_ACTIVE | ITEM_ON_ACTIVE_PATH)) {
        LOGBOX(GetProgramTitle(), kActiveRefusal, static_cast<const char*>(item->name));
        return -1;
    }
    CTxt path, name(item->name);
    item->GetItemPath(path);
    if (flags & TRK_CONFIRM_DELETE) {
        CTxt ask;
        ask.Format("Are you sure to delete the following Item:\r\n\r\nName:\t%s\r\nItemPath:%s",
                   static_cast<const char*>(name), static_cast<const char*>(path));
        if (GetUiHost().MessageBox(ask, GetProgramTitle(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return 1;
    }
    LOGTRACE("KRNMgr", 1, "DeleteItem: Name=%s, Path=%s", static_cast<const char*>(name),
             static_cast<const char*>(path));
    // The parent is read before deletion, because the item is destroyed along with its element.
    CTaskItem* parent = item->parent;
    CTreeSnapshot before = CaptureTree(*this);
    flags |= TRK_UPDATING;
    tree.DeleteNode(item->element);  // the items of the subtree go with their elements
    RefreshCounts(parent);
    flags &= ~TRK_UPDATING;
    GetUiHost().Invalidate();
    CTxt what;
    what.Format("delete %s", static_cast<const char*>(path));
    TreeEdited(std::move(before), what, nullptr);
    return 0;
}

// Only an item flagged active is refused here. The edit is recorded only when MoveChild returns a
// non-negative result, though the view is redrawn in every case.
int CTrackerModel::MoveItem(CTaskItem* item, int how) {
    Guard guard(lock, std::try_to_lock);
    if (!item || !item->element || !guard.owns_lock()) return -1;
    if (item->flags & ITEM_ACTIVE) {
        LOGBOX(GetProgramTitle(), kActiveRefusal, static_cast<const char*>(item->name));
        return -1;
    }
    CTreeSnapshot before = CaptureTree(*this);
    const int result = tree.MoveChild(how, item->element);
    GetUiHost().Invalidate();
    if (result >= 0) TreeEdited(std::move(before), "move", item);
    return result;
}

// Fills the 16 slots with the colours of the first categories that have items, and pads the
// remaining slots with white.
void CTrackerModel::GetCustomColours(COLORREF out[16]) const {
    int n = 0;
    if (categorySection) {
        for (int i = 0; i < categorySection->GetNumChildren() && n < 16; ++i)
            if (const CTaskItem* c = CTaskItem::FromNode(categorySection->GetChild(i)))
                out[n++] = c->colour;
    }
    while (n < 16) out[n++] = RGB(255, 255, 255);
}

// Returns 0 when the chooser is cancelled or the colour is unchanged, -1 when the lock is busy,
// and 1 after recolouring. The chooser is shown before the lock is taken.
int CTrackerModel::SetItemColour(CTaskItem* item) {
    if (!item) return -1;
    COLORREF rgb = item->colour;
    if (!GetUiHost().ChooseColor(rgb) || rgb == item->colour) return 0;
    Guard guard(lock, std::try_to_lock);
    if (!guard.owns_lock()) return -1;
    CTaskItem* top = item->GetTopItem();
    CTreeSnapshot before = CaptureTree(*this);
    if (top->element) {
        CTxt text;
        text.Format("%d,%d,%d", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        // The colour is stored only on the top item's element, as decimal "r,g,b" such as
        // "255,128,0".
        SetAttr(top->element, "Color", text);
    }
    // Every item under the same top item takes the new colour in memory, since descendants inherit
    // the category's colour.
    for (int id = 1; id <= tree.GetNumNode(); ++id) {
        CTaskItem* other = ItemOfNode(static_cast<unsigned long>(id));
        if (other && other->GetTopItem() == top) other->colour = rgb;
    }
    GetUiHost().Invalidate();
    TreeEdited(std::move(before), "colour of", top);
    return 1;
}

// Checks run in this order, each showing its own message: a name longer than 255 gives -2, a bad
// character gives -3, a negative rate gives -4, and a rate above 999999 gives -5. A busy lock or a
// missing item or model gives -1. An empty rate text reads as 0 and is accepted.
int CTrackerModel::ValidateItemEdit(CTaskItem* item, const char* name, const char* rateText) {
    if (!item || !item->model) return -1;
    if (!rateText) rateText = "";
    CTxt text(name ? name : "");
    CTxt msg;
    if (text.GetLength() > 255) {
        msg.Format("Item Name is too long (Max %d, Len=%d)", 255, text.GetLength());
        ShowError(msg);
        return -2;
    }
    const int bad = text.MaskNonVar(0, " ()-+_=$@!~#*");
    if (bad != 0) {
        // An empty name reports -1, shown as the character of code 255.
        msg.Format("Item Name contains invalid character '%c'\r\n\r\nUse Letters,Numbers or _",
                   bad < 0 ? 255 : bad);
        ShowError(msg);
        return -3;
    }
    const double rate = atof(rateText);
    if (rate < 0) {
        msg.Format("Rate cannot be negative (%s)", rateText);
        ShowError(msg);
        return -4;
    }
    if (!(rate <= 999999)) {  // "nan" is no rate either
        msg.Format("Rate too large (%s)", rateText);
        ShowError(msg);
        return -5;
    }

    Guard guard(lock, std::try_to_lock);
    if (!guard.owns_lock()) return -1;
    CTxt oldPath;
    item->GetItemPath(oldPath);
    const bool renamed = strcmp(item->name, text) != 0;
    CTreeSnapshot before = CaptureTree(*this);
    flags |= TRK_UPDATING;
    item->name = text;
    item->rate = static_cast<float>(rate);
    if (item->element) {
        SetAttr(item->element, "Name", text);
        CTxt rateAttr;
        // A rate of 0 gives an empty attribute text. An existing Rate is blanked, and a missing
        // one is not added. A rate of 12.5 is stored as "12.50".
        if (item->rate > 0) rateAttr.Format("%.2f", static_cast<double>(item->rate));
        if (PlainNodeAttr* a = item->element->FindAttr("Rate")) {
            a->SetValue(rateAttr);
        } else if (rateAttr.IsFilled()) {
            item->element->AddAttr("Rate", rateAttr);
        }
    }
    // The paths of the item and everything below it changed.
    for (int id = 1; id <= tree.GetNumNode(); ++id) {
        CTaskItem* other = ItemOfNode(static_cast<unsigned long>(id));
        if (other && (other == item || other->IsBelow(item))) other->pathCache.Empty();
    }
    item->pathCache.Empty();
    InvalidateItemIndex();
    flags &= ~TRK_UPDATING;
    GetUiHost().Invalidate();
    CTxt what;
    if (renamed) what.Format("rename %s to", static_cast<const char*>(oldPath));
    TreeEdited(std::move(before), renamed ? static_cast<const char*>(what) : "rate of", item);
    return 0;
}

// Builds the undo label from what plus the item's current path. After a rename, this yields the
// old path followed by "to" and the new one. It records the before and after snapshots, then
// notifies any listener.
void CTrackerModel::TreeEdited(CTreeSnapshot before, const char* what, const CTaskItem* item) {
    std::string text(what);
    if (item) {
        CTxt path;
        item->GetItemPath(path);
        text += " ";
        text += static_cast<const char*>(path);
    }
    editUndo.RecordTreeEdit(std::move(before), CaptureTree(*this), std::move(text));
    if (onTreeEdited) onTreeEdited();
}
