#pragma once
// CDesktopSession: KRNMgr as a citizen of the desktop it runs on - the session-bus object
// (ControlBus.h), the tray icon and the window's title (TrayIcon.h), "Close to tray", the
// idle and sleep watch (IdleMonitor.h) and the reminders (Reminders.h). Made once the main
// window exists; every part acts on the model through the commands the window uses.

#include <QObject>
#include <memory>

class CControlBus;
class CIdleMonitor;
class CMainFrame;
class CReminders;
class CTrackerModel;
class CTrayIcon;

class CDesktopSession : public QObject {
    Q_OBJECT
  public:
    CDesktopSession(CMainFrame& frame, CTrackerModel& model, QObject* parent = nullptr);
    ~CDesktopSession() override;

    // Shows the tray icon and puts the tracker on the buses. inTray: the window starts
    // hidden (when there is a tray to come back from). False when the window is to be shown.
    bool Start(bool inTray);

    // "Close to tray": on by default when the desktop has a tray.
    static bool CloseToTraySetting();

    CControlBus* Bus() const { return m_bus; }
    CTrayIcon* Tray() const { return m_tray; }
    CIdleMonitor* Idle() const { return m_idle; }
    CReminders* Reminders() const { return m_reminders; }

  private:
    void ShowWindow();

    CMainFrame& m_frame;
    CTrackerModel& m_model;
    CControlBus* m_bus = nullptr;
    CTrayIcon* m_tray = nullptr;
    CIdleMonitor* m_idle = nullptr;
    CReminders* m_reminders = nullptr;
};
