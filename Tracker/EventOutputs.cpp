/*
 * Keeps up to three outputs in a fixed array indexed by EEventOutput, each with a switch that
 * starts on, and walks them in index order: history, local table, ODBC table. Append hands the
 * line to every output that is present and switched on. Replace first lets each of those outputs
 * record the change through PrepareReplace, then applies it through Replace. A history failure
 * stops the change, while table failures are gathered into one message.
 */
#include "Tracker/EventOutputs.h"

#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "Tracker/HistoryOutput.h"
#include "Tracker/LocalTableOutput.h"
#include "Tracker/OdbcTableOutput.h"

CEventOutputs::CEventOutputs() = default;

CEventOutputs::~CEventOutputs() {
    // The tables go first: the local one refers to the history's queue.
    for (int i = kKinds; i-- > 0;) m_outputs[i].reset();
}

void CEventOutputs::Set(EEventOutput kind, std::unique_ptr<CEventOutput> output) {
    m_outputs[static_cast<int>(kind)] = std::move(output);
}

CEventOutput* CEventOutputs::Get(EEventOutput kind) const {
    return m_outputs[static_cast<int>(kind)].get();
}

CHistoryOutput* CEventOutputs::History() const {
    return dynamic_cast<CHistoryOutput*>(Get(EEventOutput::History));
}

CLocalTableOutput* CEventOutputs::LocalTable() const {
    return dynamic_cast<CLocalTableOutput*>(Get(EEventOutput::LocalTable));
}

COdbcTableOutput* CEventOutputs::OdbcTable() const {
    return dynamic_cast<COdbcTableOutput*>(Get(EEventOutput::OdbcTable));
}

void CEventOutputs::SetEnabled(EEventOutput kind, bool on) {
    m_enabled[static_cast<int>(kind)] = on;
}

bool CEventOutputs::IsEnabled(EEventOutput kind) const {
    return m_enabled[static_cast<int>(kind)];
}

int CEventOutputs::Append(const std::string& line, CTxt& error) {
    // Each output overwrites result, so only the last active output's answer is returned; with no
    // output present and switched on, the answer is 0.
    int result = 0;
    for (int i = 0; i < kKinds; ++i)
        if (m_outputs[i] && m_enabled[i]) result = m_outputs[i]->Append(line, error);
    return result;
}

int CEventOutputs::Replace(const CEventReplacement& change, CTxt& error) {
    for (int i = 0; i < kKinds; ++i)
        if (m_outputs[i] && m_enabled[i])
            if (const int rc = m_outputs[i]->PrepareReplace(change, error); rc < 0) return rc;
    // Each table fills its own err, so one table's message cannot run into the next; failed counts
    // the tables that did not follow.
    int failed = 0;
    CTxt messages;
    for (int i = 0; i < kKinds; ++i) {
        if (!m_outputs[i] || !m_enabled[i]) continue;
        CTxt err;
        const int rc = m_outputs[i]->Replace(change, err);
        if (rc >= 0) continue;
        // The history has index 0, so when it fails no table has replaced yet and the whole change
        // stops with the history's own code.
        if (i == static_cast<int>(EEventOutput::History)) {
            error = err;
            return rc;
        }
        LOGTRACE("KRNMgr", 1, "%s did not follow a change of the history: %s", m_outputs[i]->Name(),
                 static_cast<const char*>(err));
        // Puts "; " before every name but the first.
        if (failed++) messages += "; ";
        messages += m_outputs[i]->Name();
        messages += ": ";
        messages += err;
    }
    if (failed) error = messages;
    return failed;
}
