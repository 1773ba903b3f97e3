/*
 * Runs one job at a time on a std::thread and posts its result back to the runner's own thread
 * through a queued call. m_running guards Start and tells Wait when the job is over.
 */
#include "Tracker/App/ReportRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

CReportRunner::~CReportRunner() {
    Wait();
}

bool CReportRunner::Start(std::function<int()> work, std::function<void(int)> done) {
    if (m_running) return false;
    // A finished thread that was never joined is joined here before the member is reassigned.
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    m_thread = std::thread([this, work = std::move(work), done = std::move(done)]() {
        const int rc = work();
        // Dropped by Qt when this object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [done, rc]() {
                if (done) done(rc);
            },
            Qt::QueuedConnection);
        m_running = false;
    });
    return true;
}

void CReportRunner::Wait() {
    while (m_running) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    if (m_thread.joinable()) m_thread.join();
}
