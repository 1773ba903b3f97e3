// KRNMgr on the desktop, in process: the quick switch from Ctrl+K, the tray's menu and tooltip
// and the title, "Close to tray", a logind-style sleep signal on a private bus and the
// reminders through a notification service on that bus.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "Tracker/App/ControlBus.h"
#include "Tracker/App/DesktopSession.h"
#include "Tracker/App/IdleMonitor.h"
#include "Tracker/App/QuickSwitch.h"
#include "Tracker/App/Reminders.h"
#include "Tracker/App/TrayIcon.h"
#include "Tracker/CommandIds.h"
#include "tests/KRNMgrApp/AppFixture.h"
#include "tests/KRNMgrApp/FakeBusService.h"
#include "tests/support/PrivateBus.h"

namespace {

class KRNMgrDesktop : public KRNMgrTest {
  protected:
    void SetUp() override {
        // A failed start ends the test here, so the bodies below can assume the app and its model
        // exist.
        ASSERT_EQ(Start(), 1);
        // Work/Project2 from 09:00, Admin/Meetings from 09:10: the recent items.
        Model().Select(Item("Work/Project2/"), 1);
        // The 600 seconds make Work/Project2 a ten-minute interval and leave Admin/Meetings as the
        // most recent selection, which is why it heads the quick switch list and the tray menu.
        clock.Advance(600);
        Model().Select(Item("Admin/Meetings/"), 1);
    }
    // A null item gives an empty string, so a missing active item fails the comparison instead of
    // crashing.
    std::string PathOf(const CTaskItem* item) {
        CTxt path;
        if (item) item->GetItemPath(path);
        return std::string(path);
    }
    // Rows are taken in display order, so the checks cover the order as well as the contents.
    QStringList Rows(CQuickSwitchDlg* dlg) {
        QStringList rows;
        for (int i = 0; i < dlg->list->count(); ++i) rows << dlg->list->item(i)->text();
        return rows;
    }
};

TEST_F(KRNMgrDesktop, CtrlKFiltersTheItemsAndEnterStartsOne) {
    Frame().activateWindow();
    QStringList all, filtered;
    // The handler is installed before the key press because the press opens the modal dialog, and
    // the handler runs while it is shown.
    WhenModalShown<CQuickSwitchDlg>([&](CQuickSwitchDlg* dlg) {
        all = Rows(dlg);
        // Traced: "ad" is in Admin only, and "em" is in "admin/email" but not in "admin/meetings"
        // or either Work path, so one row is left.
        QTest::keyClicks(dlg->filter, "ad EM");  // every word, anywhere, any case
        filtered = Rows(dlg);
        QTest::keyClick(dlg->filter, Qt::Key_Return);
    });
    QTest::keyClick(Frame().View(), Qt::Key_K, Qt::ControlModifier);
    // The recently selected items come first (Meetings, then Project2), then the rest, with Stop/
    // last.
    EXPECT_EQ(all, (QStringList{"Admin/Meetings/", "Work/Project2/", "Work/Project1/",
                                "Admin/Email/", "Stop/"}));
    EXPECT_EQ(filtered, QStringList{"Admin/Email/"});
    EXPECT_EQ(PathOf(Model().activeItem), "Admin/Email/");

    // Down moves in the list while the typing stays in the filter; Escape changes nothing.
    WhenModalShown<CQuickSwitchDlg>([&](CQuickSwitchDlg* dlg) {
        QTest::keyClicks(dlg->filter, "work");
        // "work" keeps Work/Project2/ above Work/Project1/ as in the full list, so one Down
        // selects Project1.
        QTest::keyClick(dlg->filter, Qt::Key_Down);
        QTest::keyClick(dlg->filter, Qt::Key_Return);
    });
    // The menu command opens the same dialog as Ctrl+K.
    Frame().Action(ID_QUICK_SWITCH)->trigger();
    EXPECT_EQ(PathOf(Model().activeItem), "Work/Project1/");
    WhenModalShown<CQuickSwitchDlg>(
        [](CQuickSwitchDlg* dlg) { QTest::keyClick(dlg->filter, Qt::Key_Escape); });
    Frame().Action(ID_QUICK_SWITCH)->trigger();
    EXPECT_EQ(PathOf(Model().activeItem), "Work/Project1/");
}

TEST_F(KRNMgrDesktop, TheTrayNamesTheRunningItemAndItsMenuStartsAndStops) {
    CTrayIcon* tray = app->Desktop()->Tray();
    // The tooltip only reads the faked clock when Update is called, and 95 s since Meetings began
    // is shown as 0:01:35.
    clock.Advance(95);
    tray->Update();
    EXPECT_EQ(tray->ToolTip(), "Admin/Meetings/ 0:01:35");
    // A position of 0 means the title starts with the running item's path followed by " - ".
    EXPECT_EQ(Frame().windowTitle().toStdString().find("Admin/Meetings/ - "), 0u)
        << Frame().windowTitle().toStdString();

    // Separators are recorded as "-" so the whole menu layout is compared, including the indexes
    // used below (4 is Edit History).
    QStringList texts;
    for (QAction* a : tray->Menu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Admin/Meetings/", "Work/Project2/", "-", "&Stop",
                                  "&Edit History...", "-", "&Hide Window", "&Quit"}));
    // Edit History opens the window of the day's intervals.
    tray->Menu()->actions()[4]->trigger();
    bool historyShown = false;
    // The window is found by its title among the visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        historyShown |= w->windowTitle() == QStringLiteral("Edit History") && w->isVisible();
    EXPECT_TRUE(historyShown);
    // The running item's entry is the checked one.
    EXPECT_TRUE(tray->Menu()->actions()[0]->isChecked());

    tray->Menu()->actions()[1]->trigger();  // Work/Project2/
    EXPECT_EQ(PathOf(Model().activeItem), "Work/Project2/");
    // The stop entry is found by object name, so this does not depend on its position in the menu.
    tray->Menu()->findChild<QAction*>("TrayStop")->trigger();
    EXPECT_EQ(PathOf(Model().activeItem), "Stop/");
    tray->Update();
    // Once stopped, the tooltip no longer shows a path or a time.
    EXPECT_EQ(tray->ToolTip(), "Stopped");
    EXPECT_FALSE(Frame().windowTitle().contains(QStringLiteral("Project2")))
        << Frame().windowTitle().toStdString();

    // The left click hides and shows the window.
    tray->ToggleWindow();
    EXPECT_FALSE(Frame().isVisible());
    tray->ToggleWindow();
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(KRNMgrDesktop, CloseToTrayHidesTheWindowAndQuitEndsIt) {
    // Offscreen there is no tray to come back from: the window closes as before.
    EXPECT_FALSE(CTrayIcon::IsAvailable());
    EXPECT_FALSE(CDesktopSession::CloseToTraySetting());
    EXPECT_FALSE(Frame().closeToTray());
    // Writing the ini key is enough to flip the static setting.
    IniWriteYesNo("KRNMgr", "CloseToTray", 1);
    EXPECT_TRUE(CDesktopSession::CloseToTraySetting());

    bool ended = false;
    // The hook is replaced to act as if a tray were present, since offscreen IsAvailable stays
    // false.
    Frame().closeToTray = []() { return true; };
    Frame().onClosed = [&ended]() { ended = true; };
    // close() returns false because the window only hides: onClosed is not called.
    EXPECT_FALSE(Frame().close());
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_FALSE(ended);
    Frame().show();
    // The exit command does not consult closeToTray, so the window ends and onClosed runs.
    Frame().OnCommand(ID_APP_EXIT);  // File > Exit ends it even so
    EXPECT_FALSE(Frame().isVisible());
    EXPECT_TRUE(ended);
}

TEST_F(KRNMgrDesktop, ASleepSignalOnTheBusAsksAboutTheTimeAway) {
    // Each connection needs its own name, because connectToBus with an already used name returns
    // the existing connection.
    CPrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    QDBusConnection system = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()),
                                                           QStringLiteral("krn-system"));
    QDBusConnection logind = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()),
                                                           QStringLiteral("krn-logind"));
    // The second connection owns the logind name, so the signal seems to come from it.
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    CIdleMonitor monitor(Model());
    ASSERT_TRUE(monitor.WatchSleep(system));
    QString asked;
    // The answer books the away time as Stop and sets resume, so Meetings runs again at 10:00 (the
    // third expected CSV line).
    monitor.ask = [&asked](const QString& q, const CAway&, CTaskItem*&, bool& resume) {
        asked = q;
        resume = true;
        return int(AWAY_STOP);
    };
    auto sleep = [&logind](bool going) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        // PrepareForSleep carries true when going to sleep and false on waking.
        signal << going;
        logind.send(signal);
    };
    // SetUp ended at 09:10, so 300 s later is 09:15.
    clock.Advance(300);  // 09:15
    sleep(true);
    // A predicate that never holds makes this pump events for the whole wait, so the sleep signal
    // is handled before the clock moves on.
    ProcessEventsUntil([]() { return false; }, 300);
    // 2700 s is the 45 minutes the question reports.
    clock.Advance(2700);  // 10:00
    sleep(false);
    ASSERT_TRUE(ProcessEventsUntil([&asked]() { return !asked.isEmpty(); }));
    EXPECT_EQ(asked,
              "You were away from 09:15 to 10:00 (45 min): keep it on Admin/Meetings / "
              "count it as Stop / give it to another item");
    clock.Advance(60);
    // Selecting another item at 10:01 closes the resumed Meetings interval, so its 60 s line is
    // written.
    Model().Select(Item("Work/Project1/"), 1);
    const std::string csv = ReadFileText(home.File("Sample.csv"));
    for (const char* line : {",Meetings,3/3/2008 09:10:00,3/3/2008 09:15:00,5:00,300,",
                             ",Stop,3/3/2008 09:15:00,3/3/2008 10:00:00,45:00,2700,",
                             ",Meetings,3/3/2008 10:00:00,3/3/2008 10:01:00,60,60,"})
        EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
}

TEST_F(KRNMgrDesktop, TheBusObjectSignalsEachChangeOfTheRunningItem) {
    CControlBus* bus = app->Desktop()->Bus();
    QStringList changes;
    QObject::connect(bus, &CControlBus::RunningChanged,
                     [&changes](const QString& path) { changes << path; });
    // Polling once first records whatever already runs, and the clear drops any signal from that.
    bus->CheckRunning();  // whatever ran before the connection counts as known
    changes.clear();
    // The path is matched regardless of case: "work/project1" starts Work/Project1/.
    EXPECT_TRUE(bus->Start(QStringLiteral("work/project1")).startsWith("Work/Project1/ since "));
    // Stopping signals an empty path.
    EXPECT_EQ(bus->Stop(), "Stopped");
    Model().Select(Item("Admin/Email/"), 1);  // a click in the window
    // A change made outside the bus object is only signalled when CheckRunning polls.
    bus->CheckRunning();
    // A failed start changes nothing, so no fourth signal appears.
    EXPECT_EQ(bus->Start(QStringLiteral("nothing")), "no item matches 'nothing'");
    EXPECT_EQ(changes, (QStringList{"Work/Project1/", "", "Admin/Email/"}));
}

// An idle source as the X screen saver reports it.
class CSetIdle : public CIdleSource {
  public:
    // The count is held by reference, so the test can change the idle time between polls.
    explicit CSetIdle(long long& seconds) : m_seconds(seconds) {}
    const char* Name() const override { return "test"; }
    long long IdleSeconds() override { return m_seconds; }

  private:
    long long& m_seconds;
};

TEST_F(KRNMgrDesktop, TheIdleWatchAsksOnceAndOnlyForTheRunningItemsTime) {
    // 1200 s before 09:10 is 08:50, earlier than the running item's start.
    long long idle = 1200;  // no input since 08:50, before Admin/Meetings began at 09:10
    CIdleMonitor monitor(Model());
    monitor.SetSource(std::make_unique<CSetIdle>(idle));
    EXPECT_EQ(CIdleMonitor::SourceName(), "test");
    QStringList asked;
    monitor.ask = [&asked](const QString& q, const CAway&, CTaskItem*&, bool&) {
        asked << q;
        return int(AWAY_KEEP);
    };
    monitor.Poll();
    clock.Advance(1800);
    idle = 3000;
    monitor.Poll();
    // While the idle time keeps growing (3000 s at 09:40) no question is asked.
    EXPECT_TRUE(asked.isEmpty());
    // The return is traced back to 09:39:58; the away span is cut at 09:10 where Meetings began
    // and shows as 09:39 and 29 min.
    idle = 2;  // input at 09:39:58
    monitor.Poll();
    // The second poll checks that the same absence is not asked about twice.
    monitor.Poll();
    EXPECT_EQ(asked, QStringList{"You were away from 09:10 to 09:39 (29 min): keep it on "
                                 "Admin/Meetings / count it as Stop / give it to another item"});
    // Removing the source also clears the reported source name.
    monitor.SetSource(nullptr);
    EXPECT_EQ(CIdleMonitor::SourceName(), "");
}

TEST_F(KRNMgrDesktop, RemindersGoToTheNotificationService) {
    CPrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    QDBusConnection session = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()),
                                                            QStringLiteral("krn-session"));
    // Every call to the fake service is answered with the uint 7 and recorded for the checks at
    // the end.
    CFakeBusService notifications(
        QString::fromStdString(bus.Address()), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QVariant::fromValue(7u));
    ASSERT_TRUE(notifications.Serve());

    CReminders reminders(Model(), session);
    reminders.Rules().noTaskMinutes = 30;
    reminders.Rules().longTaskHours = 3;
    long long idle = 5;
    reminders.idleSeconds = [&idle]() { return idle; };

    // Selecting Stop at 09:10 starts the stretch with no task.
    Model().Select(Item("Stop/"), 1);  // 09:10
    EXPECT_EQ(reminders.Check(), "");
    clock.Advance(29 * 60);
    EXPECT_EQ(reminders.Check(), "");
    clock.Advance(60);
    idle = 600;  // away from the machine: no reminder
    // At exactly 30 minutes the reminder is held back while the user has been idle for 600 s.
    EXPECT_EQ(reminders.Check(), "");
    idle = 5;
    EXPECT_EQ(reminders.Check(), "No task running for 30 minutes");
    // The stretch's reminder fires only once.
    EXPECT_EQ(reminders.Check(), "") << "once per stretch";

    Model().Select(Item("Work/Project1/"), 1);
    // 3 h minus one second is not yet enough; the next second reaches the threshold.
    clock.Advance(3 * 3600 - 1);
    EXPECT_EQ(reminders.Check(), "");
    clock.Advance(1);
    EXPECT_EQ(reminders.Check(), "Still on Work/Project1 after 3 hours");
    clock.Advance(3600);
    EXPECT_EQ(reminders.Check(), "") << "once per interval";

    const QList<QDBusMessage> calls = notifications.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].member(), "Notify");
    // In the freedesktop Notify call, argument 3 is the summary and argument 0 is the application
    // name.
    EXPECT_EQ(calls[0].arguments().value(3).toString(), "No task running for 30 minutes");
    EXPECT_EQ(calls[1].arguments().value(3).toString(), "Still on Work/Project1 after 3 hours");
    EXPECT_EQ(calls[1].arguments().value(0).toString(), "Chronotally");
    EXPECT_TRUE(reminders.Notify("answered"));
}

}  // namespace
