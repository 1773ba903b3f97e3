// CTrackerModel: the command dispatcher - the view's mouse input on the item under the mouse,
// and the menu commands on the selected item (the context menu's on the item it was opened on).

#include "Core/Runtime/Launch.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/TrackerModel.h"

namespace {

// Menu command ids the dispatcher knows (the program's menus carry the same numbers).
enum : int {
    CMD_RENAME = 32771,
    CMD_INSERT_ABOVE = 32772,
    CMD_INSERT_BELOW = 32773,
    CMD_ADD_COLUMN = 32774,
    CMD_DELETE = 32776,
    CMD_COLOR = 32777,
    CMD_FONT = 32778,
    CMD_SUMMARY_REPORT = 32782,
    CMD_RANGE_FIRST = 32784,  // range 0 ...
    CMD_RANGE_LAST = 32797,   // ... range 13
    CMD_SHOW_EVENTS = 32800,
    CMD_RATE = 32802,
    CMD_MOVE_UP = 32803,
    CMD_MOVE_BOTTOM = 32806,
};

}  // namespace

CTaskItem* CTrackerModel::CommandItem() const {
    if (contextCommand || !selectedItem) return ItemAt(lastPoint);
    return selectedItem;
}

int CTrackerModel::DispatchCommand(int code, const POINT* point) {
    if (!categorySection) return -1;
    if (point) lastPoint = *point;

    if (code == CMD_SUMMARY_REPORT) {
        if (view) view->WindowCommand(code, nullptr);
        return 0;
    }
    if (code >= CMD_RANGE_FIRST && code <= CMD_RANGE_LAST) {
        RangeCommand(code - CMD_RANGE_FIRST);
        return 0;
    }

    const bool mouse = code >= CMD_MOUSE_MOVE && code <= CMD_RBUTTON_UP;
    CTaskItem* item = mouse || point ? ItemAt(lastPoint) : CommandItem();
    if (!item) return -2;
    if (code == CMD_LBUTTON_UP || code == CMD_LBUTTON_DBLCLK || code == CMD_RBUTTON_UP)
        selectedItem = item;
    switch (code) {
        case CMD_MOUSE_MOVE:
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
            if (item->flags & ITEM_STOP) {
                LOGBOX(GetProgramTitle(), "Stop Task cannot be modified");
            } else if (view) {
                view->WindowCommand(code, item);
            }
            break;
        case CMD_RENAME:
        case CMD_RATE:
        case CMD_FONT:
            if (view) view->WindowCommand(code, item);
            break;
        case CMD_INSERT_ABOVE:
        case CMD_INSERT_BELOW:
            InsertItem(item, code == CMD_INSERT_ABOVE ? 1 : 0);
            break;
        case CMD_ADD_COLUMN:
            AddColumnItem(item);  // refuses where the menu does not offer it
            break;
        case CMD_DELETE:
            DeleteItem(item);
            break;
        case CMD_COLOR:
            SetItemColour(item);
            break;
        case CMD_SHOW_EVENTS: {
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
            if (code >= CMD_MOVE_UP && code <= CMD_MOVE_BOTTOM)
                MoveItem(item, MOVE_UP + (code - CMD_MOVE_UP));
            break;
    }
    return 0;
}
