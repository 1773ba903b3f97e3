#pragma once
// CControlBus: the running KRNMgr on the session bus, so panels, scripts and desktop
// shortcuts can drive it. Name org.chronotally.KRNMgr, object /org/chronotally/KRNMgr,
// interface org.chronotally.KRNMgr:
//   Start(s path) -> s   starts the item (case-insensitive path or unique prefix)
//   Stop() -> s          starts the Stop task
//   Toggle() -> s        Stop, or back to the item before the last stop
//   Status() -> s        one line: "Work/Project1/ since 10:02:00 (0:45:00), today 3:15:00"
//   StatusJson() -> s    the same as a JSON object
//   ShowWindow()         brings the window forward
//   signal RunningChanged(s path)   the running item's path, "" when stopped
// The three commands answer with the new status line, or with an error naming what was wrong.
// Only the bus daemon's own user reaches a session bus, so no peer check of our own is needed.
// A second KRNMgr (on another document) queues for the name and takes it when the first ends.

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "Tracker/TrackerControl.h"

class CTrackerModel;
class QTimer;

extern const char kControlService[];
extern const char kControlPath[];
extern const char kControlInterface[];

class CControlBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.chronotally.KRNMgr")
  public:
    explicit CControlBus(CTrackerModel& model, QObject* parent = nullptr);
    ~CControlBus() override;

    // Puts the object on the session bus and asks for the name (queued behind another
    // KRNMgr that has it). False when there is no session bus.
    bool Register();
    // Brings the window forward (ShowWindow, and a start handed over by the command line).
    std::function<void()> showWindow;
    // Looks for a change of the running item now (also done twice a second).
    void CheckRunning();

  public slots:
    QString Start(const QString& path);
    QString Stop();
    QString Toggle();
    QString Status();
    QString StatusJson();
    void ShowWindow();

  signals:
    void RunningChanged(const QString& path);

  private:
    QString Answer(int rc, const CTxt& err);

    CTrackerModel& m_model;
    CTrackerControl m_control;
    QTimer* m_timer = nullptr;
    QString m_running;
    bool m_registered = false;
};
