/*
 * Shows progress in a QProgressDialog that is created on the GUI thread at the first report and
 * deleted on Close. Show and Close only post work to the GUI thread, so the dialog pointer is
 * touched there alone.
 */
#include "Platform/Qt/QtProgressSink.h"

#include <string>

#include "Core/Runtime/UiHost.h"
#include "Platform/Qt/GuiThread.h"

CQtProgressSink::~CQtProgressSink() {
    if (m_installed) SetProgressSink(nullptr);
    delete m_dialog.data();
}

void CQtProgressSink::Install() {
    SetProgressSink(this);
    m_installed = true;
}

void CQtProgressSink::Show(float percent, const char* text) {
    // Clamps to 0..100 and rounds: 42.6 gives 43.
    int value = percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int>(percent + 0.5f);
    std::string message = ProgressMessage(text ? text : "");
    PostToGui([this, value, message]() {
        if (!m_dialog) {
            m_dialog = new QProgressDialog(m_parent.data());
            m_dialog->setWindowTitle(QString::fromUtf8(GetProgramTitle()));
            m_dialog->setRange(0, 100);
            // No cancel button, shown at once, and neither reset nor closed at 100, so the last
            // report stays up until Close.
            m_dialog->setCancelButton(nullptr);
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoReset(false);
            m_dialog->setAutoClose(false);
        }
        m_dialog->setLabelText(QString::fromUtf8(message.c_str()));
        m_dialog->setValue(value);
        m_dialog->show();
    });
}

void CQtProgressSink::Close() {
    PostToGui([this]() {
        if (m_dialog) m_dialog->deleteLater();
        m_dialog = nullptr;
    });
}
