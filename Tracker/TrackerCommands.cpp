// CTrackerModel: the command dispatcher - the view's mouse input on the item under the mouse,
// and the menu commands on the selected item (the context menu's on the item it was opened on).

#include "Core/Runtime/Launch.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/CommandIds.h"
#include "Tracker/TrackerModel.h"

// A context-menu command, or one given with no selection, acts on the item under the last recorded
// point instead of the selected item.
CTaskItem* CTrackerModel::CommandItem() const {
    if (contextCommand || !selectedItem) return ItemAt(lastPoint);
    return selectedItem;
}

int CTrackerModel::DispatchCommand(int code, const POINT* point) {
    // Returns -1 without a loaded tree; commands that need an item return -2 when none is found.
    if (!categorySection) return -1;
    // The point is kept so that later commands without one can still find the item under it
    // through CommandItem.
    if (point) lastPoint = *point;

    if (code == ID_SUMMARY_REPORT) {
        if (view) view->WindowCommand(code, nullptr);
        return 0;
    }
    // A range id is passed on as its offset, so the third range id gives 2.
    if (code >= ID_RANGE_FIRST && code <= ID_RANGE_LAST) {
        RangeCommand(code - ID_RANGE_FIRST);
        return 0;
    }

    const bool mouse = code >= CMD_MOUSE_MOVE && code <= CMD_RBUTTON_UP;
    // Mouse codes and explicit points always use the item under lastPoint; other menu commands go
    // through CommandItem.
    CTaskItem* item = mouse || point ? ItemAt(lastPoint) : CommandItem();
    if (!item) return -2;
    // Releases and double clicks select the item first, so a context menu opened by the right
    // button works on it.
    if (code == CMD_LBUTTON_UP || code == CMD_LBUTTON_DBLCLK || code == CMD_RBUTTON_UP)
        selectedItem = item;
    switch (code) {
        case CMD_MOUSE_MOVE:
            // Hovering only marks the item hot (0); clicks pass 1 to make the item active.
            if (item != hotItem) Select(item, 0);
            if (view && view->ShowsTips() && !(flags & TRK_NO_TOOLTIP)) {
                GetEventList(item, tipText, 1);
                view->ShowTip();
            }
            break;
        case CMD_LBUTTON_UP:
        case CMD_LBUTTON_DBLCLK:
            if (item != activeItem) Select(item, 1);
            break;
        case CMD_RBUTTON_UP:
            // The Stop task gets a message instead of the right-button command.
            if (item->flags & ITEM_STOP) {
                LOGBOX(GetProgramTitle(), "Stop Task cannot be modified");
            } else if (view) {
                view->WindowCommand(code, item);
            }
            break;
        case ID_ITEM_RENAME:
        case ID_ITEM_RATE:
        case ID_ITEM_FONT:
            if (view) view->WindowCommand(code, item);
            break;
        case ID_ITEM_INSERT_ABOVE:
        case ID_ITEM_INSERT_BELOW:
            InsertItem(item, code == ID_ITEM_INSERT_ABOVE ? 1 : 0);
            break;
        case ID_ITEM_ADD_COLUMN:
            AddColumnItem(item);  // refuses where the menu does not offer it
            break;
        case ID_ITEM_DELETE:
            DeleteItem(item);
            break;
        case ID_ITEM_COLOR:
            SetItemColour(item);
            break;
        case ID_SHOW_EVENTS: {
            CTxt text;
            GetEventList(item, text, 0);
            if (text.SaveToFile("Events.txt") >= 0) {
                LaunchCmd("^Events.txt", 1);
            } else {
                LOGTRACE("KRNMgr", 1, "Show Events: %s", static_cast<const char*>(text));
            }
            break;
        }
        default:
            // The move ids map in order onto MOVE_UP and the values after it, so both ranges must
            // keep the same order and length.
            if (code >= ID_MOVE_UP && code <= ID_MOVE_BOTTOM)
                MoveItem(item, MOVE_UP + (code - ID_MOVE_UP));
            break;
    }
    return 0;
}
