#pragma once
// CEventOutput: one place where finished events are written besides the event list in memory:
// the CSV history (HistoryOutput.h), the local SQLite table (LocalTableOutput.h) or the ODBC
// table (OdbcTableOutput.h). Each owns the lines it could not write yet (its queue) and what
// went wrong (its failure state): a line it cannot write now is kept and written in order,
// ahead of newer lines, once it can. The model writes to its outputs in order through
// CEventOutputs (EventOutputs.h), the history first: it is the record the tables catch up from.
//
// Lines are event lines of the history without their line end.

#include <string>
#include <vector>

class CTxt;

// A set of events replaced by another (an import that replaces what it overlaps, an edit of
// past intervals): the removed events leave every output, the added ones enter it.
struct CEventReplacement {
    std::vector<std::string> removed;  // the events taken out
    std::vector<std::string> added;    // the events put in, in the order of their starts
    // Nothing is removed and every added event starts after every event of the history: the
    // history may take them at its end instead of being rewritten.
    bool appendOnly = false;
};

// Results of Append besides 0 (written) and negative (kept for later, message in error).
enum : int {
    EVT_OUTPUT_CLOSED = 1,  // the output has no database: nothing was written or kept
    EVT_OUTPUT_IDLE = 2,    // the output is open but does not write events yet
};

class CEventOutput {
  public:
    virtual ~CEventOutput() = default;

    // How the user is told of this output: "history", "local event table", "ODBC event table".
    virtual const char* Name() const = 0;

    // Writes one event, after whatever waits. 0 written (or handed to the output's worker),
    // EVT_OUTPUT_CLOSED / EVT_OUTPUT_IDLE, or negative: the line is kept for later and error
    // says why.
    [[nodiscard]] virtual int Append(const std::string& line, CTxt& error) = 0;
    // Writes what waits, without a new line. 0 when nothing waits afterwards, else as Append.
    [[nodiscard]] virtual int WritePending(CTxt& error) = 0;
    // Takes in the events of the history this output lacks (for the history itself: the
    // events an earlier run kept aside because the history refused them). The number taken
    // in, or negative with the message in error.
    [[nodiscard]] virtual int CatchUp(CTxt& error) = 0;

    // Called on every output before any of them replaces: an output that may apply the change
    // later (a server that is away) records it here, so a run that ends in between loses
    // nothing. 0, or negative with the message (no output has changed yet).
    [[nodiscard]] virtual int PrepareReplace(const CEventReplacement& change, CTxt& error) {
        (void)change;
        (void)error;
        return 0;
    }
    // Takes change.removed out and puts change.added in, as one change: the history through a
    // temporary file renamed over it, a local table in one transaction, a server table through
    // its queue (later when the server is away). Outputs after the history may read the
    // history as already replaced. 0, or negative with the message in error.
    [[nodiscard]] virtual int Replace(const CEventReplacement& change, CTxt& error) = 0;

    // Lines waiting to be written.
    virtual int Pending() const = 0;
};
