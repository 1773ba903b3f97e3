// CTrackerModel: reloading the event list from the history file.
//
// The file is read in large blocks; the whole lines of a block are cut into one run per
// worker thread, and each worker reads its lines into events. The events are then added in
// file order, and skipped lines logged in line order, exactly as a line-by-line read would.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/Runtime/Log.h"
#include "Tracker/HistorySideFile.h"
#include "Tracker/TrackerModel.h"

namespace {

// A line keeps at most this many bytes; the rest is dropped before the line is read (three
// names of at most 255 characters, dates and numbers come to about 1,000 characters).
constexpr int kMaxLine = 8192;
// Skipped lines logged one by one; a damaged file is then summed up in one line.
constexpr int kMaxLogged = 100;
// Bytes read at a time; each block's lines are shared among the workers.
constexpr size_t kBlock = 8u << 20;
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

// What one worker made of its lines.
struct Run {
    const char* begin = nullptr;
    const char* end = nullptr;  // just after the run's last line end (or the data's end)
    bool firstIsHeader = false;
    std::vector<CTaskEvent*> events;
    std::vector<int> skipped;  // line numbers within the run, from 0
    int lines = 0;
};

// Reads the lines of run r: each line without its CRs and cut at kMaxLine bytes.
void ReadRun(Run& r, CTrackerModel* model) {
    std::unique_ptr<char[]> line(new char[kMaxLine + 1]);
    const char* p = r.begin;
    while (p < r.end) {
        const char* e = FindLineEnd(p, r.end);
        // The line without its CRs, in pieces between them.
        size_t n = 0;
        for (const char* q = p; q < e && n < static_cast<size_t>(kMaxLine);) {
            const char* cr =
                static_cast<const char*>(std::memchr(q, '\r', static_cast<size_t>(e - q)));
            const char* stop = cr ? cr : e;
            const size_t take =
                std::min(static_cast<size_t>(stop - q), static_cast<size_t>(kMaxLine) - n);
            std::memcpy(line.get() + n, q, take);
            n += take;
            q = cr ? cr + 1 : e;
        }
        line[n] = 0;
        const int index = r.lines++;
        p = e < r.end ? e + 1 : e;
        if (index == 0 && r.firstIsHeader) continue;
        CTaskEvent* event = new CTaskEvent;
        event->model = model;
        if (!ReadEventLine(line.get(), *event)) {
            // A line cut short by a crash or a full disk, or edited by hand: skip it.
            delete event;
            r.skipped.push_back(index);
            continue;
        }
        r.events.push_back(event);
    }
}

// Cuts [begin, end) - whole lines - into up to parts runs that end at line ends.
std::vector<Run> CutRuns(const char* begin, const char* end, int parts) {
    std::vector<Run> runs;
    const size_t size = static_cast<size_t>(end - begin);
    const char* p = begin;
    for (int i = 1; i <= parts && p < end; ++i) {
        const char* cut = i == parts ? end : begin + size * static_cast<size_t>(i) / parts;
        if (cut <= p) cut = p + 1;
        while (cut < end && !IsLineEnd(cut[-1])) ++cut;
        Run r;
        r.begin = p;
        r.end = cut;
        runs.push_back(std::move(r));
        p = cut;
    }
    return runs;
}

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

    const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<char> buf(kBlock);
    size_t kept = 0;        // bytes of an unfinished line carried to the next block
    bool dropTail = false;  // the carried line is already as long as a line is kept
    int lines = 0, skipped = 0;
    bool failed = false, atEnd = false;
    while (!atEnd && !failed) {
        size_t got = 0;
        // A read error ends the data like the end of the file does.
        if (!ReadFull(fd, buf.data() + kept, buf.size() - kept, got)) got = 0;
        atEnd = got < buf.size() - kept;
        char* data = buf.data();
        char* end = data + kept + got;
        if (dropTail) {
            // The rest of an overlong line up to its end is not kept.
            char* e = data + kept;
            while (e < end && !IsLineEnd(*e)) ++e;
            if (e < end) dropTail = false;
            std::memmove(data + kept, e, static_cast<size_t>(end - e));
            end -= e - (data + kept);
        }
        // Whole lines only; at the end of the file the rest is a line of its own.
        const char* last = end;
        if (!atEnd)
            while (last > data && !IsLineEnd(last[-1])) --last;
        if (last == data) {
            if (atEnd) break;
            // No line end in a whole block: keep the bytes the line keeps, drop the rest.
            size_t n = 0, bytes = 0;
            for (; data + bytes < end && n < static_cast<size_t>(kMaxLine); ++bytes)
                n += data[bytes] != '\r';
            kept = bytes;
            dropTail = true;
            continue;
        }

        const int parts = static_cast<size_t>(last - data) < kMinParallel ? 1 : workers;
        std::vector<Run> runs = CutRuns(data, last, parts);
        if (!runs.empty()) runs[0].firstIsHeader = lines == 0;
        if (runs.size() == 1) {
            ReadRun(runs[0], this);
        } else {
            std::vector<std::thread> threads;
            for (size_t i = 1; i < runs.size(); ++i)
                threads.emplace_back(ReadRun, std::ref(runs[i]), this);
            ReadRun(runs[0], this);
            for (std::thread& t : threads) t.join();
        }
        for (Run& r : runs) {
            for (int index : r.skipped)
                if (++skipped <= kMaxLogged)
                    LOGTRACE("KRNMgr", 1, "Skipped unreadable line %d of %s", lines + index + 1,
                             static_cast<const char*>(path));
            lines += r.lines;
            for (size_t i = 0; i < r.events.size(); ++i) {
                if (failed || events.Add(r.events[i]) < 0) {
                    failed = true;
                    delete r.events[i];
                }
            }
        }
        kept = static_cast<size_t>(end - last);
        std::memmove(buf.data(), last, kept);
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
    return lines;
}
