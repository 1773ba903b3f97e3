/*
 * Both Show functions turn their input into a percent and a "percent\ttext" string, then pass it
 * to Report. Report closes the display for a negative percent, or shows the string on the
 * installed sink, falling back to the terminal bar when standard error is a terminal. A percent
 * below -100 latches g_off, and every later call returns PROGRESS_OFF until ResetProgressState.
 */
#include "Core/Runtime/Progress.h"

#include <unistd.h>

#include <cstring>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"

namespace {

CProgressSink* g_sink = nullptr;
CTermProgressSink g_term(stderr);
bool g_off = false;
int g_trace = -1;  // -1: setting not read yet

CProgressSink* Sink() {
    if (g_sink) return g_sink;
    return isatty(STDERR_FILENO) ? &g_term : nullptr;
}

// The common rules: switched off, closing, or showing text.
int Report(float percent, const CTxt& text) {
    if (percent < 0) {
        CloseProgress();
        return PROGRESS_CLOSED;
    }
    // The setting is read on the first report that is shown, not on closes or switched-off calls.
    if (g_trace < 0) g_trace = IniReadYesNo("SYS", "TraceProgress", 0);
    if (g_trace) LOGTRACE("ShowUpd", 4, "%s", static_cast<const char*>(text));
    // With no sink installed and standard error not a terminal, nothing is drawn, yet the result
    // is still PROGRESS_SHOWN.
    if (CProgressSink* sink = Sink()) sink->Show(percent, text);
    return PROGRESS_SHOWN;
}

// True (and reporting switched off) for a percent below -100, or when already off.
bool SwitchedOff(float percent) {
    if (percent < -100) g_off = true;
    return g_off;
}

}  // namespace

int ShowProgressStep(const char* text, int index, int count) {
    if (g_off) return PROGRESS_OFF;
    // Example: index 1 and count 3 give 2 * 100 / 4 = 50.0; the +1 in the divisor keeps the last
    // step, index 2, at 75 rather than 100.
    float percent = count > 1 ? (index + 1) * 100.0f / (count + 1) : 50.0f;
    if (SwitchedOff(percent)) return PROGRESS_OFF;
    CTxt shown;
    if (text && *text)
        shown.Format("%.1f\t%d of %d - %s", percent, index + 1, count, text);
    else
        shown.Format("%.1f\t%d of %d", percent, index + 1, count);
    return Report(percent, shown);
}

int ShowProgressPct(const char* text, float percent) {
    if (SwitchedOff(percent)) return PROGRESS_OFF;
    CTxt shown;
    if (text && *text)
        shown.Format("%.1f\t%s", percent, text);
    else
        shown.Format("%.1f\t%.1f%%", percent, percent);
    return Report(percent, shown);
}

void CloseProgress() {
    if (CProgressSink* sink = Sink()) sink->Close();
}

void SetProgressSink(CProgressSink* sink) {
    g_sink = sink;
}

const char* ProgressMessage(const char* text) {
    if (!text) return "";
    const char* tab = std::strchr(text, '\t');
    return tab ? tab + 1 : text;
}

void ResetProgressState() {
    g_off = false;
    g_trace = -1;
}

void CTermProgressSink::Show(float percent, const char* text) {
    const int width = 30;
    // Example: 50 percent fills 50 * 30 / 100 = 15 cells; above 100 the count is capped at the
    // width.
    int filled = static_cast<int>(percent * width / 100.0f);
    if (filled > width) filled = width;
    char bar[width + 1];
    for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[width] = 0;
    // Erase to the end of the line so a shorter message leaves nothing of the last one.
    std::fprintf(m_out, "\r[%s] %5.1f%% %.60s\033[K", bar, percent, ProgressMessage(text));
    std::fflush(m_out);
    m_drawn = true;
}

void CTermProgressSink::Close() {
    if (!m_drawn) return;
    std::fputs("\r\033[K", m_out);
    std::fflush(m_out);
    m_drawn = false;
}
