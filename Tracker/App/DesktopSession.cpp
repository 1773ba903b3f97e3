// CDesktopSession: the tray, the buses, the idle watch and the reminders together.

#include "Tracker/App/DesktopSession.h"

#include <QApplication>
#include <QDBusConnection>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Tracker/App/ControlBus.h"
#include "Tracker/App/IdleMonitor.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/App/Reminders.h"
#include "Tracker/App/TrayIcon.h"
#include "Tracker/TrackerControl.h"

// The parts are built in order: the bus before the tray, whose start and stop callbacks call
// m_bus->CheckRunning, and the idle monitor before the reminders, whose idleSeconds reads it.
CDesktopSession::CDesktopSession(CMainFrame& frame, CTrackerModel& model, QObject* parent)
    : QObject(parent), m_frame(frame), m_model(model) {
    m_bus = new CControlBus(model, this);
    m_bus->showWindow = [this]() { ShowWindow(); };
    m_tray = new CTrayIcon(frame, model, this);
    m_tray->startItem = [this](const QString& path) {
        CTxt err;
        // A negative result shows the error in a message box; either way the bus rechecks the
        // running state afterwards.
        if (CTrackerControl(m_model).Start(path.toUtf8().constData(), err) < 0)
            GetUiHost().MessageBox(err, GetProgramTitle(), MB_OK | MB_ICONERROR);
        m_bus->CheckRunning();
    };
    m_tray->stop = [this]() {
        CTxt err;
        CTrackerControl(m_model).Stop(err);
        m_bus->CheckRunning();
    };
    m_tray->quit = [this]() { m_frame.Quit(); };
    m_idle = new CIdleMonitor(model, this);
    m_reminders = new CReminders(model, QDBusConnection::sessionBus(), this);
    m_reminders->idleSeconds = [this]() { return m_idle->IdleSeconds(); };

    // Closing hides to the tray only while the icon is shown and the setting is on.
    frame.closeToTray = [this]() { return m_tray->IsShown() && CloseToTraySetting(); };
    // With the window in the tray, closing another window must not end the program.
    frame.onClosed = []() { QCoreApplication::quit(); };
}

CDesktopSession::~CDesktopSession() {
    // Clears the callbacks that capture this, so the frame cannot call into a destroyed session.
    m_frame.closeToTray = nullptr;
    m_frame.onClosed = nullptr;
}

bool CDesktopSession::CloseToTraySetting() {
    // The default is yes only where a tray is available.
    return IniReadYesNo("KRNMgr", "CloseToTray", CTrayIcon::IsAvailable() ? 1 : 0) != 0;
}

bool CDesktopSession::Start(bool inTray) {
    const bool tray = m_tray->Show();
    LOGTRACE("KRNMgr", 1, tray ? "Tray icon shown" : "No tray on this desktop");
    // With a tray, closing the last window must not end the application.
    if (tray) QApplication::setQuitOnLastWindowClosed(false);
    m_bus->Register();
    m_idle->FindSource(QDBusConnection::sessionBus());
    m_idle->WatchSleep(QDBusConnection::systemBus());
    // False only when the window should start hidden and a tray exists; with no tray inTray is
    // ignored, e.g. inTray true and no tray gives true and the window is shown.
    return !(inTray && tray);
}

void CDesktopSession::ShowWindow() {
    // Clears only the minimized bit, keeping a maximized or full-screen state.
    m_frame.setWindowState(m_frame.windowState() & ~Qt::WindowMinimized);
    m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
}
