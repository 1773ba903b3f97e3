// CControlBus: the session-bus object of the running tracker.

#include "Tracker/App/ControlBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QTimer>

#include "Core/Runtime/Log.h"
#include "Tracker/TrackerModel.h"

// The command-line side reaches this object through these same three names, so a change here
// changes both ends.
const char kControlService[] = "org.chronotally.KRNMgr";
const char kControlPath[] = "/org/chronotally/KRNMgr";
const char kControlInterface[] = "org.chronotally.KRNMgr";

// m_control works on the same model. The 500 ms timer polls the running item, so a change made by
// any means is signalled within about half a second.
CControlBus::CControlBus(CTrackerModel& model, QObject* parent)
    : QObject(parent), m_model(model), m_control(model) {
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CControlBus::CheckRunning);
    m_timer->start(500);
}

// Only a Register that put the object on the bus is undone here.
CControlBus::~CControlBus() {
    if (!m_registered) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kControlPath));
    bus.unregisterService(QString::fromLatin1(kControlService));
}

bool CControlBus::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        LOGTRACE("KRNMgr", 1, "No session bus: the command line cannot reach this tracker");
        return false;
    }
    // Puts every slot (Start, Stop, Toggle, Status, StatusJson, ShowWindow) on the bus as a
    // method, and RunningChanged as a signal.
    if (!bus.registerObject(QString::fromLatin1(kControlPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        LOGTRACE("KRNMgr", 1, "Cannot put %s on the session bus", kControlPath);
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(QString::fromLatin1(kControlService),
                                         QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // Set whether the name was granted or only queued, since the object is on the bus either way
    // and the destructor must take it off. The reply only chooses the log line.
    m_registered = true;
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        LOGTRACE("KRNMgr", 1, "Session bus: %s", kControlService);
    else
        LOGTRACE("KRNMgr", 1, "Session bus: %s is another KRNMgr's; queued behind it",
                 kControlService);
    return true;
}

void CControlBus::CheckRunning() {
    const CTaskItem* item = m_control.RunningItem();
    CTxt path;
    if (item) item->GetItemPath(path);
    const QString now = QString::fromUtf8(static_cast<const char*>(path));
    // Compares path texts; the text is empty when nothing runs, so a stop is signalled once as "".
    if (now == m_running) return;
    m_running = now;
    emit RunningChanged(now);
}

// Checks again first, so a change made by the command is signalled at once rather than at the next
// tick. For a bus call with rc below zero, sendErrorReply makes the caller receive an error. A
// direct call just gets the message text back.
QString CControlBus::Answer(int rc, const CTxt& err) {
    CheckRunning();
    if (rc < 0) {
        const QString text = QString::fromUtf8(static_cast<const char*>(err));
        if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, text);
        return text;
    }
    return Status();
}

QString CControlBus::Start(const QString& path) {
    CTxt err;
    const int rc = m_control.Start(path.toUtf8().constData(), err);
    LOGTRACE("KRNMgr", 1, "Bus: Start %s: %d", path.toUtf8().constData(), rc);
    return Answer(rc, err);
}

QString CControlBus::Stop() {
    CTxt err;
    const int rc = m_control.Stop(err);
    LOGTRACE("KRNMgr", 1, "Bus: Stop: %d", rc);
    return Answer(rc, err);
}

QString CControlBus::Toggle() {
    CTxt err;
    const int rc = m_control.Toggle(err);
    LOGTRACE("KRNMgr", 1, "Bus: Toggle: %d", rc);
    return Answer(rc, err);
}

QString CControlBus::Status() {
    return QString::fromStdString(m_control.Status(false));
}

QString CControlBus::StatusJson() {
    return QString::fromStdString(m_control.Status(true));
}

void CControlBus::ShowWindow() {
    if (showWindow) showWindow();
}
