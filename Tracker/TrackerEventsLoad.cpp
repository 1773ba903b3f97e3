// CTrackerModel: reloading the event list from the history file.

#include <cerrno>
#include <cstring>
#include <memory>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/LineReader.h"
#include "Core/Runtime/Log.h"
#include "Tracker/TrackerModel.h"

namespace {

// Longer lines than this are not event lines (three names of at most 255 characters, dates
// and numbers come to about 1,000 characters).
constexpr int kMaxLine = 8192;
// Skipped lines logged one by one; a damaged file is then summed up in one line.
constexpr int kMaxLogged = 100;

}  // namespace

int CTrackerModel::LoadEvents(CTxt& error) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    RemoveAllEvents();
    CTxt path;
    GetHistoryPath(path);

    CLineReader reader;
    const int rc = reader.Open(path);
    if (rc != 1) {
        error.Format("Cannot open %s (%s)", static_cast<const char*>(path),
                     strerror(rc == -2 ? ENOMEM : errno));
        return -1;
    }
    // Room for the whole file at a typical 70 bytes a line, so the list grows only once.
    const long long expected = reader.GetDataSize() / 70 + 16;
    if (expected < (1LL << 30)) events.SetSize(static_cast<int>(expected));

    std::unique_ptr<char[]> line(new char[kMaxLine + 1]);
    int lines = 0, skipped = 0;
    for (;;) {
        const int len = reader.GetLine(line.get(), kMaxLine + 1);
        if (len < 0) break;
        if (++lines == 1) continue;  // the header
        CTaskEvent* event = new CTaskEvent;
        event->model = this;
        if (len > kMaxLine || !ReadEventLine(line.get(), *event)) {
            // A line cut short by a crash or a full disk, or edited by hand: skip it.
            delete event;
            if (++skipped <= kMaxLogged)
                LOGTRACE("KRNMgr", 1, "Skipped unreadable line %d of %s", lines,
                         static_cast<const char*>(path));
            continue;
        }
        if (events.Add(event) < 0) {
            delete event;
            error = "Out of memory";
            return -1;
        }
    }
    reader.Close();
    events.FreeExtra();
    LOGTRACE("KRNMgr", 1, "Loaded %d Events", events.GetSize());
    if (skipped)
        LOGTRACE("KRNMgr", 1, "Skipped %d unreadable lines of %s", skipped,
                 static_cast<const char*>(path));
    return lines;
}
