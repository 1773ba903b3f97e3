// Input idle time from the compositor on the session bus, and the choice of a source.

#include "Tracker/App/IdleSources.h"

#include <QDBusMessage>
#include <QVariant>
#include <cstdlib>

namespace {

// One method of the compositor, asked without introspection and with a short timeout: a
// missing service answers at once, a hanging one must not stall the tracker.
class CBusIdleSource : public CIdleSource {
  public:
    CBusIdleSource(const QDBusConnection& bus, const char* name, const char* service,
                   const char* path, const char* method, int msPerUnit)
        : m_bus(bus),
          m_name(name),
          m_call(QDBusMessage::createMethodCall(
              QString::fromLatin1(service), QString::fromLatin1(path), QString::fromLatin1(service),
              QString::fromLatin1(method))),
          m_msPerUnit(msPerUnit) {}
    const char* Name() const override { return m_name; }
    long long IdleSeconds() override {
        const QDBusMessage reply = m_bus.call(m_call, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
        bool ok = false;
        const qulonglong value = reply.arguments().first().toULongLong(&ok);
        return ok ? static_cast<long long>(value) * m_msPerUnit / 1000 : -1;
    }

  private:
    QDBusConnection m_bus;
    const char* m_name;
    QDBusMessage m_call;
    int m_msPerUnit;
};

std::unique_ptr<CIdleSource> IfAnswering(std::unique_ptr<CIdleSource> source) {
    if (!source || source->IdleSeconds() < 0) return nullptr;
    return source;
}

}  // namespace

std::unique_ptr<CIdleSource> MakeMutterIdleSource(const QDBusConnection& bus) {
    if (!bus.isConnected()) return nullptr;
    // GetIdletime gives milliseconds.
    return IfAnswering(
        std::make_unique<CBusIdleSource>(bus, "GNOME idle monitor", "org.gnome.Mutter.IdleMonitor",
                                         "/org/gnome/Mutter/IdleMonitor/Core", "GetIdletime", 1));
}

std::unique_ptr<CIdleSource> MakeScreenSaverIdleSource(const QDBusConnection& bus) {
    if (!bus.isConnected()) return nullptr;
    // GetSessionIdleTime gives seconds.
    return IfAnswering(std::make_unique<CBusIdleSource>(
        bus, "freedesktop screen saver", "org.freedesktop.ScreenSaver",
        "/org/freedesktop/ScreenSaver", "GetSessionIdleTime", 1000));
}

std::unique_ptr<CIdleSource> FindIdleSource(const QDBusConnection& bus) {
    // Under Wayland an X server (if any) sees no input of native windows.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onWayland = wayland && *wayland;
    std::unique_ptr<CIdleSource> source;
    if (!onWayland) source = MakeX11IdleSource();
    if (!source) source = MakeMutterIdleSource(bus);
    if (!source) source = MakeScreenSaverIdleSource(bus);
    return source;
}
