/*
 * Implements the headless host that answers when no toolkit host is installed. Message boxes are
 * logged, printed to standard error and answered with the style's default button; prompts cancel,
 * and the choosers report no change. GetUiHost returns the installed host or this default, and the
 * program title that message boxes use is kept here too.
 */
#include "Core/Runtime/UiHost.h"

#include <cstdio>
#include <string>

#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"

namespace {
CUiHost g_headless;
CUiHost* g_host = nullptr;
std::string g_title = "Chronotally";
}  // namespace

int CUiHost::DefaultButton(unsigned type) {
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    // Example: MB_YESNOCANCEL | MB_DEFBUTTON2 gives set 3 and def 1, so IDNO; a style or default
    // index out of range falls back to the first row or column.
    unsigned set = type & MB_TYPEMASK;
    if (set > 5) set = 0;
    unsigned def = (type & MB_DEFMASK) >> 8;
    if (def > 2) def = 0;
    return buttons[set][def];
}

int CUiHost::MessageBox(const char* text, const char* title, unsigned type) {
    const char* t = title ? title : GetProgramTitle();
    const char* s = text ? text : "";
    // The log reports an over-long text in a message box, which lands here again: keep the
    // logged text well inside the log's limit, and never log from a nested call.
    static thread_local bool inBox = false;
    if (!inBox) {
        inBox = true;
        LOGTRACE("UiHost", 1, "%.200s: %.9000s", t, s);
        inBox = false;
    }
    std::fprintf(stderr, "%s: %s\n", t, s);
    return DefaultButton(type);
}

int CUiHost::Prompt(const char*, const char*, CTxt&) {
    return IDCANCEL;
}
int CUiHost::PromptFields(CPromptRequest& request) {
    std::vector<std::string> answers;
    for (const CPromptField& field : request.fields) {
        // A list field offers its first item, or an empty text when it has none.
        CTxt value(field.kind == PROMPT_LIST ? (field.items.empty() ? "" : field.items[0].c_str())
                                             : field.value.c_str());
        // Answers are collected first and written back only after every field got IDOK, so a
        // cancel leaves all values unchanged.
        if (Prompt(request.title.c_str(), field.label.c_str(), value) != IDOK) return IDCANCEL;
        answers.emplace_back(static_cast<const char*>(value));
    }
    for (size_t i = 0; i < answers.size(); ++i) request.fields[i].value = answers[i];
    return IDOK;
}
int CUiHost::ChooseColor(COLORREF&) {
    return 0;
}
int CUiHost::ChooseFont(CFontDesc&) {
    return 0;
}
void CUiHost::SetWaitCursor(int) {}
void CUiHost::SetStatusText(const char*) {}
void CUiHost::Invalidate() {}

CUiHost& GetUiHost() {
    return g_host ? *g_host : g_headless;
}
void SetUiHost(CUiHost* host) {
    g_host = host;
}

const char* GetProgramTitle() {
    return g_title.c_str();
}
void SetProgramTitle(const char* title) {
    g_title = title ? title : "";
}
