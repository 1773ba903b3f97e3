#pragma once
// A session bus of the test's own: a dbus-daemon started for it and ended with it, so programs
// under test meet on a bus nobody else uses.

#include <string>

class CPrivateBus {
  public:
    // Starts the daemon; Address() is empty when that failed.
    CPrivateBus();
    ~CPrivateBus();
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    const std::string& Address() const { return m_address; }

  private:
    std::string m_address;
    int m_pid = -1;
};
