#pragma once
// CEventOutputs: the event outputs of one model, in the order they are written: the history,
// then the local table and the ODBC table when they are switched on. An output that fails
// keeps its lines; the ones after it still get the event.

#include <memory>
#include <string>
#include <vector>

#include "Tracker/EventOutput.h"

class CTxt;

enum class EEventOutput { History, LocalTable, OdbcTable };

class CEventOutputs {
  public:
    CEventOutputs();
    ~CEventOutputs();
    CEventOutputs(const CEventOutputs&) = delete;
    CEventOutputs& operator=(const CEventOutputs&) = delete;

    // Puts output in the place of its kind (replacing the one there); null takes it out.
    void Set(EEventOutput kind, std::unique_ptr<CEventOutput> output);
    // The output of a kind, or null while it is not in use.
    CEventOutput* Get(EEventOutput kind) const;

    // Every output gets the line, whatever the earlier ones answered. The last one's result,
    // with its message in error.
    [[nodiscard]] int Append(const std::string& line, CTxt& error);
    // PrepareReplace on every output, then Replace in order; a failing history stops the
    // change (the tables follow the history). 0, or the first failure with its message.
    [[nodiscard]] int Replace(const CEventReplacement& change, CTxt& error);

  private:
    std::vector<std::unique_ptr<CEventOutput>> m_outputs;  // indexed by EEventOutput
};
