#pragma once
// CHistoryOutput: the CSV history beside the document, the record every other output catches
// up from. Lines are appended in one write each time, the header first in a new file; a torn
// last line is set aside before (HistorySideFile.h). One process writes a history at a time
// (its writer lock); lines the history refuses wait in the output's queue and in the
// document's pending file (PendingFile.h) until it takes them, this run or the next.

#include <functional>
#include <memory>
#include <string>

#include "Core/Runtime/WriterLock.h"
#include "Tracker/EventOutput.h"

class CPendingOutput;

// The header line of every history.
extern const char kHistoryHeader[];

class CHistoryOutput : public CEventOutput {
  public:
    // historyPath names the history of the document open now (it follows Save As and Load).
    explicit CHistoryOutput(std::function<std::string()> historyPath);
    ~CHistoryOutput() override;

    const char* Name() const override { return "history"; }
    [[nodiscard]] int Append(const std::string& line, CTxt& error) override;
    [[nodiscard]] int WritePending(CTxt& error) override;
    // The events an earlier run kept in the pending file go to the history, in order and once
    // each: the number written; 0 none; -1 the history still refuses them (they stay kept).
    [[nodiscard]] int CatchUp(CTxt& error) override;
    // The history rewritten beside itself and renamed over it: its lines in order without the
    // removed ones, the added ones placed by their start (appended when change.appendOnly).
    [[nodiscard]] int Replace(const CEventReplacement& change, CTxt& error) override;
    int Pending() const override;

    // Takes the history's writer lock ahead of the first line (off a click's path); a refusal
    // is told when a line is to be written.
    void TakeWriterLock();
    // The same, for a caller that must know: CWriterLock::Acquire's result, who holds it in why.
    int AcquireWriterLock(CTxt& why);

  private:
    // The queue of the history open now (a new one when the path changed: the old one's lines
    // are in its pending file).
    CPendingOutput& Queue(const std::string& path) const;
    int WriteQueue(const std::string& path, const std::string& text, CTxt& error);

    std::function<std::string()> m_historyPath;
    mutable std::string m_queuePath;
    mutable std::unique_ptr<CPendingOutput> m_queue;
    CWriterLock m_writerLock;
};
