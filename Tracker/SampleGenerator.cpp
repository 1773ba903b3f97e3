#include "Tracker/SampleGenerator.h"

#include <system_error>

#include "Core/Text/Txt.h"

CSampleGenerator::CSampleGenerator() = default;

CSampleGenerator::~CSampleGenerator() {
    Stop();
}

int CSampleGenerator::Start(std::atomic<std::thread*>& running, std::function<void()> run,
                            CTxt& message) {
    if (m_worker && m_worker->joinable()) m_worker->join();  // ended already
    m_stop = false;
    // running names the thread object before the thread runs, so the thread's own clearing at
    // its end always comes last.
    auto worker = std::make_unique<std::thread>();
    running = worker.get();
    try {
        *worker = std::thread([run = std::move(run), &running]() {
            run();
            running = nullptr;
        });
    } catch (const std::system_error& e) {
        running = nullptr;
        message.Format("Cannot start the sample data thread (%s)", e.what());
        return -2;
    }
    m_worker = std::move(worker);
    return 0;
}

void CSampleGenerator::Stop() {
    if (!m_worker) return;
    m_stop = true;
    // The generation stops after the day it is on, well within the wait the end of the
    // program always allowed it.
    if (m_worker->joinable()) m_worker->join();
    m_worker.reset();
    m_stop = false;
}
