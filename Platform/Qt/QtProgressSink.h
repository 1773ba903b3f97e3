#pragma once
// CQtProgressSink: the progress display of the Qt programs, a progress dialog that shows the
// percentage and the message part of each report. Reports from a worker thread are queued to
// the GUI thread, never waited for, so a GUI thread waiting on the worker cannot deadlock.

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "Core/Runtime/Progress.h"

class CQtProgressSink : public CProgressSink {
  public:
    explicit CQtProgressSink(QWidget* parent = nullptr) : m_parent(parent) {}
    ~CQtProgressSink() override;

    // Installs this sink for the process (SetProgressSink) until destruction.
    void Install();

    void Show(float percent, const char* text) override;
    void Close() override;

    // The dialog while shown, else null (GUI thread).
    QProgressDialog* Dialog() const { return m_dialog.data(); }

  private:
    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
    bool m_installed = false;
};
