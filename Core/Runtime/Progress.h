#pragma once
// Progress reporting for long operations. The callers' percentages, texts and results are
// those of the system's progress-window protocol; the window itself is an in-process sink
// that the program installs (the Qt programs install a progress dialog). Without one, a bar
// is drawn on standard error when it is a terminal, and nothing happens otherwise.
//
// Texts handed to a sink have the protocol's form "<percent>\t<message>" ("50.0\t2 of 3 - x");
// ProgressMessage gives the part after the tab. A sink is called on the reporting thread (the
// sample generator reports from its worker): a toolkit sink hands the call to its GUI thread.
// The switch-off state is process-wide and unlocked, like the rest of this module.

#include <cstdio>

class CProgressSink {
  public:
    virtual ~CProgressSink() = default;
    // percent is 0 or more; text as described above.
    virtual void Show(float percent, const char* text) = 0;
    virtual void Close() = 0;
};

// Results of ShowProgressStep and ShowProgressPct.
enum {
    PROGRESS_SHOWN = 0,
    PROGRESS_CLOSED = 1,
    PROGRESS_OFF = 99,
    // The outside progress window did not appear. An in-process sink is always there, so this
    // is never returned; callers keep their handling of it.
    PROGRESS_NOT_SHOWN = -1,
};

// percent = (index + 1) * 100 / (count + 1) when count > 1, else 50. A percent of 0 or more
// is shown as "%.1f\t%d of %d - %s" (percent, index + 1, count, text) or "%.1f\t%d of %d"
// without a text; below 0 the progress closes (1); below -100 reporting is switched off for
// the rest of the process (99, as every later call). When the setting SYS/TraceProgress is
// YES (read once per process, default NO) the shown text is also logged in category
// "ShowUpd" at level 4.
int ShowProgressStep(const char* text, int index, int count);
// As ShowProgressStep with the percent given; shown as "%.1f\t%s" (percent, text) or
// "%.1f\t%.1f%%" (percent, percent) without a text.
int ShowProgressPct(const char* text, float percent);
// Closes the progress display.
void CloseProgress();

// Installs sink (not owned); null returns to the default (terminal bar or nothing).
void SetProgressSink(CProgressSink* sink);
// The message part of a sink text: after the first tab, or the whole text.
const char* ProgressMessage(const char* text);

// Returns to the state at process start: reporting on, setting not yet read (tests).
void ResetProgressState();

// The default sink's bar: "\r[#####.....]  50.0% message" rewritten in place on out,
// cleared by Close.
class CTermProgressSink : public CProgressSink {
  public:
    explicit CTermProgressSink(FILE* out) : m_out(out) {}
    void Show(float percent, const char* text) override;
    void Close() override;

  private:
    FILE* m_out;
    bool m_drawn = false;
};
