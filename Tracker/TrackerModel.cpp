// CTrackerModel: construction with the tracker settings, clearing and destruction.

#include "Tracker/TrackerModel.h"

#include <algorithm>
#include <cmath>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/HistoryOutput.h"
#include "Tracker/LocalTableOutput.h"
#include "Tracker/OdbcTableOutput.h"
#include "Tracker/PendingFile.h"

namespace {

// The tree's delete function: a node that carries an item takes the item with it.
void DeleteNodeItem(PlainNode* node) {
    CTaskItem* item = CTaskItem::FromNode(node);
    if (!item) return;
    if (item->model) item->model->ForgetItem(item);
    delete item;
}

}  // namespace

CTrackerModel::CTrackerModel() {
    tree.SetIFDelNode(DeleteNodeItem);
    events.SetSizeInit(1000, 0);
    ReadSettings();
    loginTime.SetNow();
    // Today 00:00:00 up to the day after today 23:59:59.
    rangeStart = loginTime;
    rangeStart.SetTime(0, 0, 0);
    rangeEnd = rangeStart;
    rangeEnd.SetTime(23, 59, 59);
    rangeEnd.ShiftDate(1);
    CreateOutputs();
}

void CTrackerModel::CreateOutputs() {
    auto history = [this] {
        CTxt path;
        GetHistoryPath(path);
        return std::string(static_cast<const char*>(path));
    };
    auto historyOutput = std::make_unique<CHistoryOutput>(history);
    const CEventOutput& historyRef = *historyOutput;
    m_outputs.Set(EEventOutput::History, std::move(historyOutput));
    m_outputs.Set(
        EEventOutput::LocalTable,
        std::make_unique<CLocalTableOutput>([this] { return accessDb; },
                                            [this] {
                                                CTxt path;
                                                GetEventDbPath(path);
                                                return std::string(static_cast<const char*>(path));
                                            },
                                            history, historyRef));
    m_outputs.Set(EEventOutput::OdbcTable,
                  std::make_unique<COdbcTableOutput>([this] { return odbcDb; }, history));
    SyncOutputSwitches();
}

CTrackerModel::~CTrackerModel() {
    StopSampleData();  // before anything is torn down
    // Only a session that was opened (a document loaded or made) is closed with a Logout: a
    // document that failed to open, or a command-line run on it (export, import), leaves every
    // history alone.
    if (categorySection && recordsSession) {
        CTxt error;
        FinishActive(nullptr);
        OutputEvent(SystemEventItem(EVT_LOGOUT), error, 'A');
        TellKeptEvents();
    }
    view = nullptr;
    Clear();
    CloseEventDatabases();
}

void CTrackerModel::TellKeptEvents() {
    CTxt history;
    GetHistoryPath(history);
    const int kept = m_outputs.Get(EEventOutput::History)->Pending();
    if (kept == 0) return;
    const std::string pending = PendingFileName(history);
    CTxt msg;
    msg.Format(
        "%d events could not be written to %s: they are kept in %s and written to it when "
        "the document is opened again",
        kept, static_cast<const char*>(history), pending.c_str());
    LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(msg));
    GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONERROR);
}

void CTrackerModel::ReadSettings() {
    const char* s = "KRNMgr";
    pathLength = IniReadInt(s, "PathLength", 32);
    if (pathLength < 20) {
        pathLength = 20;
        IniWriteTxt(s, "PathLength", "20");
    }
    auto setFlag = [this](unsigned flag, int on) {
        if (on) {
            flags |= flag;
        } else {
            flags &= ~flag;
        }
    };
    setFlag(TRK_CONFIRM_DELETE, IniReadYesNo(s, "ConfirmDelete", 1));
    setFlag(TRK_EVENTS_MDB, IniReadYesNo(s, "EventsMDB", 1));
    setFlag(TRK_EVENTS_ODBC, IniReadYesNo(s, "EventsSS", 0));
    setFlag(TRK_ALLOW_PARENT_SELECT, IniReadYesNo(s, "AllowParentSelect", 0));
    setFlag(TRK_NO_TOOLTIP, !IniReadYesNo(s, "ShowTT", 1));
    IniReadTxt(s, "ActiveMarker", "<< | >>", activeMarker);
    IniWriteTxt(s, "ActiveMarker", activeMarker);
    // The column shares within what the Preferences accept (10-50 %): the file may say
    // anything, and the layout turns the share into pixels.
    auto readPercent = [s](const char* key) {
        float value = IniReadFloat(s, key, 33.0f);
        const float clamped = std::isnan(value) ? 33.0f : std::clamp(value, 10.0f, 50.0f);
        if (clamped != value) {
            LOGTRACE("Init", 1, "%s out of range, %g used", key, static_cast<double>(clamped));
            IniWriteFloat(s, key, clamped, 4);
        }
        return clamped;
    };
    colWidth0 = readPercent("ColWidth0");
    colWidth1 = readPercent("ColWidth1");
    maxTipEvents = IniReadInt(s, "MaxTTEvents", 20);
    // Hours for a new installation; one that already worked with a document keeps the days
    // it knows until the user chooses.
    std::string totalsIn;
    if (!IniFindValue(s, "TotalsIn", totalsIn, nullptr)) {
        std::string current;
        totalsIn =
            IniFindValue(s, "CurrFile", current, nullptr) && !current.empty() ? "Days" : "Hours";
    }
    totalsInHours = CompareNoCase(totalsIn.c_str(), "Days", 0) != 0;
    IniWriteTxt(s, "TotalsIn", totalsInHours ? "Hours" : "Days");
}

void CTrackerModel::Clear() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    activeItem = nullptr;
    hotItem = nullptr;
    selectedItem = nullptr;
    tree.ReleaseAllNodes();  // the delete function frees the items
    RemoveAllEvents();
    RemoveSummaryEntries();
    systemSection = nullptr;
    categorySection = nullptr;
    InvalidateItemIndex();
}

void CTrackerModel::RemoveAllEvents() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (int i = 0; i < events.GetSize(); ++i) delete static_cast<CTaskEvent*>(events[i]);
    events.RemoveAll();
    InvalidateEventIndex();
}

void CTrackerModel::RemoveSummaryEntries() {
    for (int i = 0; i < summaryEntries.GetSize(); ++i)
        delete static_cast<CSummaryEntry*>(summaryEntries[i]);
    summaryEntries.RemoveAll();
}
