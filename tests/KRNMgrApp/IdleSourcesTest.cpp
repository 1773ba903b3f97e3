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
#include "tests/support/XServer.h"

namespace {

TEST(IdleSources, X11ScreenSaverCountsUntilInput) {
    CXServer x;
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
