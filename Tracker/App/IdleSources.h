#pragma once
// Where the input idle time comes from on this desktop: the X screen-saver extension on X11,
// the compositor's idle monitor on the session bus on Wayland (GNOME's
// org.gnome.Mutter.IdleMonitor, else org.freedesktop.ScreenSaver).

#include <QDBusConnection>
#include <memory>

#include "Tracker/AwayWatch.h"

// The X screen-saver extension of the display in DISPLAY; null when there is none.
std::unique_ptr<CIdleSource> MakeX11IdleSource();
// GNOME's idle monitor on bus; null when it does not answer.
std::unique_ptr<CIdleSource> MakeMutterIdleSource(const QDBusConnection& bus);
// The freedesktop screen-saver interface on bus; null when it does not answer.
std::unique_ptr<CIdleSource> MakeScreenSaverIdleSource(const QDBusConnection& bus);
// The first of them that answers, the compositor's first on Wayland; null when none does.
std::unique_ptr<CIdleSource> FindIdleSource(const QDBusConnection& bus);
