/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the GUI thread by way of a socket pair. The
 * handler stores the signal number in an atomic and writes it as one byte into one end. A socket
 * notifier on the other end wakes the event loop, and OnReadable reads the byte and passes it to
 * the callback. The descriptors and the saved previous handlers are file globals shared by the
 * handler and the object. The destructor puts the old handlers back and closes both ends.
 */
#include "Tracker/App/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <atomic>

namespace {

int g_fds[2] = {-1, -1};
std::atomic<int> g_received{0};
struct sigaction g_oldTerm, g_oldInt, g_oldHup;

// Does only an atomic store and a write, both usable inside a signal handler. The write end is
// non-blocking, so when the socket is full the byte is dropped instead of the handler blocking.
void OnSignal(int sig) {
    g_received = sig;
    const char byte = static_cast<char>(sig);
    if (g_fds[0] >= 0) {
        ssize_t n = write(g_fds[0], &byte, 1);
        (void)n;
    }
}

}  // namespace

CQuitSignals::CQuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    g_received = 0;
    // When the pair cannot be made, no handler is installed and Received stays 0.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) return;
    fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CQuitSignals::OnReadable);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, &g_oldTerm);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGHUP, &sa, &g_oldHup);
}

CQuitSignals::~CQuitSignals() {
    if (g_fds[0] < 0) return;
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGHUP, &g_oldHup, nullptr);
    delete m_notifier;
    close(g_fds[0]);
    close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

int CQuitSignals::Received() {
    return g_received;
}

void CQuitSignals::OnReadable() {
    char byte = 0;
    if (read(g_fds[1], &byte, 1) != 1) return;
    // Read back as unsigned char so the signal number reaches the callback as a positive int.
    if (m_onSignal) m_onSignal(static_cast<unsigned char>(byte));
}

void CQuitSignals::CloseModalDialogs() {
    // Each dialog leaves its own loop once control is back there; at most a few are stacked.
    for (int i = 0; i < 16; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        dialog->done(QDialog::Rejected);
    }
}
