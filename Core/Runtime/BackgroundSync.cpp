/*
 * Hands fdatasync calls to one detached worker thread. SyncInBackground duplicates the caller's
 * descriptor and appends it, tagged with the file's device and inode, to a queue guarded by one
 * mutex. The worker thread starts with the first queued sync; it pops entries, syncs and closes
 * them outside the lock, then counts each one as finished. WaitForBackgroundSyncs blocks until the
 * finished count reaches the queued count it saw on entry; both counters only grow.
 */
#include "Core/Runtime/BackgroundSync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// fd is the duplicate the queue owns and closes; dev and ino identify the file, so a second
// request for it can be merged.
struct Pending {
    int fd;
    dev_t dev;
    ino_t ino;
};

// Lives as long as the process (its thread may still run while static objects go).
struct SyncQueue {
    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Pending> waiting;
    // WaitForBackgroundSyncs compares these two counters, so each queued entry must add exactly
    // one to finished.
    long long queued = 0, finished = 0;
    bool started = false;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !waiting.empty(); });
            const Pending p = waiting.front();
            waiting.pop_front();
            // The lock is dropped while the disk works, so writers can keep queueing and waiters
            // keep their place.
            lock.unlock();
            fdatasync(p.fd);
            close(p.fd);
            lock.lock();
            ++finished;
            done.notify_all();
        }
    }
};

SyncQueue& Queue() {
    // Allocated once and never deleted, so the reference held by the detached thread stays valid
    // during exit.
    static SyncQueue* queue = new SyncQueue;
    return *queue;
}

}  // namespace

void SyncInBackground(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    SyncQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    // A waiting entry for the same file is synced after this call, so it also covers what was
    // written up to now.
    for (const Pending& p : q.waiting)
        if (p.dev == st.st_dev && p.ino == st.st_ino) return;
    // The queue owns a close-on-exec duplicate; when no duplicate can be made, the sync runs here
    // instead.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        fdatasync(fd);
        return;
    }
    if (!q.started) {
        try {
            // If the thread cannot be created, the copy is synced inline and started stays false,
            // so the next call tries again.
            std::thread([&q] { q.Run(); }).detach();
        } catch (...) {
            fdatasync(copy);
            close(copy);
            return;
        }
        q.started = true;
    }
    q.waiting.push_back({copy, st.st_dev, st.st_ino});
    ++q.queued;
    q.wake.notify_one();
}

void WaitForBackgroundSyncs() {
    SyncQueue& q = Queue();
    std::unique_lock<std::mutex> lock(q.mutex);
    // Only syncs queued before this point are waited for; later ones may still be pending on
    // return.
    const long long target = q.queued;
    q.done.wait(lock, [&] { return q.finished >= target; });
}
