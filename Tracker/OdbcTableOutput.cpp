#include "Tracker/OdbcTableOutput.h"

#include <vector>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/RejectedEvents.h"

COdbcTableOutput::COdbcTableOutput(std::function<CDbMgr*()> db,
                                   std::function<std::string()> historyPath)
    : m_db(std::move(db)), m_historyPath(std::move(historyPath)) {}

COdbcTableOutput::~COdbcTableOutput() = default;

void COdbcTableOutput::Start(const std::string& connectionString) {
    m_worker.reset();
    m_worker = std::make_unique<COdbcOutputWorker>(connectionString, m_settings);
}

int COdbcTableOutput::Append(const std::string& line, CTxt& error) {
    if (!m_db()) return EVT_OUTPUT_CLOSED;
    if (!m_worker) return EVT_OUTPUT_IDLE;
    m_worker->Post(m_historyPath(), line);
    TellRejectedEvents();
    // The worker only logs an outage; the user hears of it here, once.
    std::string text;
    if (m_worker->TakeOutageNotice(text)) {
        CTxt msg;
        msg.Format("%s - events are kept and written when this is possible again", text.c_str());
        GetUiHost().SetStatusText(msg);
        GetUiHost().MessageBox(msg, GetProgramTitle(), MB_OK | MB_ICONERROR);
    }
    return WritePending(error);
}

int COdbcTableOutput::WritePending(CTxt& error) {
    std::string text;
    if (!m_worker || !m_worker->InOutage(text)) return 0;
    error = text.c_str();
    return -2;
}

int COdbcTableOutput::CatchUp(CTxt& error) {
    CDbMgr* db = m_db();
    if (!db) return 0;
    return CatchUpEventTable(db, m_historyPath().c_str(), error, m_settings.catchUpDays);
}

int COdbcTableOutput::PrepareReplace(const CEventReplacement& change, CTxt& error) {
    if (change.removed.empty()) return 0;
    // The added events too: deleted (if ever there) and added back from the history by key, so
    // the catch-up finds them even when they lie before the window it compares.
    std::vector<std::string> lines = change.removed;
    lines.insert(lines.end(), change.added.begin(), change.added.end());
    const std::string history = m_historyPath();
    if (!m_worker) return RecordRemovedEvents(history.c_str(), lines, error);
    std::string why;
    if (m_worker->RecordRemoval(history, lines, why) < 0) {
        error = why.c_str();
        return -1;
    }
    return 0;
}

int COdbcTableOutput::Replace(const CEventReplacement& change, CTxt& error) {
    (void)error;
    if (!m_worker) return 0;  // the next open applies the side file
    const std::string history = m_historyPath();
    // A removal brings the added events along: its catch-up adds them in the same transaction.
    if (!change.removed.empty()) {
        m_worker->PostRemoval(history);
    } else {
        for (const std::string& l : change.added) m_worker->Post(history, l);
    }
    return 0;
}

int COdbcTableOutput::Pending() const {
    return m_worker ? m_worker->Pending() : 0;
}

bool COdbcTableOutput::InOutage(std::string& message) const {
    return m_worker && m_worker->InOutage(message);
}

bool COdbcTableOutput::WaitIdle(int ms) const {
    return m_worker && m_worker->WaitIdle(ms);
}
