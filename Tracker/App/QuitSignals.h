#pragma once
// CQuitSignals: SIGTERM, SIGINT and SIGHUP (the terminal that started the program closed) end
// the program in order instead of killing it. The signal
// handler only writes a byte into a socket pair; the GUI thread reads it and calls the
// handler, which closes the main window without questions, so the model records the running
// interval and the Logout on the way out.

#include <QObject>
#include <functional>

class QSocketNotifier;

class CQuitSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers for SIGTERM, SIGINT and SIGHUP; onSignal runs on the GUI thread.
    explicit CQuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    // Restores the previous handlers.
    ~CQuitSignals() override;

    // The signal received so far (0 when none), also before the event loop ran.
    static int Received();
    // Ends every open modal dialog as cancelled, so a box shown at start-up or during a
    // command does not keep the program from ending.
    static void CloseModalDialogs();

  private:
    void OnReadable();

    std::function<void(int)> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
