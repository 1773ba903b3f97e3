// Where the idle time comes from: the X screen-saver extension of a real X server (Xvfb) with
// synthetic input from xdotool, and the compositor's interfaces answered on a private bus.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Tracker/App/IdleSources.h"
#include "tests/KRNMgrApp/FakeBusService.h"
#include "tests/PlatformQt/QtTestApp.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"

namespace {

// An X server of the test's own on a free display number.
class CXvfb {
  public:
    CXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = 0, got;
        while (n < 31 && (got = read(fds[0], buf + n, 1)) == 1 && buf[n] != '\n') ++n;
        close(fds[0]);
        if (n > 0) m_display = ":" + std::string(buf, static_cast<size_t>(n));
    }
    ~CXvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            WaitExit(m_pid, 30);
        }
    }
    const std::string& Display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST(IdleSources, X11ScreenSaverCountsUntilInput) {
    CXvfb x;
    ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
    CScopedEnv display("DISPLAY", x.Display().c_str());
    std::unique_ptr<CIdleSource> source = MakeX11IdleSource();
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->Name(), "X11 screen saver");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_GE(source->IdleSeconds(), 2);
    const std::string move = "xdotool mousemove 20 30 && xdotool mousemove 40 50";
    ASSERT_EQ(std::system(move.c_str()), 0);
    EXPECT_LE(source->IdleSeconds(), 1);

    // Without a display there is no such source; on X11 it is the one chosen.
    EXPECT_EQ(FindIdleSource(QDBusConnection(QStringLiteral("none")))->Name(),
              std::string("X11 screen saver"));
    CScopedEnv none("DISPLAY", nullptr);
    EXPECT_EQ(MakeX11IdleSource(), nullptr);
}

TEST(IdleSources, TheCompositorAnswersOnTheSessionBus) {
    CPrivateBus bus;
    ASSERT_FALSE(bus.Address().empty());
    const QString address = QString::fromStdString(bus.Address());
    QDBusConnection tracker = QDBusConnection::connectToBus(address, QStringLiteral("tracker"));
    CScopedEnv noX("DISPLAY", nullptr);
    EXPECT_EQ(FindIdleSource(tracker), nullptr) << "nobody answers yet";

    // The freedesktop interface counts seconds, GNOME's milliseconds.
    CFakeBusService saver(address, QStringLiteral("org.freedesktop.ScreenSaver"),
                          QStringLiteral("/org/freedesktop/ScreenSaver"), QVariant::fromValue(42u));
    ASSERT_TRUE(saver.Serve());
    std::unique_ptr<CIdleSource> found = FindIdleSource(tracker);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Name(), "freedesktop screen saver");
    EXPECT_EQ(found->IdleSeconds(), 42);

    CFakeBusService mutter(address, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                           QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                           QVariant::fromValue(Q_UINT64_C(125500)));
    ASSERT_TRUE(mutter.Serve());
    CScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    found = FindIdleSource(tracker);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Name(), "GNOME idle monitor");
    EXPECT_EQ(found->IdleSeconds(), 125);
}

}  // namespace
