#pragma once
// One QApplication for a whole test program, created before the first test and deleted after
// the last one (on the main thread), plus helpers to let the event loop run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class CQtTestEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "qt-test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete m_app;
        m_app = nullptr;
    }

  private:
    QApplication* m_app = nullptr;
};

inline ::testing::Environment* const g_qtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new CQtTestEnvironment);

// Runs the event loop until done() holds or ms milliseconds passed; done() at the end.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Calls fn with the active modal widget of type W as soon as one is shown (also inside a
// nested event loop such as a dialog's exec()), once; polls for at most ms milliseconds.
template <class W>
void WhenModalShown(std::function<void(W*)> fn, int ms = 5000) {
    auto* timer = new QTimer;
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, fn, ms]() {
        W* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w && elapsed->elapsed() < ms) return;
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        if (w) fn(w);
    });
    timer->start(10);
}
