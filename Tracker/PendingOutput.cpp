/*
 * Queues event lines under one mutex and writes them in order through a caller's Writer. Write
 * adds the new text to the queue and hands the whole queue to write. It then drops every line on
 * success, or only the lines written from the front on failure, and calls Keep so the keeper's
 * copy matches the queue. The user is told outside the lock, and only of the first failure after a
 * success or Clear (m_told). Restore puts an earlier run's lines ahead of the queue without
 * calling Keep, since their place holds them already.
 */
#include "Tracker/PendingOutput.h"

#include <algorithm>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"

int CPendingOutput::GetCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_lines.size());
}

void CPendingOutput::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
    m_told = false;
    Keep();
}

void CPendingOutput::SetKeeper(const std::string& where, Keeper keep) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_keep) return;
    m_where = where;
    m_keep = std::move(keep);
}

bool CPendingOutput::HasKeeper() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<bool>(m_keep);
}

void CPendingOutput::Restore(const std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.insert(m_lines.begin(), lines.begin(), lines.end());
    if (!lines.empty()) m_kept = true;
}

void CPendingOutput::Keep() {
    // An empty queue is handed to the keeper only while its place may still hold lines, so the
    // place is emptied once and never touched when nothing was kept.
    if (!m_keep || (m_lines.empty() && !m_kept)) return;
    CTxt error;
    if (m_keep(m_lines, error) < 0) {
        if (!m_keepFailed)
            LOGTRACE("KRNMgr", 1, "Events are kept in memory only: %s",
                     static_cast<const char*>(error));
        m_keepFailed = true;
        // Whatever the place holds may be stale: it is replaced or removed at the next change.
        m_kept = true;
        return;
    }
    m_keepFailed = false;
    // After a successful keep, the place holds lines exactly when the queue does.
    m_kept = !m_lines.empty();
}

int CPendingOutput::Write(const std::string& text, const Writer& write, CTxt& error) {
    bool tell = false;
    int rc = 0;
    std::string where;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!text.empty()) m_lines.push_back(text);
        if (m_lines.empty()) return 0;
        size_t written = 0;
        rc = write(m_lines, written, error);
        if (rc < 0) {
            // written is capped at the queue's size, so the erase never runs past the end.
            m_lines.erase(m_lines.begin(),
                          m_lines.begin() + static_cast<long>(std::min(written, m_lines.size())));
        } else {
            if (m_told || m_kept)
                LOGTRACE("KRNMgr", 1, "Wrote %d kept event lines",
                         static_cast<int>(m_lines.size()));
            m_lines.clear();
            m_told = false;
            Keep();
            return 0;
        }
        Keep();
        tell = !m_told;
        m_told = true;
        // The place is named only when the last keep succeeded, so the user is not pointed at a
        // stale copy.
        if (m_keep && !m_keepFailed) where = m_where;
    }
    // The message box is shown after the lock is released, so other callers are not blocked while
    // it is open.
    if (tell) {
        CTxt msg;
        if (where.empty())
            msg.Format("%s - events are kept and written when this is possible again",
                       static_cast<const char*>(error));
        else
            msg.Format("%s - events are kept in %s and written when this is possible again",
                       static_cast<const char*>(error), where.c_str());
        LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(msg));
        GetUiHost().SetStatusText(msg);
        GetUiHost().MessageBox(msg, "KRNMgr", MB_OK | MB_ICONERROR);
    }
    return rc;
}
