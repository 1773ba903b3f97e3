#pragma once
// CQtUiHost: the UI host of the Qt programs. Message boxes, the prompt and the colour and font
// choosers are modal dialogs over the program's main window; status text and repaints go to
// handlers the program sets. Calls from a worker thread are carried out on the GUI thread
// (answers waited for, status and repaints queued), so system code may call from any thread.

#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Core/Runtime/UiHost.h"

class CQtUiHost : public CUiHost {
  public:
    CQtUiHost() = default;
    ~CQtUiHost() override;

    // Installs this host for the process (SetUiHost) until destruction.
    void Install();

    int MessageBox(const char* text, const char* title, unsigned type) override;
    int Prompt(const char* title, const char* label, CTxt& value) override;
    int PromptFields(CPromptRequest& request) override;
    int ChooseColor(COLORREF& rgb) override;
    int ChooseFont(CFontDesc& font) override;
    void SetWaitCursor(int on) override;
    void SetStatusText(const char* text) override;
    void Invalidate() override;

    // The window dialogs are centred on, and the view a prompt can be placed at (may be null).
    void SetParentWidget(QWidget* parent) { m_parent = parent; }
    void SetViewWidget(QWidget* view) { m_view = view; }
    // Called on the GUI thread.
    void SetStatusHandler(std::function<void(const std::string&)> fn) { m_status = std::move(fn); }
    void SetInvalidateHandler(std::function<void()> fn) { m_invalidate = std::move(fn); }

  private:
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_view;
    std::function<void(const std::string&)> m_status;
    std::function<void()> m_invalidate;
    int m_waitDepth = 0;  // override cursors pushed by SetWaitCursor(1)
    bool m_installed = false;
};
