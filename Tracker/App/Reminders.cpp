// CReminders: the reminders through the notification service.

#include "Tracker/App/Reminders.h"

#include <QDBusMessage>
#include <QTimer>
#include <QVariantMap>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"

CReminders::CReminders(CTrackerModel& model, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_model(model), m_bus(bus) {
    ReadSettings();
    m_timer = new QTimer(this);
    // Fires every 30 seconds. Each time it first rereads the settings, so rule changes take effect
    // without a restart, and then checks.
    connect(m_timer, &QTimer::timeout, this, [this]() {
        // The Preferences may have changed them since the last look.
        ReadSettings();
        Check();
    });
    m_timer->start(30000);
}

void CReminders::ReadSettings() {
    // Both settings default to 0 when they are missing.
    m_rules.noTaskMinutes = IniReadInt("KRNMgr", "RemindNoTaskMinutes", 0);
    m_rules.longTaskHours = IniReadInt("KRNMgr", "RemindLongTaskHours", 0);
}

QString CReminders::Check() {
    const long long idle = idleSeconds ? idleSeconds() : -1;
    // The rules receive a flag that is true when the idle time is unknown (no callback set, or -1)
    // or below 60 seconds.
    const std::string text = m_rules.Check(m_model, idle < 0 || idle < 60);
    if (text.empty()) return QString();
    const QString reminder = QString::fromUtf8(text.c_str());
    Notify(reminder);
    return reminder;
}

bool CReminders::Notify(const QString& text) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Notify's arguments in order: the application name, replaces-id 0 for a new notification, the
    // icon, the reminder as the summary, an empty body, no actions, no hints, and -1 so the server
    // chooses the timeout.
    call << QStringLiteral("Chronotally") << 0u << QStringLiteral("krnmgr") << text << QString()
         << QStringList() << QVariantMap() << -1;
    // Blocks for up to 5 seconds. Any answer other than a reply, such as an error or a timeout,
    // counts as not delivered and is logged that way.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
    const bool ok = reply.type() == QDBusMessage::ReplyMessage;
    LOGTRACE("KRNMgr", 1, "Reminder%s: %s", ok ? "" : " (no notification service)",
             text.toUtf8().constData());
    return ok;
}
