/*
 * Builds the modal page-number prompt and keeps OK from closing it until the text parses to a page
 * above zero. The validator admits only digits, including an empty field. A refused entry shows
 * the warning, puts focus back in the field and reselects its text, so the next keystroke replaces
 * it. Callers read PageText() only after exec() returns Accepted.
 */
#include "Viewer/App/GotoDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "Core/Runtime/UiHost.h"
#include "Viewer/PageFile.h"

CGotoDlg::CGotoDlg(int currentPage, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Goto Page"));
    m_page = new QLineEdit(QString::asprintf("%d", currentPage), this);
    m_page->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_page));
    m_page->selectAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Page Number:"), m_page);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGotoDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CGotoDlg::PageText() const {
    return m_page->text();
}

void CGotoDlg::accept() {
    // The number is parsed only to check that it is above zero; the caller passes the raw text on
    // to the document.
    if (CPageFile::ParsePageNumber(m_page->text().toUtf8().constData()) <= 0) {
        GetUiHost().MessageBox(kInvalidPageNumber, GetProgramTitle(), MB_OK | MB_ICONWARNING);
        m_page->setFocus();
        m_page->selectAll();
        return;
    }
    QDialog::accept();
}
