#include "tests/support/PrivateBus.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

CPrivateBus::CPrivateBus() {
    // The daemon forks away and tells its address and its pid on one pipe.
    FILE* out =
        popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1", "r");
    if (!out) return;
    char line[1024];
    if (std::fgets(line, sizeof line, out)) {
        m_address = line;
        while (!m_address.empty() && (m_address.back() == '\n' || m_address.back() == '\r'))
            m_address.pop_back();
    }
    if (std::fgets(line, sizeof line, out)) m_pid = std::atoi(line);
    pclose(out);
    if (m_pid <= 0) m_address.clear();
}

CPrivateBus::~CPrivateBus() {
    if (m_pid > 0) kill(m_pid, SIGTERM);
}
