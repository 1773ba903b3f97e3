// CTrayIcon: the tray icon, its tooltip and its menu.

#include "Tracker/App/TrayIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "Tracker/App/AppIcon.h"
#include "Tracker/App/MainFrame.h"
#include "Tracker/CommandIds.h"
#include "Tracker/TrackerControl.h"
#include "Tracker/TrackerModel.h"

namespace {

// Number of recently used items listed at the top of the tray menu.
constexpr int kRecentCount = 10;

QString PathOf(const CTaskItem* item) {
    CTxt path;
    item->GetItemPath(path);
    return QString::fromUtf8(static_cast<const char*>(path));
}

// Hours do not wrap at 24: 3725 seconds gives "1:02:05" and 90000 seconds gives "25:00:00".
QString Elapsed(long long s) {
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

CTrayIcon::CTrayIcon(CMainFrame& frame, CTrackerModel& model, QObject* parent)
    : QObject(parent), m_frame(frame), m_model(model) {
    // The menu has no parent, so the destructor deletes it.
    m_menu = new QMenu();
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    // Refilling on aboutToShow keeps the checked item and the Show/Hide label current each time
    // the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &CTrayIcon::FillMenu);
    m_icon = new QSystemTrayIcon(KRNMgrIcon(), this);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // Only a plain activation toggles the window; a context click opens the menu
                // instead.
                if (why == QSystemTrayIcon::Trigger) ToggleWindow();
            });
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CTrayIcon::Update);
    // Update runs every 500 ms, so the tooltip's seconds and the window's running text keep up
    // with the clock.
    m_timer->start(500);
    FillMenu();
    Update();
}

CTrayIcon::~CTrayIcon() {
    delete m_icon;  // before the menu it shows
    delete m_menu;
}

bool CTrayIcon::IsAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CTrayIcon::Show() {
    if (!IsAvailable()) return false;
    m_icon->show();
    return true;
}

bool CTrayIcon::IsShown() const {
    return m_icon->isVisible();
}

QMenu* CTrayIcon::Menu() {
    FillMenu();
    return m_menu;
}

void CTrayIcon::FillMenu() {
    // clear removes the previous actions, and their connections with them, before the list is
    // built again.
    m_menu->clear();
    for (CTaskItem* item : RecentItems(m_model, kRecentCount)) {
        const QString path = PathOf(item);
        QAction* a = m_menu->addAction(path);
        a->setCheckable(true);
        a->setChecked(item == m_model.activeItem);
        // The path is captured by value, and a click passes only that text to startItem.
        connect(a, &QAction::triggered, this, [this, path]() {
            if (startItem) startItem(path);
        });
    }
    // A separator is added only when at least one recent item was listed.
    if (!m_menu->isEmpty()) m_menu->addSeparator();
    QAction* stopAction = m_menu->addAction(QStringLiteral("&Stop"));
    stopAction->setObjectName(QStringLiteral("TrayStop"));
    connect(stopAction, &QAction::triggered, this, [this]() {
        if (stop) stop();
    });
    QAction* history = m_menu->addAction(QStringLiteral("&Edit History..."));
    history->setObjectName(QStringLiteral("TrayEditHistory"));
    connect(history, &QAction::triggered, this, [this]() {
        m_frame.show();
        m_frame.OnCommand(ID_EDIT_HISTORY);
    });
    m_menu->addSeparator();
    // The label reflects the window's visibility at the moment the menu was filled.
    QAction* show = m_menu->addAction(m_frame.isVisible() ? QStringLiteral("&Hide Window")
                                                          : QStringLiteral("Show &Window"));
    connect(show, &QAction::triggered, this, &CTrayIcon::ToggleWindow);
    QAction* quitAction = m_menu->addAction(QStringLiteral("&Quit"));
    quitAction->setObjectName(QStringLiteral("TrayQuit"));
    connect(quitAction, &QAction::triggered, this, [this]() {
        if (quit) quit();
    });
}

void CTrayIcon::Update() {
    const CTaskItem* running = CTrackerControl(m_model).RunningItem();
    // With nothing running, the tooltip says "Stopped" and the window's running text is empty.
    QString tip = QStringLiteral("Stopped");
    QString title;
    if (running) {
        CHLXDateTime now;
        now.SetNow();
        title = PathOf(running);
        // The elapsed time is the whole seconds from the running item's start until now.
        tip = title + QStringLiteral(" ") + Elapsed(running->start.GetDiffSec(&now));
    }
    // The tooltip is set only when its text has changed, while the window's running text is set on
    // every tick.
    if (tip != m_tip) {
        m_tip = tip;
        m_icon->setToolTip(QStringLiteral("Chronotally: ") + tip);
    }
    m_frame.SetRunningText(title);
}

void CTrayIcon::ToggleWindow() {
    // A window that is visible but minimised counts as hidden, so a click restores it rather than
    // hiding it.
    if (m_frame.isVisible() && !m_frame.isMinimized()) {
        m_frame.hide();
        return;
    }
    // Only the minimised flag is cleared, so a maximised state is kept.
    m_frame.setWindowState(m_frame.windowState() & ~Qt::WindowMinimized);
    m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
}
