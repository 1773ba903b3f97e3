#pragma once
// CGotoDlg: the modal "Goto Page" dialog - "Page Number:" in a digits-only field filled with
// the current page. OK accepts a number above 0; otherwise "Invalid Page Number" is shown and
// the dialog stays. Whether the page exists is the document's answer (GotoPageCommand).

#include <QDialog>

class QLineEdit;

class CGotoDlg : public QDialog {
    Q_OBJECT
  public:
    CGotoDlg(int currentPage, QWidget* parent = nullptr);

    QString PageText() const;
    QLineEdit* PageEdit() const { return m_page; }

    void accept() override;

  private:
    QLineEdit* m_page;
};
