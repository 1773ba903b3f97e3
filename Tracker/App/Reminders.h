#pragma once
// CReminders: the reminders of ReminderRules.h, shown through the desktop's notification
// service (org.freedesktop.Notifications on the session bus). Settings RemindNoTaskMinutes
// and RemindLongTaskHours, 0 (off) by default.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

#include "Tracker/ReminderRules.h"

class CTrackerModel;
class QTimer;

class CReminders : public QObject {
    Q_OBJECT
  public:
    CReminders(CTrackerModel& model, const QDBusConnection& bus, QObject* parent = nullptr);

    // Seconds since the user's last input, -1 when unknown (set by the program).
    std::function<long long()> idleSeconds;
    // One look (every 30 seconds by the timer, which reads the settings first); the reminder
    // sent, or empty.
    QString Check();
    CReminderRules& Rules() { return m_rules; }
    // Sends one notification. False when the service did not take it.
    bool Notify(const QString& text);

  private:
    void ReadSettings();

    CTrackerModel& m_model;
    QDBusConnection m_bus;
    CReminderRules m_rules;
    QTimer* m_timer = nullptr;
};
