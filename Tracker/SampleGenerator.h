#pragma once
// CSampleGenerator: the background thread of "Create Test Data" and the flag that asks it to
// stop after the day it is on (the program ends, the display is lost). The model runs the
// generation itself (SampleData.h); this part owns the thread and the flag.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CTxt;

class CSampleGenerator {
  public:
    CSampleGenerator();
    // Stop.
    ~CSampleGenerator();
    CSampleGenerator(const CSampleGenerator&) = delete;
    CSampleGenerator& operator=(const CSampleGenerator&) = delete;

    // Runs run on a thread of its own (a thread that ended already is joined first). running
    // names the thread from before it runs until run has returned. 0, or -2 when no thread
    // could be started (message says why).
    [[nodiscard]] int Start(std::atomic<std::thread*>& running, std::function<void()> run,
                            CTxt& message);
    // Asks a run to end after the day it is on, without waiting.
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    // RequestStop, then waits for the thread's end; the flag is clear again afterwards.
    void Stop();
    // Whether a thread was started and not yet waited for by Stop.
    bool HasWorker() const { return m_worker != nullptr; }

  private:
    std::atomic<bool> m_stop{false};
    std::unique_ptr<std::thread> m_worker;
};
