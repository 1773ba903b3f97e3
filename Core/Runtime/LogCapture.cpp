// CLogCapture: a thread's log lines kept in a list.

#include "Core/Runtime/LogCapture.h"

namespace {

// Per thread, so one thread's capture never takes another thread's lines; null when no capture is
// active.
thread_local std::vector<CCapturedLogLine>* t_capture = nullptr;

}  // namespace

CLogCapture::CLogCapture(std::vector<CCapturedLogLine>& into) : m_previous(t_capture) {
    t_capture = &into;
}

CLogCapture::~CLogCapture() {
    t_capture = m_previous;
}

bool CaptureLogLine(const char* category, const char* text, int level) {
    // Lines whose category starts with '*' (the commands) are never captured.
    if (!t_capture || (category && category[0] == '*')) return false;
    t_capture->push_back({category ? category : "", text ? text : "", level});
    return true;
}
