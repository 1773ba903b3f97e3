#pragma once
// CFindDlg: the modeless "Find" dialog - "Find what:", "Match &case", direction "&Up" /
// "&Down", "&Find Next" (enabled only while there is a text) and "Cancel". Each Find Next
// asks the frame to search; the dialog stays open for the next one.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFindDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CFindDlg(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const;
    bool MatchCase() const;
    bool Up() const;

    QLineEdit* TextEdit() const { return m_text; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QRadioButton* UpButton() const { return m_up; }
    QRadioButton* DownButton() const { return m_down; }
    QPushButton* FindNextButton() const { return m_findNext; }

  signals:
    void findNext(const QString& text, bool up, bool matchCase);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnFindNext();

    QLineEdit* m_text;
    QCheckBox* m_matchCase;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QPushButton* m_findNext;
};
