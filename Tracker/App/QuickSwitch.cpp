// The quick switch dialog.

#include "Tracker/App/QuickSwitch.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/QuickSwitchList.h"
#include "Tracker/TrackerControl.h"

// Refill runs on every change of the filter text. Enter in the filter accepts only while a row is
// current, so an empty list keeps the dialog open. Activating a row also accepts.
CQuickSwitchDlg::CQuickSwitchDlg(CTrackerModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("QuickSwitch"));
    setWindowTitle(QStringLiteral("Quick Switch"));
    filter = new QLineEdit(this);
    filter->setPlaceholderText(QStringLiteral("Type part of an item path"));
    filter->setClearButtonEnabled(true);
    list = new QListWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(list);
    resize(420, 320);
    connect(filter, &QLineEdit::textChanged, this, &CQuickSwitchDlg::Refill);
    connect(filter, &QLineEdit::returnPressed, this, [this]() {
        if (list->currentItem()) accept();
    });
    connect(list, &QListWidget::itemActivated, this, [this]() { accept(); });
    // Up and down move in the list while the typing goes on in the filter.
    filter->installEventFilter(this);
    // The first fill uses the empty filter, so the list is filled before anything is typed.
    Refill();
}

// Rebuilds the list from QuickSwitchPaths for the filter text, in the order that function returns.
// The first row is made current so Enter picks the top match.
void CQuickSwitchDlg::Refill() {
    list->clear();
    for (const std::string& path : QuickSwitchPaths(m_model, filter->text().toStdString()))
        list->addItem(QString::fromUtf8(path.c_str()));
    if (list->count()) list->setCurrentRow(0);
}

QString CQuickSwitchDlg::Chosen() const {
    return list->currentItem() ? list->currentItem()->text() : QString();
}

// Up, Down, PageUp and PageDown pressed in the filter are sent to the list and consumed, so the
// selection moves while the text cursor stays. Every other key, and every other object, goes to
// the base class.
bool CQuickSwitchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            QCoreApplication::sendEvent(list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool RunQuickSwitch(CTrackerModel& model, QWidget* parent) {
    CQuickSwitchDlg dlg(model, parent);
    // A cancelled dialog, or one with no current row, starts nothing.
    if (dlg.exec() != QDialog::Accepted || dlg.Chosen().isEmpty()) return false;
    CTxt err;
    // A negative start result shows the error and counts as not started.
    if (CTrackerControl(model).Start(dlg.Chosen().toUtf8().constData(), err) < 0) {
        GetUiHost().MessageBox(err, GetProgramTitle(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
