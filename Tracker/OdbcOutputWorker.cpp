#include "Tracker/OdbcOutputWorker.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Database/DbMgr.h"
#include "Tracker/EventCatchUp.h"
#include "Tracker/RejectedEvents.h"

using Clock = std::chrono::steady_clock;

struct COdbcOutputWorker::State {
    struct Line {
        std::string history, text;
        bool removal = false;  // apply the history's side file of removals, then catch up
    };

    // Shared with the handing-over threads, under lock.
    mutable std::mutex lock;
    std::condition_variable wake;          // to the worker: a line, or stop
    mutable std::condition_variable idle;  // from the worker: the queue or the state changed
    std::deque<Line> queue;                // the front line is the next to write
    std::string lastHistory;
    bool outage = false;     // rows wait for the server
    bool noticeDue = false;  // the outage is still to be told
    std::string outageText;
    bool finished = false;
    bool closed = false;  // Stop was called: no more lines
    std::atomic<bool> stop{false};
    bool abandoned = false;  // Stop gave up waiting: nothing more is written
    bool inCall = false;     // the worker talks to the server, since callStart
    Clock::time_point callStart;
    bool stallTold = false;  // the user was told that the server does not answer

    // A call to the server starts / ended with rc (under the lock).
    void BeginCall() {
        inCall = true;
        callStart = Clock::now();
    }
    void EndCall(int rc) {
        inCall = false;
        if (rc < 0 || !stallTold || outage) return;
        // It answered after all: a later stall is told again.
        stallTold = false;
        LOGTRACE("KRNMgr", 1, "ODBC event output: the server answers again");
    }

    // A call that has taken longer than the query time-out: the server does not answer.
    bool Stalled(std::string& message) const {
        const int limit = std::max(settings.queryTimeout, 1);
        if (!inCall || Clock::now() - callStart < std::chrono::seconds(limit)) return false;
        CTxt text;
        text.Format("The ODBC event database has not answered for %d seconds",
                    static_cast<int>(
                        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - callStart)
                            .count()));
        message = static_cast<const char*>(text);
        return true;
    }

    // The worker's own.
    std::string conn;
    COdbcOutputSettings settings;
    std::unique_ptr<CDbMgr> db;
    // Keys the last catch-up added from the histories; a line handed over later with one of
    // them is that event, so it skips its write once.
    std::unordered_map<std::string, int> added;
};

namespace {

bool ReadableFile(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

// Writes a line unless the last catch-up added its event already.
int WriteLine(std::unordered_map<std::string, int>& added, CDbMgr* db, const std::string& line,
              CTxt& err) {
    if (!added.empty()) {
        auto it = added.find(EventKeyOfLine(line));
        if (it != added.end()) {
            if (--it->second == 0) added.erase(it);
            return 0;
        }
    }
    return WriteEventRowFromLine(db, line, err);
}

}  // namespace

COdbcOutputWorker::COdbcOutputWorker(const std::string& connectionString,
                                     const COdbcOutputSettings& settings)
    : m_state(std::make_shared<State>()) {
    m_state->conn = connectionString;
    m_state->settings = settings;
    m_state->db = std::make_unique<CDbMgr>();
    CDbMgr& db = *m_state->db;
    // The worker shows nothing itself; its errors reach the user through the notice.
    db.SetOptions(db.GetOptions() & ~static_cast<unsigned>(CDbMgr::OptErrBox));
    db.SetCommandTimeout(settings.queryTimeout);
    db.SetTimeout(settings.queryTimeout);
    m_thread = std::thread(Run, m_state);
}

COdbcOutputWorker::~COdbcOutputWorker() {
    Stop(m_state->settings.closeWait);
}

void COdbcOutputWorker::Post(const std::string& historyPath, const std::string& line) {
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->closed) {
            LOGTRACE("KRNMgr", 1, "ODBC event output closed: the event stays in the history only");
            return;
        }
        m_state->queue.push_back({historyPath, line});
        m_state->lastHistory = historyPath;
    }
    m_state->wake.notify_one();
}

int COdbcOutputWorker::RecordRemoval(const std::string& historyPath,
                                     const std::vector<std::string>& lines, std::string& error) {
    // Under the lock, so the worker never deletes a side file that grew after it read it.
    std::lock_guard<std::mutex> guard(m_state->lock);
    CTxt err;
    if (RecordRemovedEvents(historyPath.c_str(), lines, err) < 0) {
        error = static_cast<const char*>(err);
        return -1;
    }
    return 0;
}

void COdbcOutputWorker::PostRemoval(const std::string& historyPath) {
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->closed) return;  // the next open applies the side file
        m_state->queue.push_back({historyPath, std::string(), true});
        m_state->lastHistory = historyPath;
    }
    m_state->wake.notify_one();
}

bool COdbcOutputWorker::InOutage(std::string& message) const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (!m_state->outage) return m_state->Stalled(message);
    message = m_state->outageText;
    return true;
}

bool COdbcOutputWorker::TakeOutageNotice(std::string& message) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    if (m_state->noticeDue) {
        m_state->noticeDue = false;
        message = m_state->outageText;
        return true;
    }
    // A server that hangs fails nothing, so the worker cannot tell; the caller sees the time.
    if (m_state->outage || m_state->stallTold || !m_state->Stalled(message)) return false;
    m_state->stallTold = true;
    LOGTRACE("KRNMgr", 1, "ODBC event output: %s", message.c_str());
    return true;
}

int COdbcOutputWorker::Pending() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return static_cast<int>(m_state->queue.size());
}

bool COdbcOutputWorker::WaitIdle(int ms) const {
    std::unique_lock<std::mutex> guard(m_state->lock);
    return m_state->idle.wait_for(guard, std::chrono::milliseconds(ms),
                                  [this] { return m_state->queue.empty() && !m_state->outage; });
}

bool COdbcOutputWorker::Stop(int waitSeconds) {
    if (!m_thread.joinable()) return true;
    std::unique_lock<std::mutex> guard(m_state->lock);
    m_state->closed = true;
    m_state->stop = true;
    m_state->wake.notify_all();
    const bool ended = m_state->idle.wait_for(guard, std::chrono::seconds(std::max(waitSeconds, 0)),
                                              [this] { return m_state->finished; });
    const int left = static_cast<int>(m_state->queue.size());
    guard.unlock();
    if (ended) {
        m_thread.join();
        if (left)
            LOGTRACE("KRNMgr", 1,
                     "ODBC event output closed with %d events not written: they are caught up "
                     "from the history at the next open",
                     left);
        return true;
    }
    // Inside a driver call that does not return: the thread owns what it uses and ends when
    // the call comes back, writing nothing more (the next open catches the table up).
    guard.lock();
    m_state->abandoned = true;
    guard.unlock();
    LOGTRACE("KRNMgr", 1,
             "ODBC event output still waiting for the server after %d s: %d events are left to "
             "the catch-up at the next open",
             waitSeconds, left);
    m_thread.detach();
    return false;
}

// The worker thread's run, in three steps: connect (and recover after a failure), then write
// the next queued line, entering an outage when a step fails. State::lock guards what the
// handing-over threads share (the queue, the outage, stop); the steps talk to the server
// without it, so a click never waits for the server. Each step says which lock it holds.
class COdbcOutputWorker::Loop {
  public:
    explicit Loop(std::shared_ptr<State> state) : s(std::move(state)), db(s->db.get()) {}

    // The thread's body; ends with State::finished set.
    void Run();

  private:
    // Results of the steps besides 0 and the failures of the catch-up (EventCatchUp.h).
    enum : int {
        kFailed = -2,  // the server refused or went away: err says why
    };

    // Holds State::lock. After a failed step (err): the outage starts (true when it is new and
    // to be logged) and the back-off starts or grows.
    bool EnterOutage();
    // Holds no lock. Logs a new outage (never under State::lock: a click handing over a line
    // must not wait for the log).
    void LogOutage();
    // Holds no lock. Connects the worker's manager and checks the table; after a failure the
    // table is caught up first (Recover). 0, kFailed, or EVT_CATCH_UP_STOPPED.
    int Connect();
    // Holds no lock; takes State::lock only to read and pop the queue. The histories of the
    // queued lines first, then the removals waiting, then the queue, none adding an event the
    // table has. 0, or negative with err.
    int Recover();
    // Holds no lock; takes State::lock to drop the side file. The side file of history
    // applied with a catch-up; s->added loses the keys deleted and gets those added.
    int ApplyRemoval(const std::string& history, CEventTableKeys& keys);
    // Holds no lock. Writes one line (or applies one removal) taken from the front of the
    // queue, which stays there until the caller pops it. 0, or kFailed.
    int WriteNext(const State::Line& line);

    std::shared_ptr<State> s;
    CDbMgr* db;
    bool connected = false;
    bool catchUp = false;  // a connection after a failure first catches the table up
    int delay = 1;         // seconds before the next reconnect
    Clock::time_point nextTry = Clock::now();
    CTxt err;
};

bool COdbcOutputWorker::Loop::EnterOutage() {
    connected = false;
    catchUp = true;
    nextTry = Clock::now() + std::chrono::seconds(delay);
    delay = std::min(delay * 2, std::max(s->settings.retryMax, 1));
    if (s->outage) return false;
    s->outage = true;
    s->noticeDue = !s->stallTold;  // once per outage
    s->outageText = static_cast<const char*>(err);
    s->idle.notify_all();
    return true;
}

void COdbcOutputWorker::Loop::LogOutage() {
    LOGTRACE("KRNMgr", 1,
             "ODBC event output: %s - events are kept and written when this is possible again",
             static_cast<const char*>(err));
}

int COdbcOutputWorker::Loop::Connect() {
    db->Close();
    if (db->OpenConnection(0, err, nullptr, s->conn.c_str()) < 0) return kFailed;
    if (!db->FindTable("Events")) {
        err = "The ODBC event database has no table Events";
        return kFailed;
    }
    return catchUp ? Recover() : 0;
}

int COdbcOutputWorker::Loop::ApplyRemoval(const std::string& history, CEventTableKeys& keys) {
    std::vector<std::string> removed, addedKeys;
    long long size = -1;
    if (ApplyRemovedEvents(db, history.c_str(), keys, &removed, &addedKeys, size, err) < 0)
        return kFailed;
    for (const std::string& k : removed) s->added.erase(k);
    for (const std::string& k : addedKeys) ++s->added[k];
    // Grown since: a removal queued behind this one reads it again.
    std::lock_guard<std::mutex> guard(s->lock);
    DropRemovedEvents(history.c_str(), size);
    return 0;
}

int COdbcOutputWorker::Loop::Recover() {
    std::vector<std::string> histories;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        for (const State::Line& l : s->queue)
            if (std::find(histories.begin(), histories.end(), l.history) == histories.end())
                histories.push_back(l.history);
        if (!s->lastHistory.empty() &&
            std::find(histories.begin(), histories.end(), s->lastHistory) == histories.end())
            histories.push_back(s->lastHistory);
    }
    CEventTableKeys keys(db, s->settings.catchUpDays);
    std::vector<std::string> addedKeys;
    for (const std::string& h : histories) {
        CTxt historyErr;
        const int rc = CatchUpFromHistory(db, h.c_str(), keys, &addedKeys, historyErr, &s->stop);
        if (rc == EVT_CATCH_UP_UNREAD && !ReadableFile(h)) {
            // No history: the queue holds what is missing.
            LOGTRACE("KRNMgr", 1, "Event table catch-up: %s", static_cast<const char*>(historyErr));
        } else if (rc < 0) {
            err = historyErr;
            return rc;
        }
    }
    s->added.clear();
    for (const std::string& k : addedKeys) ++s->added[k];
    // Removals still waiting (from this run's queue or an earlier run) come before the queued
    // lines.
    for (const std::string& h : histories)
        if (FileLength(RemovedSideFileName(h.c_str()).c_str()) >= 0 && ApplyRemoval(h, keys) < 0)
            return kFailed;
    int written = 0;
    for (;;) {
        State::Line l;
        {
            std::lock_guard<std::mutex> guard(s->lock);
            if (s->queue.empty()) {
                s->outage = false;
                s->noticeDue = false;
                s->stallTold = false;
                s->idle.notify_all();
                break;
            }
            l = s->queue.front();
        }
        if (s->stop) return EVT_CATCH_UP_STOPPED;
        if (l.removal) {
            if (ApplyRemoval(l.history, keys) < 0) return kFailed;
            std::lock_guard<std::mutex> guard(s->lock);
            s->queue.pop_front();
            continue;
        }
        const int present = keys.Contains(l.text, err);
        if (present < 0) return EVT_CATCH_UP_UNREAD;
        if (present) {
            auto it = s->added.find(EventKeyOfLine(l.text));
            if (it != s->added.end() && --it->second == 0) s->added.erase(it);
        } else {
            const int rc = WriteEventRowFromLine(db, l.text, err);
            if (rc == EVT_ROW_REFUSED) {
                RejectEventLine(l.history.c_str(), l.text, "ODBC event table", err);
            } else if (rc < 0) {
                return kFailed;
            } else {
                ++written;
            }
            keys.Add(l.text);
        }
        std::lock_guard<std::mutex> guard(s->lock);
        s->queue.pop_front();
    }
    LOGTRACE("KRNMgr", 1, "ODBC event output back: %d events from the history, %d kept rows",
             static_cast<int>(addedKeys.size()), written);
    return 0;
}

int COdbcOutputWorker::Loop::WriteNext(const State::Line& line) {
    const Clock::time_point began = Clock::now();
    CEventTableKeys keys(db, s->settings.catchUpDays);
    int rc =
        line.removal ? ApplyRemoval(line.history, keys) : WriteLine(s->added, db, line.text, err);
    // A row refused for its content would be refused at every retry: set aside, the queue
    // goes on.
    if (rc == EVT_ROW_REFUSED) {
        RejectEventLine(line.history.c_str(), line.text, "ODBC event table", err);
        return 0;
    }
    if (rc < 0) return kFailed;
    if (!line.removal && s->settings.onRowWritten)
        s->settings.onRowWritten(std::chrono::duration<double>(Clock::now() - began).count());
    return 0;
}

void COdbcOutputWorker::Loop::Run() {
    std::unique_lock<std::mutex> guard(s->lock);
    for (;;) {
        // Stopping: the queue is written unless the source is known to be away.
        if (s->stop && (s->queue.empty() || (!connected && catchUp) || s->abandoned)) break;
        if (!connected) {
            if (Clock::now() < nextTry) {
                s->wake.wait_until(guard, nextTry, [&] { return s->stop.load(); });
                continue;
            }
            s->BeginCall();
            guard.unlock();
            const int rc = Connect();
            guard.lock();
            s->EndCall(rc);
            if (rc == EVT_CATCH_UP_STOPPED) break;
            if (rc < 0) {
                if (EnterOutage()) {
                    guard.unlock();
                    LogOutage();
                    guard.lock();
                }
                continue;
            }
            connected = true;
            catchUp = false;
            delay = 1;
            continue;
        }
        if (s->queue.empty()) {
            s->idle.notify_all();
            s->wake.wait(guard, [&] { return s->stop || !s->queue.empty(); });
            continue;
        }
        const State::Line line = s->queue.front();
        s->BeginCall();
        guard.unlock();
        const int rc = WriteNext(line);
        guard.lock();
        s->EndCall(rc);
        if (rc < 0) {
            if (EnterOutage()) {
                guard.unlock();
                LogOutage();
                guard.lock();
            }
            continue;
        }
        s->queue.pop_front();
        if (s->queue.empty()) s->idle.notify_all();
    }
    guard.unlock();
    db->Close();
    guard.lock();
    s->finished = true;
    s->idle.notify_all();
}

void COdbcOutputWorker::Run(std::shared_ptr<State> state) {
    Loop(std::move(state)).Run();
}
