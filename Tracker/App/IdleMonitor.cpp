// CIdleMonitor: the idle and sleep watch and the away question.

#include "Tracker/App/IdleMonitor.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Tracker/App/IdleSources.h"
#include "Tracker/App/QuickSwitch.h"
#include "Tracker/TrackerControl.h"
#include "Tracker/TrackerModel.h"

namespace {

// A single name shared by all monitors, so the static SourceName can report it. SetSource keeps it
// in step with m_source.
QString g_sourceName;

}  // namespace

CIdleMonitor::CIdleMonitor(CTrackerModel& model, QObject* parent)
    : QObject(parent), m_model(model) {
    // A negative setting reads as 0. Poll reads the setting again at every look.
    m_watch.idleMinutes = std::max(0, IniReadInt("KRNMgr", "IdleMinutes", 10));
    // By default the question opens the dialog. Tests replace ask so the question is answered
    // without a window.
    ask = [this](const QString& q, const CAway& a, CTaskItem*& other, bool& resume) {
        return AskWithDialog(q, a, other, resume);
    };
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CIdleMonitor::Poll);
    // Polls every 5000 ms, but Poll does nothing until a source is set.
    m_timer->start(5000);
}

CIdleMonitor::~CIdleMonitor() = default;

QString CIdleMonitor::SourceName() {
    return g_sourceName;
}

long long CIdleMonitor::IdleSeconds() {
    // Gives -1 when no source is set, the same value the sources give when a query fails.
    return m_source ? m_source->IdleSeconds() : -1;
}

bool CIdleMonitor::FindSource(const QDBusConnection& sessionBus) {
    SetSource(FindIdleSource(sessionBus));
    return m_source != nullptr;
}

void CIdleMonitor::SetSource(std::unique_ptr<CIdleSource> source) {
    m_source = std::move(source);
    // A null source clears the name, so SourceName returns an empty string.
    g_sourceName = m_source ? QString::fromUtf8(m_source->Name()) : QString();
    if (m_source)
        LOGTRACE("KRNMgr", 1, "Idle detection: %s", m_source->Name());
    else
        LOGTRACE("KRNMgr", 1, "Idle detection is unavailable: no idle source answers");
}

bool CIdleMonitor::WatchSleep(const QDBusConnection& systemBus) {
    QDBusConnection bus(systemBus);
    if (!bus.isConnected()) {
        LOGTRACE("KRNMgr", 1, "No system bus: sleep and wake are not seen");
        return false;
    }
    // logind's PrepareForSleep arrives with true before sleep and false after wake, and drives
    // OnPrepareForSleep.
    const bool ok = bus.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(OnPrepareForSleep(bool)));
    LOGTRACE("KRNMgr", 1, ok ? "Sleep and wake: logind" : "Sleep and wake are not seen");
    return ok;
}

void CIdleMonitor::Poll() {
    // The dialog's event loop keeps the timer firing, so m_asking stops a second look while the
    // question is open.
    if (!m_source || m_asking) return;
    // The Preferences may have changed it since the last look.
    m_watch.idleMinutes = std::max(0, IniReadInt("KRNMgr", "IdleMinutes", 10));
    // Away time only matters while a task runs: the Stop task is away time already.
    if (!CTrackerControl(m_model).RunningItem()) {
        m_watch.Reset();
        return;
    }
    CAway away;
    // Ask runs only when Tick returns true and has filled away.
    if (m_watch.Tick(m_source->IdleSeconds(), away)) Ask(away);
}

void CIdleMonitor::OnPrepareForSleep(bool sleeping) {
    LOGTRACE("KRNMgr", 1, sleeping ? "The machine goes to sleep" : "The machine woke up");
    if (sleeping) {
        // On the wake signal, Woke later reports the span spent asleep.
        m_watch.Sleeping();
        return;
    }
    CAway away;
    // On wake, a question needs three things: Woke reports a span, no question is open already,
    // and a task is running.
    if (m_watch.Woke(away) && !m_asking && CTrackerControl(m_model).RunningItem()) Ask(away);
}

void CIdleMonitor::Ask(const CAway& seen) {
    CTaskItem* running = CTrackerControl(m_model).RunningItem();
    if (!running) return;
    // An item started while nobody was at the machine (by a script) owns only the time since.
    CAway away = seen;
    // For example, away from 9:00 to 10:30 with the item started at 9:40 becomes 9:40 to 10:30.
    if (away.from.Compare(&running->start) < 0) away.from = running->start;
    // A span under one minute is dropped without a question.
    if (away.Minutes() < 1) return;
    CTxt path;
    running->GetItemPath(path);
    const QString question = QString::fromStdString(AwayQuestion(away, path));
    LOGTRACE("KRNMgr", 1, "%s", question.toUtf8().constData());
    // m_asking is set around the call because ask may run a nested event loop, during which Poll
    // and the wake handler must skip.
    m_asking = true;
    CTaskItem* other = nullptr;
    bool resume = true;
    // resume starts true and other starts null, so a hook that sets neither keeps the item running
    // with no other item.
    const int answer = ask(question, away, other, resume);
    m_asking = false;
    // ApplyAwayAnswer changes the model according to the answer; its result is only logged.
    const int rc = ApplyAwayAnswer(m_model, away, answer, other, resume);
    LOGTRACE("KRNMgr", 1, "Away answer %d (go on: %d): %d", answer, resume ? 1 : 0, rc);
}

int CIdleMonitor::AskWithDialog(const QString& question, const CAway& away, CTaskItem*& other,
                                bool& resume) {
    // The item named in the buttons is the model's activeItem, read again here.
    CTaskItem* running = m_model.activeItem;
    CTxt path;
    if (running) running->GetItemPath(path);
    QString item = QString::fromUtf8(static_cast<const char*>(path));
    // The item path is shown without its trailing '/'.
    if (item.endsWith(QLatin1Char('/'))) item.chop(1);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Chronotally (KRNMgr)"), question,
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("AwayQuestion"));
    QPushButton* keep =
        box.addButton(QStringLiteral("&Keep it on ") + item, QMessageBox::RejectRole);
    QPushButton* stop = box.addButton(QStringLiteral("Count it as &Stop"), QMessageBox::AcceptRole);
    QPushButton* give =
        box.addButton(QStringLiteral("&Give it to another item..."), QMessageBox::ActionRole);
    // The text names the end of the away span in zero-padded hours and minutes, for example 09:05
    // for an end at 9:05. The box takes ownership of the check box.
    auto* goOn = new QCheckBox(QStringLiteral("Go &on with %1 from %2:%3")
                                   .arg(item)
                                   .arg(away.to.Hour, 2, 10, QLatin1Char('0'))
                                   .arg(away.to.Minute, 2, 10, QLatin1Char('0')));
    goOn->setChecked(true);
    box.setCheckBox(goOn);
    box.setDefaultButton(keep);
    box.exec();
    resume = goOn->isChecked();
    if (box.clickedButton() == stop) return AWAY_STOP;
    // Any answer other than Stop or Give, including closing the box, keeps the time on the running
    // item.
    if (box.clickedButton() != give) return AWAY_KEEP;
    CQuickSwitchDlg choose(m_model, QApplication::activeWindow());
    choose.setWindowTitle(QStringLiteral("Give the time away to"));
    if (choose.exec() != QDialog::Accepted) return AWAY_KEEP;
    CTxt err;
    // The chosen path is looked up with FindItem. If it is not found, or the chooser was
    // cancelled, the time stays with the running item.
    other = CTrackerControl(m_model).FindItem(choose.Chosen().toUtf8().constData(), err);
    return other ? AWAY_OTHER : AWAY_KEEP;
}
