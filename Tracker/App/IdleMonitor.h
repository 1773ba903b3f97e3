#pragma once
// CIdleMonitor: watches for the user's absence while a task runs - no input for IdleMinutes
// (setting, default 10, 0 = off), or the machine asleep (logind's PrepareForSleep on the
// system bus) - and at the return asks once where the time away belongs.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "Tracker/AwayWatch.h"

class CTaskItem;
class CTrackerModel;
class QTimer;

class CIdleMonitor : public QObject {
    Q_OBJECT
  public:
    explicit CIdleMonitor(CTrackerModel& model, QObject* parent = nullptr);
    ~CIdleMonitor() override;

    // Looks for an idle source on the desktop (logged). False when none answers.
    bool FindSource(const QDBusConnection& sessionBus);
    // Uses this source (tests); null: none.
    void SetSource(std::unique_ptr<CIdleSource> source);
    // Listens for logind's PrepareForSleep on bus. False when the bus is not there.
    bool WatchSleep(const QDBusConnection& systemBus);
    // The source in use, "" without one.
    static QString SourceName();
    // Seconds since the last input; -1 without a source.
    long long IdleSeconds();

    // One look at the idle time (every 5 seconds by the timer).
    void Poll();
    // The away question, answered: AWAY_* with the other item (AWAY_OTHER) and whether the
    // item that ran goes on at the return. Replaced in tests; the default opens a dialog.
    std::function<int(const QString& question, const CAway& away, CTaskItem*& other, bool& resume)>
        ask;
    CAwayWatch& Watch() { return m_watch; }

  public slots:
    void OnPrepareForSleep(bool sleeping);

  private:
    void Ask(const CAway& seen);
    int AskWithDialog(const QString& question, const CAway& away, CTaskItem*& other, bool& resume);

    CTrackerModel& m_model;
    CAwayWatch m_watch;
    std::unique_ptr<CIdleSource> m_source;
    QTimer* m_timer = nullptr;
    bool m_asking = false;
};
