#pragma once
// Command ids of KRNMgr's menus, toolbar and context menu: the one list that the menus and the
// model's command dispatcher share, so a menu entry and the command it runs cannot drift apart.
// The tracker's own commands keep their numbers; the file, print, view and help commands use
// the numbers the standard frame commands always had.

enum : int {
    ID_ITEM_RENAME = 32771,
    ID_ITEM_INSERT_ABOVE = 32772,
    ID_ITEM_INSERT_BELOW = 32773,
    ID_ITEM_ADD_COLUMN = 32774,
    ID_ITEM_DELETE = 32776,
    ID_ITEM_COLOR = 32777,
    ID_ITEM_FONT = 32778,
    ID_VIEW_HISTORY = 32779,
    ID_VIEW_DATABASE = 32780,
    ID_PREFERENCES = 32781,
    ID_SUMMARY_REPORT = 32782,
    ID_TEST_DATA = 32783,
    ID_RANGE_FIRST = 32784,  // "Show Statistics for &Today" (range 0)
    ID_RANGE_LAST = 32797,   // "Show Statistics for &Custom Date Range" (range 13)
    ID_SHOW_EVENTS = 32800,
    ID_ITEM_RATE = 32802,
    ID_MOVE_UP = 32803,
    ID_MOVE_DOWN = 32804,
    ID_MOVE_TOP = 32805,
    ID_MOVE_BOTTOM = 32806,
    ID_FILE_EXPORT = 32807,
    ID_FILE_IMPORT = 32808,
    ID_VIEW_CHARTS = 32809,
    ID_EDIT_HISTORY = 32810,
    ID_EDIT_UNDO = 0xE12B,
    ID_EDIT_REDO = 0xE12C,
    ID_QUICK_SWITCH = 32811,

    ID_FILE_NEW = 0xE100,
    ID_FILE_OPEN = 0xE101,
    ID_FILE_SAVE = 0xE103,
    ID_FILE_SAVE_AS = 0xE104,
    ID_FILE_PRINT_SETUP = 0xE106,
    ID_FILE_PRINT = 0xE107,
    ID_FILE_PRINT_PREVIEW = 0xE109,
    ID_FILE_MRU_FIRST = 0xE110,  // the recent files, one id each
    ID_APP_ABOUT = 0xE140,
    ID_APP_EXIT = 0xE141,
    ID_VIEW_TOOLBAR = 0xE800,
    ID_VIEW_STATUS_BAR = 0xE801,
};
