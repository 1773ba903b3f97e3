#include "Platform/Qt/QtPromptDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QString Utf8(const std::string& s) {
    return QString::fromStdString(s);
}

// Keeps an edit field in capitals or small letters as the user types.
void ForceCase(QLineEdit* edit, bool upper) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& text) {
        QString changed = upper ? text.toUpper() : text.toLower();
        if (changed == text) return;
        int at = edit->cursorPosition();
        edit->setText(changed);
        edit->setCursorPosition(at);
    });
}

// Room a field takes beside its text: frame, margins, a list's arrow.
int FieldPadding(QWidget* field) {
    const QFontMetrics metrics(field->font());
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        // QLineEdit's size hint is 17 'x' wide plus its padding.
        return edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    return 2 * metrics.height();  // a list's frame and arrow
}

}  // namespace

CQtPromptDialog::CQtPromptDialog(const CPromptRequest& request, QWidget* parent, QWidget* view)
    : QDialog(parent) {
    setWindowTitle(Utf8(request.title));
    auto* form = new QFormLayout(this);
    // A character is the width of "A" to "Z" over 26: wide enough for dates and digits, where
    // the font's average width let the first digits scroll off.
    const QFontMetrics metrics(font());
    const int charWidth =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) + 25) / 26;
    for (const CPromptField& f : request.fields) {
        QWidget* field;
        if (f.kind == PROMPT_LIST) {
            auto* list = new QComboBox(this);
            for (const std::string& item : f.items) list->addItem(Utf8(item));
            field = list;
        } else {
            auto* edit = new QLineEdit(Utf8(f.value), this);
            if (f.kind == PROMPT_UPPER) ForceCase(edit, true);
            if (f.kind == PROMPT_LOWER) ForceCase(edit, false);
            if (f.kind == PROMPT_PASSWORD) edit->setEchoMode(QLineEdit::Password);
            if (f.kind == PROMPT_NUMBER)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            field = edit;
        }
        if (f.width > 0) field->setMinimumWidth(f.width * charWidth + FieldPadding(field));
        form->addRow(Utf8(f.label), field);
        m_fields.push_back(field);
    }
    auto* buttons = new QDialogButtonBox(this);
    m_confirm = buttons->addButton(Utf8(request.confirmText), QDialogButtonBox::AcceptRole);
    m_confirm->setDefault(true);
    // Dialog units are a quarter of the average character width.
    if (request.confirmWidth > 0) m_confirm->setMinimumWidth(request.confirmWidth * charWidth / 4);
    buttons->addButton(QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A long title widens the dialog instead of being cut: its text, and room for the
    // title bar's buttons.
    const int titleWidth = metrics.horizontalAdvance(windowTitle()) + 20 + 6 * metrics.height();
    if (titleWidth > sizeHint().width()) setMinimumWidth(titleWidth);

    if (request.cx > 0 && request.cy > 0) resize(request.cx, request.cy);
    if (request.atView && view) {
        move(view->mapToGlobal(QPoint(0, 4)));
    } else if (request.x > 0 || request.y > 0) {
        move(request.x, request.y);
    }
}

void CQtPromptDialog::StoreAnswers(CPromptRequest& request) const {
    for (size_t i = 0; i < m_fields.size() && i < request.fields.size(); ++i) {
        if (auto* list = qobject_cast<QComboBox*>(m_fields[i]))
            request.fields[i].value = list->currentText().toStdString();
        else if (auto* edit = qobject_cast<QLineEdit*>(m_fields[i]))
            request.fields[i].value = edit->text().toStdString();
    }
}
