#pragma once
// "Edit History" (Ctrl+E): the intervals of one day with their gaps, filtered by item. Start,
// end and item are edited in place (the item through a tree picker); the context menu splits,
// merges and deletes, and offers "Add interval here" on a gap. Every change goes through the
// interval edits (every output follows) and Ctrl+Z / Ctrl+Shift+Z take it back and again.

#include <QDate>
#include <QDialog>
#include <functional>
#include <vector>

#include "Tracker/EditHistoryRows.h"

class CTrackerModel;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QLabel;
class CTaskItem;
struct CEditPlan;

class CEditHistoryWindow : public QDialog {
  public:
    CEditHistoryWindow(CTrackerModel& model, QWidget* parent);

    // Shows the day of date (yyyymmdd as CHLXDateTime::GetDate gives it).
    void ShowDay(const CHLXDateTime& day);
    // Shows only the intervals of items matching text (refreshes).
    void SetFilter(const QString& text);
    QString Filter() const;
    QDate Day() const;
    // Reads the history again and fills the table.
    void Refresh();
    QTableWidget* Table() const { return m_table; }
    const std::vector<CHistoryRow>& Rows() const { return m_rows; }
    // Undo / redo of the last interval edit.
    void Undo(bool redo);
    // Asks for an item (the tree picker unless a test sets it); null when cancelled.
    std::function<CTaskItem*()> chooseItem;
    // Asks for a time of the day shown ("HH:MM[:SS]"); empty when cancelled.
    std::function<QString(const QString& label, const QString& start)> chooseTime;
    // Called after every change of the history made here.
    std::function<void()> onEdited;

  private:
    void OnCellChanged(int row, int column);
    void OnCellDoubleClicked(int row, int column);
    void OnContextMenu(const QPoint& at);
    // Plans are made on the history as it is now; trims are shown and agreed before.
    void Run(const std::function<int(const CHistoryText&, CEditPlan&, class CTxt&)>& plan);
    CTaskItem* PickItem();
    bool TimeOfDay(const QString& text, CHLXDateTime& out) const;

    CTrackerModel& m_model;
    QDateEdit* m_day;
    QLineEdit* m_filter;
    QTableWidget* m_table;
    QLabel* m_status;
    std::vector<CHistoryRow> m_rows;
    bool m_filling = false;
};
