#pragma once
// CReportRunner: runs a report on a thread of its own, so the window stays alive while a long
// history is written out: the report's progress and boxes reach the window through the UI
// host (which carries them to the GUI thread), and done is called on the GUI thread at the end.

#include <atomic>
#include <functional>
#include <thread>

#include <QObject>

class CReportRunner : public QObject {
  public:
    CReportRunner() = default;
    // Waits for a report still running.
    ~CReportRunner() override;
    CReportRunner(const CReportRunner&) = delete;
    CReportRunner& operator=(const CReportRunner&) = delete;

    // Starts work on the report thread; false (nothing started) while one runs.
    bool Start(std::function<int()> work, std::function<void(int result)> done = {});
    bool Running() const { return m_running; }
    // Serves the GUI thread's events until the running report is over (a box it shows is
    // answered meanwhile), then ends the thread.
    void Wait();

  private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
};
