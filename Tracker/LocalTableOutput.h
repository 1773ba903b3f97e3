#pragma once
// CLocalTableOutput: the "Events" table of the document's SQLite file. One row per event, its
// columns filled by position from the event line. Rows that cannot be written (the database
// closed or failing) wait in the output's queue and go first once it writes again; a row the
// table refuses for its content is set aside (RejectedEvents.h). The table's commits are not
// synced one by one: CatchUp adds back from the history's end what a power loss undid.

#include <functional>
#include <memory>
#include <string>

#include "Tracker/EventOutput.h"

class CDbMgr;
class CPendingOutput;

class CLocalTableOutput : public CEventOutput {
  public:
    // db gives the model's local database (null or closed while it cannot be written);
    // databasePath its file, which the queue belongs to; historyPath the document's history;
    // history the output whose waiting lines the table lacks as well.
    CLocalTableOutput(std::function<CDbMgr*()> db, std::function<std::string()> databasePath,
                      std::function<std::string()> historyPath, const CEventOutput& history);
    ~CLocalTableOutput() override;

    const char* Name() const override { return "local event table"; }
    [[nodiscard]] int Append(const std::string& line, CTxt& error) override;
    [[nodiscard]] int WritePending(CTxt& error) override;
    // The history's events after the table's newest row (EventTailCatchUp.h); then the queue
    // is dropped, as those rows are in now (unless the history itself still waits for lines).
    [[nodiscard]] int CatchUp(CTxt& error) override;
    // In one transaction: with removals the table is refilled from the history (which already
    // holds the change), else the added rows are written. Nothing while the table is not open.
    [[nodiscard]] int Replace(const CEventReplacement& change, CTxt& error) override;
    int Pending() const override;

  private:
    CPendingOutput& Queue() const;

    std::function<CDbMgr*()> m_db;
    std::function<std::string()> m_databasePath, m_historyPath;
    const CEventOutput& m_history;
    mutable std::string m_queuePath;
    mutable std::unique_ptr<CPendingOutput> m_queue;
};
