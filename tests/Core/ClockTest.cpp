/*
 * Tests the settable clock and the message-box host. A CFixedClock object fixes the time and can
 * advance it, and UseSystem returns to the real time. DefaultButton picks an answer from the box
 * style, and a scripted host records each box and hands out queued answers.
 */
#include "Core/DateTime/Clock.h"

#include <gtest/gtest.h>

#include "Core/Runtime/UiHost.h"
#include "tests/support/TestSupport.h"

TEST(Clock, FixedClockAdvancesAndCarriesMilliseconds) {
    CFixedClock clock(1'000'000'000, 900);
    EXPECT_EQ(CClock::Now().sec, 1'000'000'000);
    EXPECT_EQ(CClock::Now().ms, 900);
    // Adding 250 ms to 900 ms makes 1150 ms, which carries one second: 2 + 1 seconds are added and
    // 150 ms remain.
    clock.Advance(2, 250);
    EXPECT_EQ(CClock::Now().sec, 1'000'000'003);
    EXPECT_EQ(CClock::Now().ms, 150);
}

TEST(Clock, SystemClockWhenNotFixed) {
    CClock::UseSystem();
    EXPECT_FALSE(CClock::IsFixed());
    EXPECT_NEAR(static_cast<double>(CClock::NowUnix()), static_cast<double>(time(nullptr)), 2.0);
}

// The first button of the style is the default unless MB_DEFBUTTON2 or MB_DEFBUTTON3 picks the
// second or third. An icon flag does not change the choice.
TEST(UiHost, DefaultButtonFollowsStyle) {
    struct Case {
        unsigned type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const Case& c : cases) EXPECT_EQ(CUiHost::DefaultButton(c.type), c.expected) << c.type;
}

// While the host exists, GetUiHost sends boxes to it. It answers from its queue, and once the
// queue is empty it uses the style's default button, which is IDYES for MB_YESNO.
TEST(UiHost, ScriptedHostRecordsAndAnswers) {
    CScriptedUiHost host;
    host.answers.push_back(IDNO);
    EXPECT_EQ(GetUiHost().MessageBox("Delete?", "KRNMgr", MB_YESNO), IDNO);
    EXPECT_EQ(GetUiHost().MessageBox("Again?", "KRNMgr", MB_YESNO), IDYES);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "Delete?");
}
