/*
 * Edits a task item's name and rate in a dialog, and offers to carry a rename into the recorded
 * history. The dialog fills its fields from the item when one is given and leaves all checking and
 * changing to the model's ValidateItemEdit, closing only on result 0. RunEditItemDialog takes the
 * item's path before and after the dialog; when it changed and some event's path begins with the
 * old one, it asks whether past events follow and, unless told no, rewrites them with
 * CarryRenameToHistory.
 */
#include "Tracker/App/EditItemDlg.h"

#include <strings.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/HistoryCarry.h"
#include "Tracker/TrackerModel.h"

namespace {

QString Utf8(const char* s) {
    // A null string becomes empty text.
    return QString::fromUtf8(s ? s : "");
}

}  // namespace

CEditItemDlg::CEditItemDlg(CTrackerModel& model, CTaskItem* item, QWidget* parent)
    : QDialog(parent), m_model(model), m_item(item) {
    setWindowTitle(QStringLiteral("Edit Task Item"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_rate = new QLineEdit(this);
    form->addRow(QStringLiteral("&Name:"), m_name);
    form->addRow(QStringLiteral("&Rate:"), m_rate);
    layout->addLayout(form);

    auto* box = new QGroupBox(QStringLiteral("Item Details"), this);
    auto* boxLayout = new QVBoxLayout(box);
    m_details = new QPlainTextEdit(box);
    m_details->setReadOnly(true);
    // Tab stops ten 'x' widths apart line up the labels and values in the details.
    m_details->setTabStopDistance(m_details->fontMetrics().horizontalAdvance(QLatin1Char('x')) *
                                  10);
    boxLayout->addWidget(m_details);
    layout->addWidget(box);

    auto* buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("&APPLY"), QDialogButtonBox::AcceptRole);
    m_apply->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_apply, &QPushButton::clicked, this, [this]() { OnApply(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (m_item) {
        m_name->setText(Utf8(m_item->name));
        CTxt text;
        // A zero or negative rate leaves the field empty.
        if (m_item->rate > 0) text.Format("%.2f", static_cast<double>(m_item->rate));
        m_rate->setText(Utf8(text));
        CTxt category, path;
        m_item->GetCategoryName(category);
        m_item->GetItemPath(path);
        text.Format("Category:\t%s\r\nItemPath:\t%s", static_cast<const char*>(category),
                    static_cast<const char*>(path));
        // The text is formatted with "\r\n"; the carriage returns are removed for the Qt text box.
        m_details->setPlainText(Utf8(text).remove(QLatin1Char('\r')));
    }
    m_name->selectAll();
    m_name->setFocus();
}

int CEditItemDlg::OnApply() {
    const QByteArray name = m_name->text().toUtf8();
    // The byte arrays keep the UTF-8 buffers alive through the model call.
    const QByteArray rate = m_rate->text().toUtf8();
    const int rc = m_model.ValidateItemEdit(m_item, name.constData(), rate.constData());
    if (rc == 0) accept();
    return rc;
}

int RunEditItemDialog(CTrackerModel& model, CTaskItem* item, QWidget* parent) {
    CTxt before, after;
    if (item) item->GetItemPath(before);
    CEditItemDlg dialog(model, item, parent);
    // A cancelled dialog returns before any history question.
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    if (item) item->GetItemPath(after);
    // A renamed item keeps its past unless the user says otherwise.
    bool past = false;
    // Runs only when there was an old path and it changed; it stops at the first event whose path
    // begins with the old path, ignoring case, and events with a negative level never match.
    for (int i = 0;
         !past && before.IsFilled() && strcmp(before, after) != 0 && i < model.events.GetSize();
         ++i) {
        const auto* e = static_cast<const CTaskEvent*>(model.events[i]);
        past =
            e && e->level >= 0 &&
            strncasecmp(e->itemPath.c_str(), before, static_cast<size_t>(before.GetLength())) == 0;
    }
    if (past) {
        CTxt question, error;
        question.Format("Do the past events of %s follow the new name %s?",
                        static_cast<const char*>(before), static_cast<const char*>(after));
        // Any answer other than No carries the rename; a failed carry is shown as an error, yet
        // the result stays IDOK.
        if (GetUiHost().MessageBox(question, GetProgramTitle(), MB_YESNO | MB_ICONQUESTION) !=
                IDNO &&
            CarryRenameToHistory(model, static_cast<const char*>(before),
                                 static_cast<const char*>(after), error) < 0)
            GetUiHost().MessageBox(error, GetProgramTitle(), MB_OK | MB_ICONERROR);
    }
    return IDOK;
}
