#pragma once
// CEventOutputs: the event outputs of one model, in the order they are written: the history,
// then the local table and the ODBC table when they are switched on. An output that fails
// keeps its lines; the ones after it still get the event.

#include <memory>
#include <string>
#include <vector>

#include "Tracker/EventOutput.h"

class CHistoryOutput;
class CLocalTableOutput;
class COdbcTableOutput;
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
    // The same, as their own classes (null when none of that class is there).
    CHistoryOutput* History() const;
    CLocalTableOutput* LocalTable() const;
    COdbcTableOutput* OdbcTable() const;
    // An output switched off keeps its queue and its worker but gets no events (the settings
    // EventsMDB, EventsSS); every output starts switched on.
    void SetEnabled(EEventOutput kind, bool on);
    bool IsEnabled(EEventOutput kind) const;

    // Every output gets the line, whatever the earlier ones answered. The last one's result,
    // with its message in error.
    [[nodiscard]] int Append(const std::string& line, CTxt& error);
    // PrepareReplace on every output, then Replace in order. A failing PrepareReplace or
    // history stops the change (the tables follow the history): negative with its message.
    // Else the number of tables that failed to follow, each named with its message in error.
    [[nodiscard]] int Replace(const CEventReplacement& change, CTxt& error);

  private:
    static constexpr int kKinds = 3;
    std::unique_ptr<CEventOutput> m_outputs[kKinds];  // indexed by EEventOutput
    bool m_enabled[kKinds] = {true, true, true};
};
