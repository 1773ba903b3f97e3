// CTrackerModel: the database event outputs. Each event becomes one row of the "Events" table,
// its columns filled by position from the fields of the event line.

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Core/Runtime/UiHost.h"
#include "Database/DbMgr.h"
#include "Database/DbRecordSet.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/OdbcOutputWorker.h"
#include "Tracker/PendingOutput.h"
#include "Tracker/RejectedEvents.h"
#include "Tracker/TrackerModel.h"

constexpr int kEventFields = 11;

namespace {

// Clears the manager's error box for the scope: a failed event row is told by its output (an
// outage once, a refused row once), never in a box of its own per row.
class CNoErrorBox {
  public:
    explicit CNoErrorBox(CDbMgr* db) : m_db(db), m_options(db->GetOptions()) {
        db->SetOptions(m_options & ~static_cast<unsigned>(CDbMgr::OptErrBox));
    }
    ~CNoErrorBox() { m_db->SetOptions(m_options); }
    CNoErrorBox(const CNoErrorBox&) = delete;
    CNoErrorBox& operator=(const CNoErrorBox&) = delete;

  private:
    CDbMgr* m_db;
    unsigned m_options;
};

}  // namespace

int WriteEventRowFromLine(CDbMgr* db, const std::string& line, CTxt& error) {
    // Split like the history is read back, so quoted fields reach the table unquoted.
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    char* fields[kEventFields];
    const int count = SplitEventLine(text.data(), fields, kEventFields);

    CNoErrorBox quiet(db);
    CDbRecordSet rs;
    if (rs.OpenTableForAdd(db, "Events", 0, error) < 0 || rs.AddNew(error) < 0) {
        rs.Close();
        return -2;
    }
    for (int i = 0; i < count; ++i) {
        if (!*fields[i]) continue;
        if (rs.SetFieldValue(i, fields[i], error) < 0) {
            rs.Close();
            return rs.LastFailureRefusedData() ? EVT_ROW_REFUSED : -2;
        }
    }
    if (rs.Update(0, error) < 0) {
        rs.Close();
        return rs.LastFailureRefusedData() ? EVT_ROW_REFUSED : -2;
    }
    rs.Close();
    return 0;
}

namespace {

// Writes the event through the destination's queue: rows that could not be written earlier go
// first, in order, and a row that fails is kept for the next event, unless the table refused
// its content (it is set aside). notOpen: the result while the database is not open (with its
// message in notOpenText, or none when empty).
int WriteQueued(CTrackerModel* model, CDbMgr* db, CTaskItem* item, const std::string& queue,
                int notOpen, const char* notOpenText, CTxt& error) {
    CTxt line, history;
    CTrackerModel::FormatEventLine(item, line, model);
    model->GetHistoryPath(history);
    const std::string text(line.GetData() ? static_cast<const char*>(line) : "");
    return CPendingOutput::For(queue).Write(
        text,
        [&](const std::deque<std::string>& lines, size_t& written, CTxt& err) {
            written = 0;
            if (!db || !db->IsOpen()) {
                err = notOpenText;
                return notOpen;
            }
            for (const std::string& l : lines) {
                const int rc = WriteEventRowFromLine(db, l, err);
                if (rc == EVT_ROW_REFUSED) {
                    RejectEventLine(history, l, "local event table", err);
                } else if (rc < 0) {
                    return rc;
                }
                ++written;
            }
            return 0;
        },
        error);
}

}  // namespace

int CTrackerModel::OutputAccess(CTaskItem* item, CTxt& error) {
    CTxt path;
    GetEventDbPath(path);
    const int rc =
        WriteQueued(this, accessDb, item, std::string("sqlite:") + static_cast<const char*>(path),
                    -1, "The local event database is not open", error);
    TellRejectedEvents();
    return rc;
}

int CTrackerModel::OutputOdbc(CTaskItem* item, CTxt& error) {
    if (!odbcDb) return 1;
    if (!odbcWorker) return 2;
    CTxt path, line;
    GetHistoryPath(path);
    FormatEventLine(item, line, this);
    odbcWorker->Post(static_cast<const char*>(path), line.GetData() ? line.GetData() : "");
    TellRejectedEvents();
    // The worker only logs an outage; the user hears of it here, once.
    std::string text;
    if (odbcWorker->TakeOutageNotice(text)) {
        CTxt msg;
        msg.Format("%s - events are kept and written when this is possible again", text.c_str());
        GetUiHost().SetStatusText(msg);
        GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONERROR);
    }
    if (!odbcWorker->InOutage(text)) return 0;
    error = text.c_str();
    return -2;
}
