/*
 * Tests the process-wide UI host that GetUiHost returns. Without a window, message boxes answer
 * without asking and log the call, while Prompt, ChooseColor and ChooseFont change nothing. A
 * CScriptedUiHost instead replays queued answers while it exists. The fixture resets the app-dir
 * cache and the log state, then routes log output through Echo into g_logged, so each test sees
 * only its own entries. TearDown removes the echo again.
 */
#include "Core/Runtime/UiHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Log.h"
#include "Core/Text/Txt.h"
#include "tests/support/TestSupport.h"

namespace {

// Each entry has the form "category|level|text".
std::vector<std::string> g_logged;
void Echo(const char* category, const char* text, int level) {
    g_logged.push_back(std::string(category) + "|" + std::to_string(level) + "|" + text);
}

class UiHost : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        ResetLogState();
        g_logged.clear();
        SetLogEcho(Echo);
    }
    void TearDown() override { SetLogEcho(nullptr); }
};

}  // namespace

TEST_F(UiHost, HeadlessAnswersTheDefaultButtonAndLogs) {
    struct Case {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
    };
    // The headless answer is the button chosen by MB_DEFBUTTONn, otherwise the first button of the
    // set. Each box logs one line at level 1, written as "title: text".
    for (const Case& c : cases)
        EXPECT_EQ(GetUiHost().MessageBox("Save?", "Title", c.type), c.answer);
    ASSERT_EQ(g_logged.size(), std::size(cases));
    EXPECT_EQ(g_logged[0], "UiHost|1|Title: Save?");

    // A null title falls back to the program title, and CR LF in the text is logged as "++". The
    // title is set back afterwards because it is process-wide state.
    SetProgramTitle("Chronotally (KRNMgr)");
    GetUiHost().MessageBox("a\r\nb", nullptr, MB_OK);
    EXPECT_EQ(g_logged.back(), "UiHost|1|Chronotally (KRNMgr): a++b");
    SetProgramTitle("Chronotally");
}

TEST_F(UiHost, HeadlessLogsAnOverlongTextOnce) {
    std::string text(LOG_TEXT_MAX + 500, 'x');
    EXPECT_EQ(GetUiHost().MessageBox(text.c_str(), "T", MB_OK), IDOK);
    ASSERT_EQ(g_logged.size(), 1u);
    // A text longer than LOG_TEXT_MAX still produces exactly one log entry.
    EXPECT_EQ(g_logged[0].rfind("UiHost|1|T: xxx", 0), 0u);
}

TEST_F(UiHost, HeadlessRequestsChangeNothing) {
    CTxt value = "start";
    COLORREF rgb = RGB(1, 2, 3);
    CFontDesc font;
    font.face = "Courier New";
    CFontDesc before = font;
    CUiHost& ui = GetUiHost();
    EXPECT_EQ(ui.Prompt("T", "Name", value), IDCANCEL);
    EXPECT_STREQ(value, "start");
    EXPECT_EQ(ui.ChooseColor(rgb), 0);
    EXPECT_EQ(rgb, RGB(1, 2, 3));
    EXPECT_EQ(ui.ChooseFont(font), 0);
    EXPECT_EQ(font, before);
}

TEST_F(UiHost, ScriptedHostIsInstalledAndRemoved) {
    {
        CScriptedUiHost ui;
        // answers and fontAnswers are consumed in order. Once fontAnswers is empty, ChooseFont
        // returns 0, and fontRequests records every call.
        ui.answers.push_back(IDNO);
        CFontDesc bold;
        bold.weight = 700;
        ui.fontAnswers.push_back(bold);
        EXPECT_EQ(GetUiHost().MessageBox("q", "t", MB_YESNO), IDNO);
        CFontDesc font;
        EXPECT_EQ(GetUiHost().ChooseFont(font), 1);
        EXPECT_EQ(font.weight, 700);
        EXPECT_EQ(GetUiHost().ChooseFont(font), 0);
        EXPECT_EQ(ui.fontRequests.size(), 2u);
        EXPECT_TRUE(g_logged.empty());  // the scripted host does not log
    }
    // Leaving the scope removes the scripted host, so the headless default IDYES comes back.
    EXPECT_EQ(GetUiHost().MessageBox("q", "t", MB_YESNO), IDYES);  // headless again
}
