#include "Core/Runtime/WriterLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "Core/Runtime/SysInfo.h"

namespace {

// The locks this process holds, shared by its holders: flock would also keep a second model
// of the same process out, and the lock is about other processes.
struct CHeld {
    int fd = -1;
    int users = 0;
};
std::mutex g_heldLock;
std::map<std::string, CHeld> g_held;

}  // namespace

CWriterLock::~CWriterLock() {
    Release();
}

void CWriterLock::Release() {
    if (m_fd < 0) return;
    std::lock_guard<std::mutex> guard(g_heldLock);
    auto it = g_held.find(m_target);
    if (it != g_held.end() && --it->second.users == 0) {
        close(it->second.fd);  // closing drops the flock
        g_held.erase(it);
    }
    m_fd = -1;
    m_target.clear();
}

int CWriterLock::Acquire(const char* target, CTxt& error) {
    if (!target || !*target) return -2;
    if (m_fd >= 0 && m_target == target) return 0;
    Release();
    std::lock_guard<std::mutex> guard(g_heldLock);
    if (auto it = g_held.find(target); it != g_held.end()) {
        ++it->second.users;
        m_fd = it->second.fd;
        m_target = target;
        return 0;
    }
    const std::string path = std::string(target) + ".lock";
    // O_NOFOLLOW: a planted link must not make us truncate another file.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error.Format("Cannot create the lock file '%s' (%s)", path.c_str(), strerror(errno));
        return -2;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char holder[512] = {};
        const ssize_t n = pread(fd, holder, sizeof holder - 1, 0);
        close(fd);
        if (n > 0) holder[n] = 0;
        for (char* p = holder; *p; ++p)
            if (*p == '\n' || *p == '\r' || static_cast<unsigned char>(*p) < ' ') *p = ' ';
        error.Format("'%s' is being written by another program: held by %s", target,
                     *holder ? holder : "an unknown process");
        return -1;
    }
    char host[256] = "?", user[256] = "?";
    GetMachineName(host, sizeof host);
    GetLoginName(user, sizeof user);
    CTxt who;
    who.Format("pid %d on host %s, user %s\n", static_cast<int>(getpid()), host, user);
    if (ftruncate(fd, 0) != 0 ||
        pwrite(fd, who.GetData(), static_cast<size_t>(who.GetLength()), 0) < 0) {
        // The lock holds all the same; only the name of its holder is missing.
    }
    g_held[target] = CHeld{fd, 1};
    m_fd = fd;
    m_target = target;
    return 0;
}
