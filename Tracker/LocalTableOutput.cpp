/*
 * Writes event lines as rows of the local database's Events table through a queue kept per
 * database file. Append hands each line to that queue, whose write callback writes the waiting
 * lines in order and reports how many it got through before a failure. Queue() builds a fresh
 * queue whenever the database path changes, so rows meant for one file never reach another.
 * CatchUp restores rows from the history's tail and then drops the queue if the history output has
 * nothing waiting. Replace applies an edit in one transaction, refilling the whole table from the
 * history when events were removed.
 */
#include "Tracker/LocalTableOutput.h"

#include <deque>

#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/EventTailCatchUp.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/PendingOutput.h"
#include "Tracker/RejectedEvents.h"

CLocalTableOutput::CLocalTableOutput(std::function<CDbMgr*()> db,
                                     std::function<std::string()> databasePath,
                                     std::function<std::string()> historyPath,
                                     const CEventOutput& history)
    : m_db(std::move(db)),
      m_databasePath(std::move(databasePath)),
      m_historyPath(std::move(historyPath)),
      m_history(history) {}

CLocalTableOutput::~CLocalTableOutput() = default;

CPendingOutput& CLocalTableOutput::Queue() const {
    // Rows wait for the database they were meant for; another document's gets its own queue
    // (the first one's rows come back from its history's end when it is opened again).
    const std::string path = m_databasePath();
    // The path is asked for on every call, so switching documents silently drops the old queue's
    // rows here.
    if (!m_queue || m_queuePath != path) {
        m_queue = std::make_unique<CPendingOutput>();
        m_queuePath = path;
    }
    return *m_queue;
}

int CLocalTableOutput::Append(const std::string& line, CTxt& error) {
    CDbMgr* db = m_db();
    const std::string history = m_historyPath();
    // db and history are read once, before the write; the callback uses these copies for every
    // waiting line.
    const int rc = Queue().Write(
        line,
        [&](const std::deque<std::string>& lines, size_t& written, CTxt& err) {
            written = 0;
            // With the database closed nothing is written (written stays 0), so every line keeps
            // waiting.
            if (!db || !db->IsOpen()) {
                err = "The local event database is not open";
                return -1;
            }
            for (const std::string& l : lines) {
                const int result = WriteEventRowFromLine(db, l, err);
                // A refused row is set aside and still counted as written, so it leaves the queue
                // instead of being retried forever.
                if (result == EVT_ROW_REFUSED) {
                    RejectEventLine(history.c_str(), l, Name(), err);
                } else if (result < 0) {
                    return result;
                }
                ++written;
            }
            return 0;
        },
        error);
    TellRejectedEvents();
    return rc;
}

int CLocalTableOutput::WritePending(CTxt& error) {
    // The empty-line Append is made only while rows wait; with an empty queue nothing touches the
    // database.
    return Queue().GetCount() == 0 ? 0 : Append(std::string(), error);
}

int CLocalTableOutput::Pending() const {
    return Queue().GetCount();
}

int CLocalTableOutput::CatchUp(CTxt& error) {
    CDbMgr* db = m_db();
    if (!db) return 0;
    const int added = CatchUpEventTableTail(db, m_historyPath().c_str(), error);
    // The queue is kept when the catch-up failed or the history output still waits, since those
    // lines are not yet in the file the catch-up read.
    if (added >= 0 && m_history.Pending() == 0) Queue().Clear();
    return added;
}

namespace {

// The rows of every line of the history after its header. 0, or the failing write's result.
int RefillFromHistory(CDbMgr* db, const std::string& history, CTxt& err) {
    // Rows are deleted first and rebuilt from every non-empty line after the header, with trailing
    // CRs stripped, so the table mirrors the history exactly.
    if (db->ExecuteSQL("DELETE FROM Events", err) < 0) return -2;
    std::string text;
    ReadWholeFile(history, text);
    size_t at = text.find('\n');  // after the header
    // at always sits on a newline; the line runs from the next character to the following newline
    // or the text's end, and the loop ends when a newline is the last character.
    while (at != std::string::npos && at + 1 < text.size()) {
        const size_t eol = text.find('\n', at + 1);
        std::string l =
            text.substr(at + 1, (eol == std::string::npos ? text.size() : eol) - at - 1);
        while (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty() && WriteEventRowFromLine(db, l, err) < 0) return -2;
        at = eol;
    }
    return 0;
}

}  // namespace

int CLocalTableOutput::Replace(const CEventReplacement& change, CTxt& error) {
    CDbMgr* db = m_db();
    if (!db || !db->IsOpen()) return 0;
    CTxt err;
    db->ExecuteSQL("BEGIN", err);
    int rc = 0;
    // Removals rebuild the whole table because the history already holds the change; added rows
    // alone are only appended.
    if (!change.removed.empty()) {
        rc = RefillFromHistory(db, m_historyPath(), err);
    } else {
        for (const std::string& l : change.added)
            if ((rc = WriteEventRowFromLine(db, l, err)) < 0) break;
    }
    CTxt endError;
    if (rc < 0) {
        // Half a change would leave rows the history lost, or lack rows it has.
        db->ExecuteSQL("ROLLBACK", endError);
        error = err;
        return rc;
    }
    if (db->ExecuteSQL("COMMIT", endError) < 0) {
        error = endError;
        return -2;
    }
    return 0;
}
