/*
 * Implements the helpers that isolate one test's process state: a temporary home folder that is
 * also the working folder, TZ and other environment variables, the CClock seam, and the UI host
 * installed through SetUiHost. Each of these objects saves the old state in its constructor and
 * puts it back in its destructor. The remaining functions read and write files, count substrings,
 * run shell commands and wait for child processes.
 */
#include "tests/support/TestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Core/DateTime/Clock.h"
#include "Core/Text/Txt.h"

// mkdtemp fills in the XXXXXX of tmpl in place, so tmpl must be a writable array. The old working
// folder is saved so the destructor can return to it before deleting this one.
CTempHome::CTempHome() {
    char tmpl[] = "/tmp/chronotally-test-XXXXXX";
    char* dir = mkdtemp(tmpl);
    if (!dir) throw std::runtime_error("mkdtemp failed");
    m_path = dir;
    setenv("CHRONOTALLY_HOME", m_path.c_str(), 1);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) m_oldCwd = cwd;
    if (chdir(m_path.c_str()) != 0) throw std::runtime_error("chdir failed");
}

CTempHome::~CTempHome() {
    // The chdir result is checked only to consume it; if it fails, the folder is still removed.
    if (!m_oldCwd.empty() && chdir(m_oldCwd.c_str()) != 0) {
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A value of -1 lets mktime decide whether daylight saving applies. mktime also normalises
    // fields that are out of range, so day 32 of month 1 becomes February 1.
    t.tm_isdst = -1;
    return mktime(&t);
}

CScopedTimeZone::CScopedTimeZone(const char* tz) {
    if (const char* old = getenv("TZ")) {
        m_old = old;
        m_hadOld = true;
    }
    setenv("TZ", tz, 1);
    // tzset makes later mktime and localtime calls use the new TZ.
    tzset();
}

CScopedTimeZone::~CScopedTimeZone() {
    if (m_hadOld)
        setenv("TZ", m_old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

CScopedEnv::CScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) {
        m_old = old;
        m_hadOld = true;
    }
    // A null value removes the variable for the lifetime of this object.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

CScopedEnv::~CScopedEnv() {
    if (m_hadOld)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

CFixedClock::CFixedClock(time_t at, int ms) {
    CClock::SetFixed(at, ms);
}
CFixedClock::~CFixedClock() {
    CClock::UseSystem();
}
void CFixedClock::Advance(int seconds, int ms) {
    CClock::Advance(seconds, ms);
}

CScriptedUiHost::CScriptedUiHost() {
    SetUiHost(this);
}
CScriptedUiHost::~CScriptedUiHost() {
    SetUiHost(nullptr);
}

int CScriptedUiHost::MessageBox(const char* text, const char* title, unsigned type) {
    boxes.push_back({text ? text : "", title ? title : "", type});
    if (answers.empty()) return DefaultButton(type);
    int r = answers.front();
    answers.pop_front();
    return r;
}

int CScriptedUiHost::Prompt(const char*, const char* label, CTxt& value) {
    prompts.push_back(label ? label : "");
    if (promptAnswers.empty()) return IDCANCEL;
    value = promptAnswers.front().c_str();
    promptAnswers.pop_front();
    return IDOK;
}

int CScriptedUiHost::PromptFields(CPromptRequest& request) {
    fieldsPrompts.push_back(request);
    if (fieldsAnswers.empty()) return IDCANCEL;
    FieldsAnswer answer = fieldsAnswers.front();
    fieldsAnswers.pop_front();
    // A button other than IDOK is passed through and leaves the fields untouched.
    if (answer.button != IDOK) return answer.button;
    size_t pos = 0;
    // Values are handed to the fields in order, split on tabs. With three fields and "a\tb", pos
    // goes 0, 2, 3, so the fields get "a", "b" and "". Any values beyond the field count are
    // dropped.
    for (CPromptField& field : request.fields) {
        size_t tab = answer.values.find('\t', pos);
        field.value =
            answer.values.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos);
        pos = tab == std::string::npos ? answer.values.size() : tab + 1;
    }
    return IDOK;
}

int CScriptedUiHost::ChooseColor(COLORREF& rgb) {
    ++colorRequests;
    if (colorAnswers.empty()) return 0;
    rgb = colorAnswers.front();
    colorAnswers.pop_front();
    return 1;
}

int CScriptedUiHost::ChooseFont(CFontDesc& font) {
    fontRequests.push_back(font);
    if (fontAnswers.empty()) return 0;
    font = fontAnswers.front();
    fontAnswers.pop_front();
    return 1;
}

void CScriptedUiHost::SetWaitCursor(int on) {
    waitCursor.push_back(on);
}
void CScriptedUiHost::SetStatusText(const char* text) {
    statusTexts.push_back(text ? text : "");
}
void CScriptedUiHost::Invalidate() {
    ++invalidations;
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    // Each search restarts one past the last match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

int RunCommandOutput(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int status = pclose(pipe);
    // A command ended by a signal yields -1 rather than an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int WaitExit(int pid, int seconds) {
    int status = 0;
    // Polls every 100 ms, so 3 seconds means 30 polls. On timeout the child is killed and reaped,
    // leaving no zombie.
    for (int i = 0; i < seconds * 10; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}
