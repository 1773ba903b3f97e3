#include "Tracker/HistoryOutput.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_set>
#include <vector>

#include "Core/Runtime/AppendedFile.h"
#include "Core/Runtime/FaultInject.h"
#include "Core/Runtime/Files.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/HistorySideFile.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/PendingFile.h"
#include "Tracker/PendingOutput.h"
#include "Tracker/TaskEvent.h"

const char kHistoryHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath";

namespace {

// Appends the lines to the history in one write, with the header for a new or empty file. A
// line cut short by an earlier crash is set aside first: ended here, it would be read as an
// event. A write that fails part way is cut back to the old length, so a full disk leaves no
// partial line.
int AppendHistory(const char* path, const std::deque<std::string>& lines, CTxt& error) {
    CAppendedFile file;
    if (file.Open(path) != 0) {
        error.Format("Cannot open '%s' (%s)", path, strerror(errno));
        return -1;
    }
    std::string text;
    if (file.EndsInsideALine()) {
        (void)file.Close();  // only read so far: nothing to lose
        std::string torn;
        if (SetAsideTornTail(path, torn, error) < 0) return -2;
        if (file.Open(path, 0) != 0) {
            error.Format("Cannot open '%s' (%s)", path, strerror(errno));
            return -1;
        }
        // What is left unended is no event (blanks, or a line too long for one): end it.
        if (file.EndsInsideALine()) text = "\r\n";
    }
    if (file.Size() < 1) {
        text = kHistoryHeader;
        text += "\r\n";
    }
    for (const std::string& line : lines) text += line;
    const int rc = file.Append(text);
    if (rc != 0) {
        error.Format("Cannot write '%s' (%s)", path,
                     rc == CAppendedFile::kCutBack ? "disk full" : strerror(errno));
        return -2;
    }
    return 0;
}

// Appends lines (ended) in one write for a change made outside the queue; a line cut short
// must not swallow the first of them.
int AppendLines(const std::string& path, const std::string& lines, CTxt& error) {
    CAppendedFile file;
    if (file.Open(path.c_str()) != 0) {
        error.Format("Cannot open '%s'", path.c_str());
        return -1;
    }
    std::string text;
    if (file.Size() <= 0) {
        text = std::string(kHistoryHeader) + "\r\n";
    } else if (file.EndsInsideALine()) {
        text = "\r\n";  // a line cut short must not swallow ours
    }
    text += lines;
    const int rc = file.Append(text);
    if (file.Close() != 0 || rc != 0) {
        error.Format("Cannot write '%s'", path.c_str());
        return -2;
    }
    return 0;
}

std::string Lower(const char* s) {
    std::string out(s ? s : "");
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What tells one recorded interval from another: level, start, end, item path (any case), user.
std::string ReplaceKey(const CTaskEvent& ev) {
    char buf[64];
    const CHLXDateTime& s = ev.start;
    const CHLXDateTime& e = ev.end;
    snprintf(buf, sizeof buf, "%d|%d%02d%02d%02d%02d%02d|%d%02d%02d%02d%02d%02d|", ev.level,
             s.GetYear(), s.Month, s.Day, s.Hour, s.Minute, s.Second, e.GetYear(), e.Month, e.Day,
             e.Hour, e.Minute, e.Second);
    return buf + Lower(ev.itemPath.c_str()) + "|" + ev.userId.c_str();
}

// The event of a line (without its line end); false for the header and broken lines.
bool ReadLine(const std::string& line, CTaskEvent& ev) {
    std::vector<char> buf(line.begin(), line.end());
    while (!buf.empty() && (buf.back() == '\n' || buf.back() == '\r')) buf.pop_back();
    buf.push_back(0);
    return ReadEventLine(buf.data(), ev);
}

// The history with its lines kept in order and the new lines placed by their start; the
// removed lines left out. Written beside the history and renamed over it.
int RewriteHistory(const std::string& path, const std::vector<std::string>& newLines,
                   const std::vector<CHLXDateTime>& newStarts,
                   const std::unordered_set<std::string>& removedKeys, CTxt& error) {
    std::string text;
    if (FileLength(path.c_str()) >= 0 && !ReadWholeFile(path, text)) {
        error.Format("Cannot read '%s'", path.c_str());
        return -1;
    }
    std::string out;
    out.reserve(text.size() + newLines.size() * 100 + 100);
    size_t next = 0, at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        eol = eol == std::string::npos ? text.size() : eol + 1;
        const std::string line = text.substr(at, eol - at);
        at = eol;
        CTaskEvent ev;
        if (ReadLine(line, ev)) {
            while (next < newLines.size() && newStarts[next].Compare(&ev.start) < 0)
                out += newLines[next++];
            if (ev.level >= 0 && ev.end.IsFilled() && removedKeys.count(ReplaceKey(ev))) continue;
        }
        out += line;
        if (!out.empty() && out.back() != '\n') out += "\r\n";
    }
    if (out.empty()) out = std::string(kHistoryHeader) + "\r\n";
    while (next < newLines.size()) out += newLines[next++];
    CReplacedFile file;
    if (file.Open(path.c_str()) != 0 || file.Write(out) != 0) {
        error.Format("Cannot write '%s'", path.c_str());
        return -2;
    }
    if (file.Commit() != 0) {
        error.Format("Cannot replace '%s'", path.c_str());
        return -2;
    }
    return 0;
}

}  // namespace

CHistoryOutput::CHistoryOutput(std::function<std::string()> historyPath)
    : m_historyPath(std::move(historyPath)) {}

CHistoryOutput::~CHistoryOutput() = default;

CPendingOutput& CHistoryOutput::Queue(const std::string& path) const {
    if (m_queue && m_queuePath == path) return *m_queue;
    if (m_queue && m_queue->GetCount() > 0)
        LOGTRACE("KRNMgr", 1, "%d events for %s stay in %s", m_queue->GetCount(),
                 m_queuePath.c_str(), PendingFileName(m_queuePath.c_str()).c_str());
    m_queue = std::make_unique<CPendingOutput>();
    m_queuePath = path;
    // A line the history refuses is kept in the document's pending file as well.
    m_queue->SetKeeper(PendingFileName(path.c_str()),
                       [path](const std::deque<std::string>& lines, CTxt& error) {
                           return SavePendingLines(path.c_str(), lines, error);
                       });
    return *m_queue;
}

int CHistoryOutput::WriteQueue(const std::string& path, const std::string& text, CTxt& error) {
    return Queue(path).Write(
        text,
        [&](const std::deque<std::string>& lines, size_t& written, CTxt& err) {
            // One writer per history: while another process holds it, our lines wait.
            CTxt lockError;
            if (m_writerLock.Acquire(path.c_str(), lockError) == -1) {
                err = lockError;
                written = 0;
                return -2;
            }
            const int rc = AppendHistory(path.c_str(), lines, err);
            written = rc == 0 ? lines.size() : 0;
            return rc;
        },
        error);
}

int CHistoryOutput::Append(const std::string& line, CTxt& error) {
    return WriteQueue(m_historyPath(), line + "\r\n", error);
}

int CHistoryOutput::WritePending(CTxt& error) {
    return WriteQueue(m_historyPath(), std::string(), error);
}

int CHistoryOutput::Pending() const {
    return Queue(m_historyPath()).GetCount();
}

void CHistoryOutput::TakeWriterLock() {
    CTxt lockError;
    AcquireWriterLock(lockError);
}

int CHistoryOutput::AcquireWriterLock(CTxt& why) {
    return m_writerLock.Acquire(m_historyPath().c_str(), why);
}

int CHistoryOutput::CatchUp(CTxt& error) {
    const std::string file = m_historyPath();
    CPendingOutput& queue = Queue(file);
    // Kept by this run, the queue is what the file holds; else the file is an earlier run's.
    int count = queue.GetCount();
    if (count == 0) {
        std::vector<std::string> lines;
        count = ReadPendingLines(file.c_str(), lines, error);
        if (count < 0) return -1;
        const std::string pending = PendingFileName(file.c_str());
        if (count == 0) {
            // Nothing left that the history lacks: only the file is left to go.
            if (access(pending.c_str(), F_OK) == 0 &&
                SavePendingLines(file.c_str(), std::deque<std::string>(), error) < 0)
                return -1;
            return 0;
        }
        queue.Restore(lines);
    }
    if (WriteQueue(file, std::string(), error) < 0) return -1;
    CTxt msg;
    msg.Format("%d kept events were written to %s", count, file.c_str());
    LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(msg));
    GetUiHost().SetStatusText(msg);
    return count;
}

int CHistoryOutput::Replace(const CEventReplacement& change, CTxt& error) {
    const std::string path = m_historyPath();
    if (change.appendOnly && change.removed.empty()) {
        std::string text;
        for (const std::string& l : change.added) text += l + "\r\n";
        return AppendLines(path, text, error);
    }
    std::unordered_set<std::string> removedKeys;
    for (const std::string& l : change.removed) {
        CTaskEvent ev;
        if (ReadLine(l, ev)) removedKeys.insert(ReplaceKey(ev));
    }
    std::vector<std::string> texts;
    std::vector<CHLXDateTime> starts;
    for (const std::string& l : change.added) {
        CTaskEvent ev;
        ReadLine(l, ev);
        texts.push_back(l + "\r\n");
        starts.push_back(ev.start);
    }
    return RewriteHistory(path, texts, starts, removedKeys, error);
}
