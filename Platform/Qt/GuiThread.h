#pragma once
// Running a piece of work on the GUI thread: at once when the caller is that thread, else
// queued to it (RunOnGui waits for the result, PostToGui does not).

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

inline bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Blocks a worker until the GUI thread ran fn; the GUI thread must not be waiting for it.
template <class Fn>
auto RunOnGui(Fn fn) -> decltype(fn()) {
    using Result = decltype(fn());
    if (OnGuiThread()) return fn();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn),
                                  Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn),
                                  Qt::BlockingQueuedConnection, &result);
        return result;
    }
}

template <class Fn>
void PostToGui(Fn fn) {
    if (OnGuiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}
