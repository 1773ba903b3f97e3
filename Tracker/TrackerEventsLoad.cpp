// CTrackerModel: reloading the event list from the history file.
//
// The file is read in blocks. The whole lines of a block are cut into chunks that a few
// worker threads read into events, while the calling thread reads the blocks ahead and adds
// the events of the chunks done to the list (reading waiting chunks itself while it waits).
// Events are added in file order, and skipped lines logged in line order, exactly as a
// line-by-line read would. What the date parser logs while a thread reads a chunk is held
// with the chunk and logged in line order too, at most kMaxLogged lines of it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/LogCapture.h"
#include "Tracker/EventLineParse.h"
#include "Tracker/HistorySideFile.h"
#include "Tracker/TrackerModel.h"

namespace {

// Skipped lines, and the parser's traces, logged one by one; a damaged file is then summed
// up in one line each.
constexpr int kMaxLogged = 100;
// Bytes read at a time, and blocks held: the one being filled and those whose lines are
// still being read.
constexpr size_t kBlock = 1u << 20;
constexpr int kRing = 4;
// Bytes of lines per chunk handed to a thread.
constexpr size_t kChunk = 64u << 10;
// Below this many bytes of lines a block is read by the calling thread alone.
constexpr size_t kMinParallel = 256u << 10;

// A line ends at LF, NUL or Ctrl-Z.
inline bool IsLineEnd(char c) {
    return c == '\n' || c == '\0' || c == 26;
}

// The first line end in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end) {
    const char* e = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!e) e = end;
    // NUL and Ctrl-Z are rare: look for them only up to the LF.
    for (char c : {'\0', '\x1a'})
        if (const void* q = std::memchr(p, c, static_cast<size_t>(e - p)))
            e = static_cast<const char*>(q);
    return e;
}

// Whole lines of a block and what a thread made of them.
struct Chunk {
    const char* begin = nullptr;
    const char* end = nullptr;  // just after the chunk's last line end (or the data's end)
    bool firstIsHeader = false;
    bool done = false;  // read (guarded by the queue's mutex)
    std::vector<CTaskEvent*> events;
    std::vector<int> skipped;              // line numbers within the chunk, from 0
    std::vector<CCapturedLogLine> traces;  // what reading the lines logged
    std::vector<int> traceLines;           // the line number of each trace
    int lines = 0;
};

void ReadChunk(Chunk& c, CTrackerModel* model, CEventLineReader& reader) {
    const size_t size = static_cast<size_t>(c.end - c.begin);
    // Without NUL and Ctrl-Z (the usual case) every line ends at an LF.
    const bool lfOnly = !std::memchr(c.begin, '\0', size) && !std::memchr(c.begin, 26, size);
    c.events.reserve(size / 64 + 1);
    CLogCapture capture(c.traces);
    const char* p = c.begin;
    while (p < c.end) {
        const char* e =
            lfOnly ? static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(c.end - p)))
                   : FindLineEnd(p, c.end);
        if (!e) e = c.end;
        const int index = c.lines++;
        const char* line = p;
        p = e < c.end ? e + 1 : e;
        if (index == 0 && c.firstIsHeader) continue;
        CTaskEvent* event = new CTaskEvent;
        event->model = model;
        const bool read = reader.Read(line, static_cast<size_t>(e - line), *event);
        c.traceLines.resize(c.traces.size(), index);
        if (!read) {
            // A line cut short by a crash or a full disk, or edited by hand: skip it.
            delete event;
            c.skipped.push_back(index);
            continue;
        }
        c.events.push_back(event);
    }
}

// Cuts [begin, end) - whole lines - into chunks of about kChunk bytes that end at line ends.
void CutChunks(const char* begin, const char* end, std::vector<Chunk>& out) {
    out.clear();
    const size_t size = static_cast<size_t>(end - begin);
    const size_t parts = size < kMinParallel ? 1 : (size + kChunk - 1) / kChunk;
    out.reserve(parts);
    const char* p = begin;
    for (size_t i = 1; i <= parts && p < end; ++i) {
        const char* cut = i == parts ? end : begin + size * i / parts;
        if (cut <= p) cut = p + 1;
        while (cut < end && !IsLineEnd(cut[-1])) ++cut;
        out.emplace_back();
        out.back().begin = p;
        out.back().end = cut;
        p = cut;
    }
}

// Chunks waiting to be read, in file order, and the threads that read them. The caller
// waits for the chunks in order and reads waiting ones itself meanwhile.
class CChunkQueue {
  public:
    CChunkQueue(int threads, CTrackerModel* model) : m_model(model) {
        for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
    }
    ~CChunkQueue() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    // Queues the chunks (read at once without threads).
    void Push(std::vector<Chunk>& chunks, CEventLineReader& reader) {
        if (m_threads.empty()) {
            for (Chunk& c : chunks) {
                ReadChunk(c, m_model, reader);
                c.done = true;
            }
            return;
        }
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            for (Chunk& c : chunks) m_todo.push_back(&c);
        }
        m_wake.notify_all();
    }

    // Returns once c is read.
    void WaitFor(const Chunk& c, CEventLineReader& reader) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!c.done) {
            if (!m_todo.empty())
                RunOne(lock, reader);
            else
                m_progress.wait(lock);
        }
    }

  private:
    // Reads the first waiting chunk (lock held on entry and on return).
    void RunOne(std::unique_lock<std::mutex>& lock, CEventLineReader& reader) {
        Chunk* c = m_todo.front();
        m_todo.pop_front();
        lock.unlock();
        ReadChunk(*c, m_model, reader);
        lock.lock();
        c->done = true;
        m_progress.notify_all();
    }

    void Work() {
        std::unique_ptr<CEventLineReader> reader(new CEventLineReader);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_todo.empty(); });
            if (m_todo.empty()) return;
            RunOne(lock, *reader);
        }
    }

    CTrackerModel* m_model;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_progress;
    std::deque<Chunk*> m_todo;
    bool m_stop = false;
};

bool ReadFull(int fd, char* buf, size_t want, size_t& got) {
    got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, buf + got, want - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

// The file's blocks of whole lines, one after the other.
class CBlockSource {
  public:
    struct Block {
        std::unique_ptr<char[]> buf;  // kBlock bytes
        const char* data = nullptr;
        const char* last = nullptr;  // after the last whole line
        const char* end = nullptr;   // after the bytes read
        std::vector<Chunk> chunks;
    };

    explicit CBlockSource(int fd) : m_fd(fd) {}

    // Reads the next block into b, starting with the unfinished line of prev (if any).
    // false when no line is left.
    bool Next(Block& b, const Block* prev) {
        if (!b.buf) b.buf.reset(new char[kBlock]);
        size_t kept = 0;  // bytes of an unfinished line carried over
        if (prev && prev->last) {
            kept = static_cast<size_t>(prev->end - prev->last);
            std::memcpy(b.buf.get(), prev->last, kept);
        }
        for (;;) {
            if (m_atEnd) return false;
            size_t got = 0;
            // A read error ends the data like the end of the file does.
            if (!ReadFull(m_fd, b.buf.get() + kept, kBlock - kept, got)) got = 0;
            m_atEnd = got < kBlock - kept;
            char* data = b.buf.get();
            char* end = data + kept + got;
            if (m_dropTail) {
                // The rest of an overlong line up to its end is not kept.
                char* e = data + kept;
                while (e < end && !IsLineEnd(*e)) ++e;
                if (e < end) m_dropTail = false;
                std::memmove(data + kept, e, static_cast<size_t>(end - e));
                end -= e - (data + kept);
            }
            // Whole lines only; at the end of the file the rest is a line of its own.
            const char* last = end;
            if (!m_atEnd)
                while (last > data && !IsLineEnd(last[-1])) --last;
            if (last == data) {
                if (m_atEnd) return false;
                // No line end in a whole block: keep the bytes the line keeps, drop the rest.
                size_t n = 0, bytes = 0;
                for (; data + bytes < end && n < static_cast<size_t>(kHistoryLineMax); ++bytes)
                    n += data[bytes] != '\r';
                kept = bytes;
                m_dropTail = true;
                continue;
            }
            b.data = data;
            b.last = last;
            b.end = end;
            return true;
        }
    }

  private:
    int m_fd;
    bool m_atEnd = false;
    bool m_dropTail = false;  // the carried line is already as long as a line is kept
};

}  // namespace

int CTrackerModel::LoadEvents(CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    RemoveAllEvents();
    CTxt path;
    GetHistoryPath(path);
    // A last line without its line end was cut by a crash: kept aside, never read as an event.
    std::string torn;
    CTxt tornError;
    SetAsideTornTail(path, torn, tornError);

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : errno;
        if (fd >= 0) ::close(fd);
        error.Format("Cannot open %s (%s)", static_cast<const char*>(path), strerror(err));
        return -1;
    }
    // Room for the whole file at a typical 70 bytes a line, so the list grows only once.
    const long long expected = static_cast<long long>(st.st_size) / 70 + 16;
    if (expected < (1LL << 30)) events.SetSize(static_cast<int>(expected));

    int threads = 0;
    if (st.st_size >= static_cast<off_t>(kMinParallel))
        threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) - 1;
    CChunkQueue queue(threads, this);
    std::unique_ptr<CEventLineReader> reader(new CEventLineReader);

    int lines = 0, skipped = 0, traced = 0;
    bool failed = false;
    // Adds a block's events to the list and logs its traces and skipped lines in line order
    // (a line's traces before its skip).
    auto take = [&](Chunk& c) {
        size_t t = 0;
        auto logTracesUpTo = [&](int index) {
            for (; t < c.traces.size() && c.traceLines[t] <= index; ++t) {
                if (++traced > kMaxLogged) continue;
                const CCapturedLogLine& trace = c.traces[t];
                LOGTRACE(trace.category.c_str(), trace.level, "%s", trace.text.c_str());
            }
        };
        for (int index : c.skipped) {
            logTracesUpTo(index);
            if (++skipped <= kMaxLogged)
                LOGTRACE("KRNMgr", 1, "Skipped unreadable line %d of %s", lines + index + 1,
                         static_cast<const char*>(path));
        }
        logTracesUpTo(c.lines);
        c.traces = std::vector<CCapturedLogLine>();
        c.traceLines = std::vector<int>();
        lines += c.lines;
        for (CTaskEvent* e : c.events) {
            if (failed || events.Add(e) < 0) {
                failed = true;
                delete e;
            }
        }
        c.events = std::vector<CTaskEvent*>();
    };

    // Blocks are read ahead while earlier ones are still being read into events.
    CBlockSource source(fd);
    CBlockSource::Block ring[kRing];
    long long blocksRead = 0, blocksTaken = 0;
    bool more = true;
    while (more || blocksTaken < blocksRead) {
        if (more && blocksRead - blocksTaken < kRing) {
            CBlockSource::Block& b = ring[blocksRead % kRing];
            const CBlockSource::Block* prev =
                blocksRead ? &ring[(blocksRead - 1) % kRing] : nullptr;
            more = source.Next(b, prev);
            if (!more) continue;
            CutChunks(b.data, b.last, b.chunks);
            b.chunks[0].firstIsHeader = blocksRead == 0;
            queue.Push(b.chunks, *reader);
            ++blocksRead;
            continue;
        }
        CBlockSource::Block& b = ring[blocksTaken % kRing];
        for (Chunk& c : b.chunks) {
            queue.WaitFor(c, *reader);
            take(c);
        }
        b.chunks.clear();
        ++blocksTaken;
    }
    ::close(fd);
    if (failed) {
        error = "Out of memory";
        return -1;
    }
    events.FreeExtra();
    LOGTRACE("KRNMgr", 1, "Loaded %d Events", events.GetSize());
    if (skipped)
        LOGTRACE("KRNMgr", 1, "Skipped %d unreadable lines of %s", skipped,
                 static_cast<const char*>(path));
    if (traced)
        LOGTRACE("KRNMgr", 1, "%d date traces while reading %s, the first %d logged", traced,
                 static_cast<const char*>(path), std::min(traced, kMaxLogged));
    return lines;
}
