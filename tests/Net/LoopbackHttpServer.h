#pragma once
// A real HTTP server for tests: one thread listening on 127.0.0.1 (a free port), answering each
// request with the raw bytes a handler returns, one request per connection. It records every
// request and stops on destruction, or by itself after a minute.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CLoopbackHttpServer {
  public:
    struct Request {
        std::string path;  // the request target, e.g. "/time"
        std::string head;  // request line and header lines as received, each ending CR LF
    };
    // Gets the request and the number of requests to its path so far (1 for the first).
    using Handler = std::function<std::string(const Request& request, int nth)>;

    explicit CLoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            listen(m_fd, 16) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CLoopbackHttpServer() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    int Count(const std::string& path) {
        std::lock_guard<std::mutex> hold(m_lock);
        int n = 0;
        for (const Request& r : m_requests) n += r.path == path;
        return n;
    }

    // A complete answer with the body's length; the connection closes after it.
    static std::string Response(int status, const std::string& body,
                                const std::string& headers = "") {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/html\r\n" +
               headers + "Content-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    // A loopback port nobody listens on (bound for a moment, then released).
    static int UnusedPort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        close(fd);
        return ntohs(addr.sin_port);
    }

  private:
    void Run() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_stop && std::chrono::steady_clock::now() < deadline) {
            pollfd p = {m_fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            Serve(c);
            close(c);
        }
    }

    void Serve(int c) {
        timeval tv = {2, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, static_cast<size_t>(n));
        }
        Request r;
        r.head = head.substr(0, head.find("\r\n\r\n") + 2);
        size_t a = head.find(' ');
        size_t b = a == std::string::npos ? a : head.find(' ', a + 1);
        if (b != std::string::npos) r.path = head.substr(a + 1, b - a - 1);
        int nth;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back(r);
            nth = 0;
            for (const Request& q : m_requests) nth += q.path == r.path;
        }
        std::string answer = m_handler(r, nth);
        size_t sent = 0;
        while (sent < answer.size()) {
            ssize_t n = send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(c, SHUT_WR);
        // Let the client read to the end before the socket goes.
        while (recv(c, buf, sizeof buf, 0) > 0) {
        }
    }

    Handler m_handler;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<Request> m_requests;
    std::thread m_thread;
};
