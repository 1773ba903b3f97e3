#pragma once
// CEditItemDlg: "Edit Task Item" - the item's name and hourly rate, and its category and path
// for reference. "&APPLY" hands both texts to the model's checks and closes only when they
// pass (the model shows what it refused); "Cancel" closes.

#include <QDialog>

class CTaskItem;
class CTrackerModel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CEditItemDlg : public QDialog {
    Q_OBJECT
  public:
    CEditItemDlg(CTrackerModel& model, CTaskItem* item, QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* RateEdit() const { return m_rate; }
    QPlainTextEdit* Details() const { return m_details; }
    QPushButton* ApplyButton() const { return m_apply; }

    // "&APPLY": the model's checks, then accept. The checks' result (0 applied).
    int OnApply();

  private:
    CTrackerModel& m_model;
    CTaskItem* m_item;
    QLineEdit* m_name;
    QLineEdit* m_rate;
    QPlainTextEdit* m_details;
    QPushButton* m_apply;
};

// Opens the dialog on item: IDOK after "&APPLY" took, IDCANCEL otherwise.
int RunEditItemDialog(CTrackerModel& model, CTaskItem* item, QWidget* parent);
