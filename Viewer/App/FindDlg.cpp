/*
 * Builds the Find dialog's widgets and wiring. The text field drives whether Find Next is enabled.
 * Both the button and Enter lead to OnFindNext, which either warns about an empty text or emits
 * findNext with the text, direction and case choice. The dialog itself never searches.
 */
#include "Viewer/App/FindDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Core/Runtime/UiHost.h"

CFindDlg::CFindDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Find"));
    auto* label = new QLabel(QStringLiteral("Find what:"), this);
    m_text = new QLineEdit(this);
    label->setBuddy(m_text);
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    m_up = new QRadioButton(QStringLiteral("&Up"), direction);
    m_down = new QRadioButton(QStringLiteral("&Down"), direction);
    // Down is the direction chosen at first.
    m_down->setChecked(true);
    auto* dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(m_up);
    dirLayout->addWidget(m_down);

    m_findNext = new QPushButton(QStringLiteral("&Find Next"), this);
    m_findNext->setDefault(true);
    // The field starts empty, so the button starts disabled; the textChanged hook below enables
    // it.
    m_findNext->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter searches whatever has the focus; it never cancels.
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_findNext, 0, 2);
    grid->addWidget(m_matchCase, 1, 0, 1, 1, Qt::AlignBottom);
    grid->addWidget(direction, 1, 1);
    grid->addWidget(cancel, 1, 2, Qt::AlignTop);

    connect(m_text, &QLineEdit::textChanged,
            [this](const QString& t) { m_findNext->setEnabled(!t.isEmpty()); });
    connect(m_findNext, &QPushButton::clicked, this, &CFindDlg::OnFindNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CFindDlg::SetText(const QString& text) {
    m_text->setText(text);
    // The whole text is selected, so typing right away replaces the text.
    m_text->selectAll();
}

QString CFindDlg::Text() const {
    return m_text->text();
}

bool CFindDlg::MatchCase() const {
    return m_matchCase->isChecked();
}

bool CFindDlg::Up() const {
    return m_up->isChecked();
}

void CFindDlg::keyPressEvent(QKeyEvent* event) {
    // Enter with an empty text reaches the disabled Find Next: say why nothing happens.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !m_findNext->isEnabled()) {
        OnFindNext();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CFindDlg::OnFindNext() {
    // The check is needed because keyPressEvent calls this while the field is empty.
    if (m_text->text().isEmpty()) {
        GetUiHost().MessageBox("Search Text missing!", GetProgramTitle(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The dialog stays open after emitting, so pressing Find Next again asks for the next match.
    emit findNext(m_text->text(), Up(), MatchCase());
}
