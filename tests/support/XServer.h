#pragma once
// A virtual X server of the test's own on a free display number (Xvfb -displayfd), which the
// test may take away (Stop) to see what a program does when its display is gone.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

class CXServer {
  public:
    CXServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_fd = fds[0];
        // The server writes "<number>\n" once it listens; keep the pipe open while it runs.
        std::string number;
        char c;
        while (number.size() < 8) {
            const ssize_t n = read(m_fd, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        if (!number.empty()) m_display = ":" + number;
    }
    ~CXServer() { Stop(); }
    const std::string& Display() const { return m_display; }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        close(m_fd);
    }

  private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_display;
};
