#pragma once
// The ODBC event output off the user's path: a click hands the event line over (a queue push)
// and returns, and one thread per model does all the ODBC traffic for the events, on a database
// manager of its own (the model's manager stays with the reports).
//
// Rows are written in the order they were handed over. When a write or the connection fails,
// the rows stay queued, the outage is logged and offered once to the handing-over thread to
// tell the user (TakeOutageNotice: the worker never shows anything itself, so it never waits
// for the user interface). The worker reconnects in the background, waiting 1 s, then twice as
// long each time up to a limit, so a dead server costs one login attempt per back-off and none
// per click. Once connected again it catches the table up from the histories of the queued
// rows, then writes what is left of the queue; rows already in the table (a write whose answer
// was lost, an event the catch-up added) are not written again.
//
// A server that stops answering holds the worker inside the driver until the server answers,
// the driver's time-out fires or the operating system drops the connection; the user's path
// never waits for it. A call that has taken longer than the query time-out counts as an
// outage for the user (told once, by TakeOutageNotice), as nothing fails that the worker could
// see. Stop waits a bounded time for the worker: rows it could not write are in the history
// and are caught up at the next open of the source.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct COdbcOutputSettings {
    int queryTimeout = 15;  // seconds a statement may take (the driver's query time-out)
    int retryMax = 30;      // longest wait between two reconnects, seconds
    int closeWait = 5;      // seconds Stop waits for the queue to be written
    int catchUpDays = 31;   // how far before a user's newest row the catch-up compares
    // Told the time of every row written (seconds), on the worker's thread; for measurements.
    std::function<void(double)> onRowWritten;
};

class COdbcOutputWorker {
  public:
    // Starts the thread, which connects to connectionString. Call from the thread that reads
    // the settings (the manager reads its own here).
    COdbcOutputWorker(const std::string& connectionString, const COdbcOutputSettings& settings);
    // Stop(settings.closeWait).
    ~COdbcOutputWorker();
    COdbcOutputWorker(const COdbcOutputWorker&) = delete;
    COdbcOutputWorker& operator=(const COdbcOutputWorker&) = delete;

    // Queues one event line of the history at historyPath for the table. Never waits for the
    // server.
    void Post(const std::string& historyPath, const std::string& line);
    // Records events about to be taken out of the history at historyPath (their lines) in its
    // side file, so that a later catch-up applies the removal when this worker cannot. 0 or -1.
    [[nodiscard]] int RecordRemoval(const std::string& historyPath,
                                    const std::vector<std::string>& lines, std::string& error);
    // Queues the side file of historyPath, once the history lost the events: in its turn the
    // worker deletes every removal recorded there and adds what the history has and the table
    // lacks, in one transaction.
    void PostRemoval(const std::string& historyPath);

    // True while rows wait for the server to come back or to answer, with the cause in
    // message.
    bool InOutage(std::string& message) const;
    // True once per outage, for the first caller after the worker found it (or after a call
    // outlasted the query time-out): tell the user.
    bool TakeOutageNotice(std::string& message);
    // Lines handed over and not written yet.
    int Pending() const;
    // Waits until every line handed over is written; false when ms passed first.
    bool WaitIdle(int ms) const;

    // A healthy worker writes what is queued, then ends; one without a connection ends at
    // once. Waits at most waitSeconds; a worker still inside a driver call then ends by itself
    // when the call returns. True when the thread ended in time. Later Posts are dropped.
    bool Stop(int waitSeconds);

  private:
    struct State;
    class Loop;
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
