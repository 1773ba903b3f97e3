// Input idle time from the X screen-saver extension. The X headers stay in this file: their
// macros (None, Bool, Status) clash with the toolkit's names.

// The toolkit's headers first: they refuse to come after the X macros.
#include "Tracker/App/IdleSources.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
// clang-format on

#include <cstdlib>
#include <memory>

namespace {

class CX11IdleSource : public CIdleSource {
  public:
    explicit CX11IdleSource(Display* display) : m_display(display) {
        m_info = XScreenSaverAllocInfo();
    }
    ~CX11IdleSource() override {
        if (m_info) XFree(m_info);
        XCloseDisplay(m_display);
    }
    const char* Name() const override { return "X11 screen saver"; }
    long long IdleSeconds() override {
        if (!m_info || !XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), m_info))
            return -1;
        return static_cast<long long>(m_info->idle / 1000);
    }

  private:
    Display* m_display;
    XScreenSaverInfo* m_info = nullptr;
};

}  // namespace

std::unique_ptr<CIdleSource> MakeX11IdleSource() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    Display* display = XOpenDisplay(name);
    if (!display) return nullptr;
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto source = std::make_unique<CX11IdleSource>(display);
    if (source->IdleSeconds() < 0) return nullptr;
    return source;
}
