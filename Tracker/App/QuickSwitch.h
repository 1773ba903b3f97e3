#pragma once
// The quick switch (Ctrl+K): a list of item paths filtered as the user types, the recently used
// first; Enter starts the chosen item, Escape leaves things as they are.

#include <QDialog>

class CTrackerModel;
class QLineEdit;
class QListWidget;

class CQuickSwitchDlg : public QDialog {
    Q_OBJECT
  public:
    CQuickSwitchDlg(CTrackerModel& model, QWidget* parent = nullptr);
    // The path chosen (after accept): the current row.
    QString Chosen() const;

    QLineEdit* filter;
    QListWidget* list;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Refill();

    CTrackerModel& m_model;
};

// Opens the quick switch over parent and starts the item chosen. True when one was started.
bool RunQuickSwitch(CTrackerModel& model, QWidget* parent);
