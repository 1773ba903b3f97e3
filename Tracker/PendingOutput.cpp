#include "Tracker/PendingOutput.h"

#include <algorithm>
#include <map>
#include <memory>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"

CPendingOutput& CPendingOutput::For(const std::string& destination) {
    // Never destroyed: a model that ends during the program's exit (its destructor writes the
    // Logout) must still find its queue after the other statics are gone.
    static std::mutex* const lock = new std::mutex;
    static auto* const queues = new std::map<std::string, std::unique_ptr<CPendingOutput>>;
    std::lock_guard<std::mutex> guard(*lock);
    std::unique_ptr<CPendingOutput>& q = (*queues)[destination];
    if (!q) q = std::make_unique<CPendingOutput>();
    return *q;
}

int CPendingOutput::GetCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_lines.size());
}

void CPendingOutput::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
    m_told = false;
}

int CPendingOutput::Write(const std::string& text, const Writer& write, CTxt& error) {
    bool tell = false;
    int rc = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!text.empty()) m_lines.push_back(text);
        if (m_lines.empty()) return 0;
        size_t written = 0;
        rc = write(m_lines, written, error);
        if (rc < 0) {
            m_lines.erase(m_lines.begin(),
                          m_lines.begin() + static_cast<long>(std::min(written, m_lines.size())));
        } else {
            if (m_told)
                LOGTRACE("KRNMgr", 1, "Wrote %d kept event lines",
                         static_cast<int>(m_lines.size()));
            m_lines.clear();
            m_told = false;
            return 0;
        }
        tell = !m_told;
        m_told = true;
    }
    if (tell) {
        CTxt msg;
        msg.Format("%s - events are kept and written when this is possible again",
                   static_cast<const char*>(error));
        LOGTRACE("KRNMgr", 1, "%s", static_cast<const char*>(msg));
        GetUiHost().SetStatusText(msg);
        GetUiHost().MessageBox(msg, "KRNMgr", MB_OK | MB_ICONERROR);
    }
    return rc;
}
