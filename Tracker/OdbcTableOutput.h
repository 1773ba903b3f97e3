#pragma once
// COdbcTableOutput: the "Events" table of the ODBC source of DBConn (a team's server). A click
// only hands the line to the output's worker (OdbcOutputWorker.h), which writes off the user's
// path, keeps the rows while the server is away and catches the table up when it is back; the
// user hears of an outage once, on the next event recorded here.

#include <functional>
#include <memory>
#include <string>

#include "Tracker/EventOutput.h"
#include "Tracker/OdbcOutputWorker.h"

class CDbMgr;

class COdbcTableOutput : public CEventOutput {
  public:
    // db gives the model's ODBC connection (null while the source is not open); historyPath
    // the history of the document open now.
    COdbcTableOutput(std::function<CDbMgr*()> db, std::function<std::string()> historyPath);
    ~COdbcTableOutput() override;

    const char* Name() const override { return "ODBC event table"; }
    // Hands the line to the worker. EVT_OUTPUT_CLOSED without a connection, EVT_OUTPUT_IDLE
    // before Start; -2 while the rows wait for the server (error says why).
    [[nodiscard]] int Append(const std::string& line, CTxt& error) override;
    // The worker writes by itself: 0 unless rows wait for the server (-2, error says why).
    [[nodiscard]] int WritePending(CTxt& error) override;
    // Before Start, on the model's connection: the history's events the table lacks, after
    // the removals waiting in the side file. The number added, or negative.
    [[nodiscard]] int CatchUp(CTxt& error) override;
    // The removed and added events go to the history's side file of removals first, so a
    // server that is away, or a run that ends, still gets the change at the next catch-up.
    [[nodiscard]] int PrepareReplace(const CEventReplacement& change, CTxt& error) override;
    // Queues the change for the worker (the side file's removals, then the history's events
    // the table lacks, in one transaction), or the added rows alone.
    [[nodiscard]] int Replace(const CEventReplacement& change, CTxt& error) override;
    int Pending() const override;

    // The settings of the next CatchUp and Start.
    void Configure(const COdbcOutputSettings& settings) { m_settings = settings; }
    // Starts the worker on connectionString (stopping one that runs).
    void Start(const std::string& connectionString);
    // The worker, handed over to be stopped where no lock is held; null when none runs.
    std::unique_ptr<COdbcOutputWorker> TakeWorker() { return std::move(m_worker); }
    bool Running() const { return m_worker != nullptr; }
    // The worker that runs, for a caller that records and posts a change itself; null when none.
    COdbcOutputWorker* Worker() const { return m_worker.get(); }
    // While rows wait for the server, with the cause in message.
    bool InOutage(std::string& message) const;
    // Waits until every line handed over is written; false when ms passed first or no worker
    // runs.
    bool WaitIdle(int ms) const;

  private:
    std::function<CDbMgr*()> m_db;
    std::function<std::string()> m_historyPath;
    COdbcOutputSettings m_settings;
    std::unique_ptr<COdbcOutputWorker> m_worker;
};
