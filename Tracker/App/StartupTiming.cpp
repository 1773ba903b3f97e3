/*
 * Measures start-up time. An event filter on the item view waits for the view's first paint and
 * then logs the process age, which MillisecondsSinceProcessStart reads from /proc/self/stat and
 * the boot clock.
 */
#include "Tracker/App/StartupTiming.h"

#include <time.h>
#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "Core/Runtime/Log.h"

namespace {

// Logs once, just after the view's first paint is done.
class CFirstPaintWatch : public QObject {
  public:
    // The watcher is parented to the view, so it is deleted with the view if the view never
    // paints.
    CFirstPaintWatch(QWidget* view, int events) : QObject(view), m_events(events) {
        view->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            // The paint runs after the filter: the line is written once it is over.
            QTimer::singleShot(0, this, [this]() {
                LOGTRACE("Init", 1, "Start-up: %lld ms from start to painted totals of %d events",
                         MillisecondsSinceProcessStart(), m_events);
                deleteLater();
            });
        }
        // Returning false lets the view handle its paint event as usual.
        return false;
    }

  private:
    int m_events;
    bool m_seen = false;
};

}  // namespace

long long MillisecondsSinceProcessStart() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Field 22, counted after the command name's closing parenthesis (field 2).
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long long start = 0;
    int field = 2;
    for (++p; *p && field < 22; ++p)
        if (*p == ' ') ++field;
    if (field != 22 || std::sscanf(p, "%llu", &start) != 1) return -1;
    const long ticks = sysconf(_SC_CLK_TCK);
    timespec now;
    if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const long long nowMs = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    // Field 22 is the start time in clock ticks since boot. With 100 ticks a second, 12345 ticks
    // become 123450 ms, which is taken from the boot clock's current time.
    return nowMs - static_cast<long long>(start) * 1000 / ticks;
}

void LogStartupWhenPainted(QWidget* view, int events) {
    if (view) new CFirstPaintWatch(view, events);
}
