#pragma once
// CTrackerModel: the tracker's front for one document - the task tree (the element tree of
// the document, whose category elements carry the CTaskItems), the running interval, the event
// list, the statistics range, the tracker settings and the database managers, with the
// operations the program and the command line call.
//
// The program's own state lives in parts the model owns, each with private state:
//   TaskTreeIndex.h         the item of a path, the node count as loaded
//   EventStore.h            the range index over the events, the summary look-up
//   EventOutputs.h          the history and the event tables an event is written to
//                           (HistoryOutput.h, LocalTableOutput.h, OdbcTableOutput.h)
//   SampleGenerator.h       the thread of a background sample run and its stop flag
//   TrackerView.h           what the model asks of the window that shows it
//
// The model's operations live in files by topic:
//   TrackerModel.cpp        construction, settings, the outputs, Clear, destruction
//   TrackerItems*.cpp       building the items, finding them, the tree edits
//   TrackerEvents*.cpp      tracking, event lines, the way to the outputs, LoadEvents
//   TrackerEventTables.cpp  opening the event databases
//   TrackerDocument*.cpp    Load, Save, NewLayout, saving tree edits
//   TrackerRanges.cpp, TrackerStats.cpp, TrackerSummary.cpp
//                           ranges, statistics, event lists and summary lines
//   SampleData*.cpp         the sample generation and its runs
//
// Threads: everything runs on the user-interface thread except the sample generator, which
// holds `lock` for its whole run. Whatever changes the tree, the event list or the counters
// takes `lock`; the user-interface entry points (Select, UpdateLive, the tree edits) only try
// it and do nothing while a background run holds it, so the user interface never blocks.
// The ODBC event rows are written by a worker of their own (OdbcOutputWorker.h), which has its
// own database manager and never takes `lock`.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Graph/GraphTypes.h"
#include "Core/Text/PtrArray.h"
#include "Core/Text/Txt.h"
#include "Core/XML/RootPlainNode.h"
#include "Tracker/EventOutputs.h"
#include "Tracker/EventStore.h"
#include "Tracker/SampleGenerator.h"
#include "Tracker/TaskEvent.h"
#include "Tracker/TaskItem.h"
#include "Tracker/TaskTreeIndex.h"
#include "Tracker/TrackerView.h"
#include "Tracker/TreeUndo.h"

class CDbMgr;
class CHLX_Font;
class CReportEngine;
class CTxtArray;

// Model flags.
enum : unsigned {
    TRK_TRACK_WINDOW = 0x1,           // start-up has finished; window moves are saved
    TRK_ROUND_BOXES = 0x2,            // boxes are drawn with rounded corners
    TRK_UPDATING = 0x4,               // the tree is being changed; drawing skips the tree
    TRK_MENU_CREATED = 0x8,           // the context menu exists
    TRK_CONFIRM_DELETE = 0x10,        // ConfirmDelete
    TRK_EVENTS_MDB = 0x20,            // EventsMDB: events also go to the local database
    TRK_EVENTS_ODBC = 0x40,           // EventsSS: events also go to the ODBC database
    TRK_ALLOW_PARENT_SELECT = 0x100,  // AllowParentSelect
    TRK_CREATING_SAMPLE = 0x200,      // first-run sample data is being created
    TRK_NO_TOOLTIP = 0x400,           // ShowTT is off
};

// MoveItem directions.
enum { MOVE_UP = 1, MOVE_DOWN = 2, MOVE_TOP = 3, MOVE_BOTTOM = 4 };

// Font slots of the model.
enum { FONT_MAIN = 0, FONT_TIME = 1, FONT_SMALL = 2, FONT_TOOLTIP = 3, FONT_ACTIVE = 4 };

// Per-item accumulator of one summary block.
class CSummaryEntry {
  public:
    int level = 0;
    int seconds = 0;
    float charge = 0.0f;
    int count = 0;
    CTxt name;  // the item's path
    CTaskItem* item = nullptr;
};

// The parsed ReportParameter fields 1-7 (1 = on).
struct CReportOptions {
    int charges = 1;          // field 1: charges column
    int user = 0;             // field 2: user column
    int category = 1;         // field 3: category column
    int loginLogout = 1;      // field 4: Login/Logout lines
    int categoryTotals = 1;   // field 5
    int branchTotals = 1;     // field 6
    int subBranchTotals = 0;  // field 7
};

class CTrackerModel {
  public:
    // Reads the tracker settings and sets the login time and today's statistics range.
    CTrackerModel();
    // Records the running interval and the Logout event, then clears the tree.
    ~CTrackerModel();
    CTrackerModel(const CTrackerModel&) = delete;
    CTrackerModel& operator=(const CTrackerModel&) = delete;

    // ---- Fields ----
    CTxt title;                       // document title
    CTxt fileName;                    // file name given by New and Save
    CTxt filePath;                    // path of the open document; the CurrFile setting
    CTxt activeMarker;                // ActiveMarker: "left|right"
    CTxt message;                     // result text of a background sample-data run
    CTxt tipText;                     // text of the event-list tooltip
    CTaskItem* activeItem = nullptr;  // item being tracked
    CTaskItem* hotItem = nullptr;     // item last highlighted by the mouse
    // Item the last click chose: the Edit menu and Del act on it wherever the mouse went since.
    CTaskItem* selectedItem = nullptr;
    // Set while a context-menu command runs: it acts on the item under lastPoint, where the
    // menu was opened, whatever was selected.
    bool contextCommand = false;
    int clientWidth = 0, clientHeight = 0;
    int originX = 0, originY = 0;
    int maxTipEvents = 20;  // MaxTTEvents
    int totalsInHours = 1;  // TotalsIn: totals shown as "h:mm" ("Hours") or in days ("Days")
    float colWidth0 = 33.0f, colWidth1 = 33.0f;  // percent of the width
    unsigned flags = TRK_ROUND_BOXES;            // TRK_*
    POINT lastPoint;                             // last mouse position given to DispatchCommand
    CHLXDateTime rangeStart, rangeEnd;           // statistics range
    float progress = 100.0f;                     // status-bar percentage, 100 = idle
    CReportOptions reportOptions;
    int pathLength = 32;  // PathLength, at least 20
    RootPlainNode tree;   // element tree of the document
    PlainNode* systemSection = nullptr;
    PlainNode* categorySection = nullptr;
    CHLXDateTime loginTime;        // when the model was created; start of Login and Logout
    CTxt userId;                   // cached user name
    CTxt reportParameter;          // ReportParameter text
    CTrackerView* view = nullptr;  // the window showing the model, null without one
    CHLX_Font* fonts[5] = {};      // FONT_MAIN ... FONT_ACTIVE
    SPtrArray events;              // of CTaskEvent, owned
    CDbMgr* accessDb = nullptr;    // local event database, or null
    CDbMgr* odbcDb = nullptr;      // ODBC event database, or null
    CReportEngine* reportEngine = nullptr;
    std::recursive_mutex lock;  // guards statistics, event outputs and sample generation
    // Raised while FinishActive records an interval: a box it shows runs the timer's
    // UpdateLive on this thread, which must not count the finished interval on.
    int finishingInterval = 0;
    std::atomic<std::thread*> sampleThread{nullptr};  // running background sample generation
    SPtrArray summaryEntries;                         // of CSummaryEntry, owned

    // The undo order of this run: tree edits and interval edits (TreeUndo.h).
    CEditUndo editUndo;
    // Called after every edit of the tree (insert, rename, delete, move, colour).
    std::function<void()> onTreeEdited;

    // Opens "Edit Task Item" on an item (set by the user interface; IDOK or IDCANCEL).
    // Without it a new item simply keeps its name "(New)".
    std::function<int(CTaskItem* item)> editItemDialog;

    // ---- Tree and items (TrackerItems*.cpp) ----
    // Creates the items of the category section (replacing any already attached).
    int BuildItems();
    // The item of a node (null when the node carries none).
    CTaskItem* ItemOfNode(unsigned long id) const;
    // First item in node order whose box contains the point, or null.
    CTaskItem* ItemAt(POINT point) const;
    // Sibling above (above != 0) or below the item, then the edit dialog. 0, -1 refused
    // (no item, tree busy, element not created).
    int InsertItem(CTaskItem* item, int above);
    // Whether "Open new column to the right" is offered for the item.
    static bool CanAddColumn(const CTaskItem* item);
    // First child of a childless category or branch, then the edit dialog. 0 or -1.
    int AddColumnItem(CTaskItem* item);
    // 0 deleted; 1 not confirmed; -1 refused (active path, no item, tree busy).
    int DeleteItem(CTaskItem* item);
    // how: MOVE_UP ... MOVE_BOTTOM. 0; -1 refused.
    int MoveItem(CTaskItem* item, int how);
    // Colour chooser for the item's category: 1 changed, 0 unchanged or cancelled, -1 refused.
    int SetItemColour(CTaskItem* item);
    // The chooser's custom colours: those of the first 16 categories, white for the rest.
    void GetCustomColours(COLORREF out[16]) const;
    // The OK step of "Edit Task Item": checks and applies a name and a rate text.
    // 0 applied; -1 no item; -2 name too long; -3 invalid character; -4 negative rate;
    // -5 rate too large (each shown in a message box but -1).
    int ValidateItemEdit(CTaskItem* item, const char* name, const char* rateText);
    // Empties the tree: items, nodes, events, summary entries and the item pointers.
    void Clear();
    // Deletes every summary entry.
    void RemoveSummaryEntries();

    // The item with this level whose path equals path (without case), first in node
    // order; null when none. Served from an index rebuilt after every tree change.
    CTaskItem* FindItemByPath(int level, const char* path);
    // FindItemByPath for the event's level and item path (null for Login and Logout).
    CTaskItem* FindItemForEvent(const CTaskEvent* event);
    // Forget the index (after any change of names or of the set of items).
    void InvalidateItemIndex();
    // Called by the tree when a node carrying an item is destroyed.
    void ForgetItem(CTaskItem* item);

    // ---- Tracking and events (TrackerEvents*.cpp) ----
    // mode 0: highlight the item under the mouse; mode 1: start tracking it.
    void Select(CTaskItem* item, int mode);
    // Ends the running interval at `at` (now when null) and records it. 1 when there was an
    // active item, else 0.
    int FinishActive(const CHLXDateTime* at);
    // Timer step: counts the running interval up on the active item and its ancestors.
    void UpdateLive();
    // Writes one event: what = 'A' all outputs, 'E' memory, 'C' history file, 'M' local
    // database, 'S' ODBC database. 0 on success, negative with a message in error.
    int OutputEvent(CTaskItem* item, CTxt& error, char what);
    // The history and the event tables (EventOutputs.h), in the order they are written.
    CEventOutputs& Outputs() { return m_outputs; }
    // Takes change.removed out of every switched-on output and puts change.added in, the
    // history first (CEventOutputs::Replace's result). The event list is not reloaded.
    [[nodiscard]] int ReplaceEvents(const CEventReplacement& change, CTxt& error);
    // The header (EVT_HEADER) or the line of an item or system event. The item's own model
    // when model is null. The length of out.
    static int FormatEventLine(const CTaskItem* item, CTxt& out, CTrackerModel* model);
    // Reloads `events` from the history file: lines read (header included), -1 when the
    // file cannot be read (message in error).
    int LoadEvents(CTxt& error);
    // Deletes every event.
    void RemoveAllEvents();
    // The history file: the document path without its extension plus ".csv", or "Sample.csv".
    int GetHistoryPath(CTxt& out) const;
    // Cached user name. The length.
    int GetUserId(CTxt& out);
    // Seconds from the login time to now; 0 when it is not set.
    int GetSecondsSinceLogin() const;
    // The active item when it is item or lies below it, else null.
    CTaskItem* IsActiveUnder(const CTaskItem* item) const;

    // ---- Command dispatcher (TrackerCommands.cpp) ----
    // Codes of DispatchCommand besides the menu command ids: the mouse messages of the view.
    enum {
        CMD_MOUSE_MOVE = 0x200,
        CMD_LBUTTON_UP = 0x202,
        CMD_LBUTTON_DBLCLK = 0x203,
        CMD_RBUTTON_UP = 0x205
    };
    // Runs a mouse code or a menu command id on the item under point, which becomes lastPoint;
    // a menu command without a point acts on CommandItem(), a mouse code on the item under
    // lastPoint. Clicks (left or right) on an item select it. Only the summary report and the
    // range commands need no item. The context menu and the commands that need the program's
    // windows (edit and font dialogs, summary report) go to the view. 0 done; -1 no tree; -2
    // no item at the point.
    int DispatchCommand(int code, const POINT* point);
    // The item a menu command without a point acts on: under lastPoint for a context-menu
    // command, else the selected item, else (nothing clicked yet) the item under lastPoint.
    CTaskItem* CommandItem() const;

    // ---- Document (TrackerDocument*.cpp) ----
    // Reads a task document from the file source or, when error holds "RAM" on entry, from
    // the XML text source, and builds the items. A tree it replaces first gets its running
    // interval and Logout (EndSession). 0 or more; -1 unreadable (the tree stays), -2 parse
    // error, -3 no SystemSection, -4 no CategorySection, -5 no category (tree cleared).
    int Load(const char* source, CTxt& error);
    // Writes the tree to path and a dated copy under "Backup/". Report definitions read from
    // the file are written back; the built-in one added in memory is not. The writer's
    // result; on success fileName, filePath and CurrFile name path, error "Saved to %s".
    int Save(const char* path, CTxt& error);
    // Asks for a title and replaces the tree with a new document "<title>.krn" in the working
    // folder (an existing file only when the user agrees). 1 cancelled, -1 template not
    // loaded, else Save's result.
    int NewLayout(CTxt& error);
    // When a document is loaded: records the running interval and writes Logout to its outputs.
    void EndSession();
    // A step of Load, before anything is written for the document: the events an earlier run
    // kept in its pending file (the history could not take them) go to the history, in order
    // and once each. The number written; 0 none; -1 the history still refuses them (they stay
    // kept, error says why).
    int ReplayPendingEvents(CTxt& error);
    // Before anything is written to the history of the document just opened or renamed: sets
    // its torn last line aside, then ReplayPendingEvents.
    void PrepareHistory();
    // Node count right after the last Load: nodes with higher ids were added in memory.
    unsigned long LoadedNodeCount() const { return m_treeIndex.LoadedNodeCount(); }
    // Off for a command-line run on the document (export, import): it is no working session,
    // so its end records no running interval and no Logout.
    bool recordsSession = true;

    // ---- Event databases, history views (TrackerEventTables.cpp, TrackerHistoryViews.cpp) ----
    // A step of Load, for the switched-on outputs: the local database of the document (that of
    // another document is closed first) and the ODBC source of DBConn (opened once per run; a
    // failing open is shown and leaves that output off). 0; -2 local database failed (message
    // in error); -3 DBConn empty.
    int OpenEventDatabases(CTxt& error);
    // Closes and deletes both event databases.
    void CloseEventDatabases();
    // The local event database: the document path without its extension plus ".sqlite", or
    // "Default.sqlite" when no document path is known. The length.
    int GetEventDbPath(CTxt& out) const;
    // "View History" / "View Database": copies the history file / the local database to
    // "History.csv" / "History.sqlite" in the working folder and opens the copy with its
    // associated program. LaunchCmd's result, or the copy's negative result after the
    // "occupied" message.
    int ViewHistory();
    int ViewDatabase();

    // ---- Sample data (SampleData*.cpp) ----
    // Replaces the history with generated events from the first day of the month before last
    // up to today. 0; -1 fewer than 3 leaf items; -2 old history not removable; -3 old history
    // not backed up; -4 local table not emptied. The result text goes to message.
    int CreateSampleData(CTxt& message);
    // The generator's run (background worker, or directly for the first run): CreateSampleData
    // into model->message, shown to the user, then the statistics of the current range.
    static int SampleThreadProc(CTrackerModel* model);
    // Records the running interval, backs up the local database and starts the generation in
    // the background. 0 (also when one runs already); -2 with the reason in message.
    int StartSampleData(CTxt& message);
    // "Create Test Data": asks the user, then StartSampleData; a failure is shown. 1 declined.
    int SampleDataCommand();
    // First document opened: 1 when InitSample is YES, else welcome, generation in the
    // foreground with progress, and InitSample = YES when it did not fail. Its result.
    int FirstRunSample(CTxt& message);
    // Asks a background generation to stop after the day it is on and waits for its end.
    void StopSampleData();
    // The thread of the background run and the flag that asks it to stop.
    CSampleGenerator& SampleGenerator() { return m_sampleGenerator; }

    // ---- Statistics and summaries (TrackerModelStats.cpp) ----
    static int GetRangeName(int index, CTxt& out);
    // Needs no document: the clock and the Lookback setting only.
    static int ComputeRange(int index, CHLXDateTime& start, CHLXDateTime& end);
    // A range of the command line, for every verb that takes one: a range name however it is
    // written (only letters and digits count: "Prev Month", "prev-month"), "all" for All Data,
    // or FROM..TO (FROM~TO too) with "YYYY-MM-DD[ HH:MM[:SS]]" or the tracker's own date forms;
    // an end without a time of day covers that whole day. 0, or -1 with the message in err.
    static int ParseRangeText(const char* text, CHLXDateTime& from, CHLXDateTime& to, CTxt& err);
    int IsCurrentRange(int index) const;
    int SetRangeAndCompute(int index, const CHLXDateTime* start, const CHLXDateTime* end);
    int GetEventList(CTaskItem* item, CTxt& out, int limited);
    int SortedEventsCopy(SPtrArray& out);
    int BuildSummaryLines(SPtrArray& sortedEvents, CTxtArray& out);

    // ---- Ranges, event index and summary parts (TrackerRanges.cpp, TrackerStats.cpp,
    // TrackerSummary.cpp) ----
    enum {
        RANGE_TODAY,
        RANGE_YESTERDAY,
        RANGE_YESTERDAY_TODAY,
        RANGE_THIS_WEEK,
        RANGE_PREV_WEEK,
        RANGE_PREV_WEEK_THIS_WEEK,
        RANGE_THIS_MONTH,
        RANGE_PREV_MONTH,
        RANGE_THIS_QUARTER,
        RANGE_PREV_QUARTER,
        RANGE_THIS_YEAR,
        RANGE_PREV_YEAR,
        RANGE_ALL_DATA,
        RANGE_CUSTOM,
        RANGE_CURRENT,
        RANGE_COUNT
    };
    // The range command of the View menu and the Lookback submenu: RANGE_CUSTOM first asks
    // for the dates (1 when cancelled); then the totals are recomputed and Lookback written. 0.
    int RangeCommand(int index);
    // Lookback = "index|rangeStart|rangeEnd|" (text form 17). IniWriteTxt's result.
    int WriteLookback(int index);
    // Call after events were removed or replaced (appending needs no call).
    void InvalidateEventIndex();
    // reportOptions from fields 1-7 of a ReportParameter text.
    void SetReportOptions(const char* parameter);
    // Width of the summary's rule lines.
    int SummaryWidth() const;
    // Parts of BuildSummaryLines. Without an event FormatSummaryLine writes the header, and a
    // non-null chargeText then only switches the charge column on.
    int SummaryBlock(SPtrArray& list, const char* title, const char* label, CTxtArray& out);
    CSummaryEntry* AddSummary(CTaskItem* item, int seconds, float charge);
    static int FormatSummaryLine(const CTaskEvent* event, CTxt& out, int pathLength, int userColumn,
                                 int categoryColumn, const char* chargeText);
    // The range index over `events` and the summary look-up (EventStore.h), under `lock`.
    CEventStore& EventStore() { return m_eventStore; }

  private:
    void ReadSettings();
    // Ends a tree edit: records it for undo (the tree as it was is before) and tells
    // onTreeEdited.
    void TreeEdited(CTreeSnapshot before, const char* what, const CTaskItem* item);
    // At the end: where the events the history could not take wait (told to the user).
    void TellKeptEvents();
    // Creates and links the item of one element.
    CTaskItem* MakeItem(PlainNode* element, int level, CTaskItem* parent, int position);
    // Refreshes descendantCount of item and each of its ancestors from their elements.
    static void RefreshCounts(CTaskItem* item);
    // Shared by InsertItem and AddColumnItem.
    int AddNewItem(CTaskItem* clicked, int how);
    int OutputMemory(CTaskItem* item, const std::string& line, CTxt& error);
    // The outputs follow the EventsMDB and EventsSS flags.
    void SyncOutputSwitches();
    void CreateOutputs();

    CTaskTreeIndex m_treeIndex{tree};
    CEventStore m_eventStore{events};

    CEventOutputs m_outputs;
    CSampleGenerator m_sampleGenerator;
};

// Reads the answer of the custom range prompt ("start<TAB>end"): 0 with the range, or a
// negative number with a message for the user that says what was wrong. An end date without
// a time means the end of that day.
int ReadCustomRange(const char* answer, CHLXDateTime& start, CHLXDateTime& end, CTxt& problem);
