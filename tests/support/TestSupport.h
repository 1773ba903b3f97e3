#pragma once
// Shared test helpers: an isolated home folder, a fixed clock, a scripted UI host.

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "Core/Runtime/UiHost.h"

// A fresh temporary folder set as CHRONOTALLY_HOME (and the working folder) for one test.
class CTempHome {
  public:
    CTempHome();
    ~CTempHome();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
    std::string m_oldCwd;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFileText(const std::string& path);
// Writes text to a file, replacing it.
void WriteFileText(const std::string& path, const std::string& text);
// How many times part occurs in text (overlapping ones too).
int CountOf(const std::string& text, const std::string& part);
// Runs command with the shell: its standard output in out and its exit code (-1 when it did
// not exit normally).
int RunCommandOutput(const std::string& command, std::string& out);
// Waits up to seconds for the child pid to end: its wait status, or -1 (it is then killed).
int WaitExit(int pid, int seconds);

// Seconds since the epoch of a local civil time (TZ of the process).
time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Sets TZ for the process and re-reads it; restores the old value on destruction.
class CScopedTimeZone {
  public:
    explicit CScopedTimeZone(const char* tz);
    ~CScopedTimeZone();

  private:
    std::string m_old;
    bool m_hadOld = false;
};

// Sets (or, with null, removes) an environment variable; restores it on destruction.
class CScopedEnv {
  public:
    CScopedEnv(const char* name, const char* value);
    ~CScopedEnv();

  private:
    std::string m_name, m_old;
    bool m_hadOld = false;
};

// Fixes the system clock seam for a test and returns to the system clock afterwards.
class CFixedClock {
  public:
    explicit CFixedClock(time_t at, int ms = 0);
    ~CFixedClock();
    void Advance(int seconds, int ms = 0);
};

// A UI host that records every request and answers from a script (default button when empty).
class CScriptedUiHost : public CUiHost {
  public:
    struct Box {
        std::string text, title;
        unsigned type;
    };
    CScriptedUiHost();            // installs itself
    ~CScriptedUiHost() override;  // restores the headless default

    int MessageBox(const char* text, const char* title, unsigned type) override;
    int Prompt(const char* title, const char* label, CTxt& value) override;
    int PromptFields(CPromptRequest& request) override;
    int ChooseColor(COLORREF& rgb) override;
    int ChooseFont(CFontDesc& font) override;
    void SetWaitCursor(int on) override;
    void SetStatusText(const char* text) override;
    void Invalidate() override;

    std::deque<int> answers;                // next message-box results
    std::deque<std::string> promptAnswers;  // next prompt answers (IDOK); empty: IDCANCEL
    std::deque<COLORREF> colorAnswers;      // next colours chosen; empty: cancelled
    std::deque<CFontDesc> fontAnswers;      // next fonts chosen; empty: cancelled
    std::vector<Box> boxes;                 // every message box shown
    std::vector<std::string> prompts;       // every prompt label
    struct FieldsAnswer {
        int button = IDOK;   // IDOK, IDCANCEL or a button id 1001-1999
        std::string values;  // with IDOK: one answer per field, separated by tabs
    };
    std::deque<FieldsAnswer> fieldsAnswers;     // next PromptFields results; empty: IDCANCEL
    std::vector<CPromptRequest> fieldsPrompts;  // every PromptFields request as it came in
    std::vector<CFontDesc> fontRequests;        // the font each chooser started from
    int colorRequests = 0;
    std::vector<int> waitCursor;  // every SetWaitCursor argument
    std::vector<std::string> statusTexts;
    int invalidations = 0;
};

// A test whose process runs in its own temporary home folder.
class HomeTest : public ::testing::Test {
  protected:
    CTempHome home;
};
