#pragma once
// CEditJournal: the interval edits of a history that can be undone and redone, kept in
// "<history>.edits" beside it, so that the command line can undo an edit of an earlier run and
// the window one of the command line. It holds the last 50 plans and how many of them are in
// force; undo applies the inverse of the last one in force, redo the next one again. The file
// is replaced whole (beside, synced, renamed) at every change.

#include <string>
#include <vector>

#include "Tracker/IntervalEdits.h"

class CTxt;

class CEditJournal {
  public:
    static std::string FileName(const char* historyPath);

    // Reads the journal of a history (none: empty). 0, or -1 when the file is unreadable or
    // not a journal (error says why; the journal is then empty).
    int Load(const char* historyPath, CTxt& error);
    // Writes it. 0 or -1.
    int Save(CTxt& error) const;

    // A new plan in force: the ones undone before it are dropped.
    void Record(const CEditPlan& plan);
    bool CanUndo() const { return m_position > 0; }
    bool CanRedo() const { return m_position < static_cast<int>(m_plans.size()); }
    // The plan that undoes the last edit in force / redoes the next one (check first).
    CEditPlan UndoPlan() const { return m_plans[static_cast<size_t>(m_position) - 1].Inverse(); }
    CEditPlan RedoPlan() const { return m_plans[static_cast<size_t>(m_position)]; }
    // The undo / redo was applied.
    void Undone() { --m_position; }
    void Redone() { ++m_position; }
    int Position() const { return m_position; }
    int Count() const { return static_cast<int>(m_plans.size()); }

  private:
    std::string m_path;
    std::vector<CEditPlan> m_plans;
    int m_position = 0;
};
