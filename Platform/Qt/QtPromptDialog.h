#pragma once
// CQtPromptDialog: the dialog of a prompt request - one labelled field per request field, top
// to bottom (edit, drop-down list, capitals, small letters, hidden, digits only), the
// request's confirm button and Cancel. Accepting writes the answers into the request.

#include <QDialog>
#include <vector>

#include "Core/Runtime/UiHost.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class CQtPromptDialog : public QDialog {
    Q_OBJECT
  public:
    // view: the widget whose top-left corner an atView request is placed at (may be null).
    CQtPromptDialog(const CPromptRequest& request, QWidget* parent, QWidget* view);

    // The field widgets in request order: a QLineEdit or a QComboBox each.
    const std::vector<QWidget*>& Fields() const { return m_fields; }
    QPushButton* ConfirmButton() const { return m_confirm; }

    // Copies the answers into request's field values.
    void StoreAnswers(CPromptRequest& request) const;

  private:
    std::vector<QWidget*> m_fields;
    QPushButton* m_confirm;
};
