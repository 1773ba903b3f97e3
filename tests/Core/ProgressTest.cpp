/*
 * Drives the progress functions through a recording sink and checks the percentages, texts and
 * return codes, the value that switches progress off, the TraceProgress setting that copies shown
 * texts to the log, and the terminal bar's output. Each Progress test resets the app dir cache,
 * log and progress state before installing its sink and log echo, and TearDown removes both.
 */
#include "Core/Runtime/Progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Runtime/Log.h"
#include "tests/support/TestSupport.h"

namespace {

struct CRecordingSink : CProgressSink {
    std::vector<std::pair<float, std::string>> shown;
    int closed = 0;
    void Show(float percent, const char* text) override { shown.emplace_back(percent, text); }
    void Close() override { ++closed; }
};

std::vector<std::string> g_logged;
// Flattens each echoed entry to category|level|text so whole entries can be compared.
void Echo(const char* category, const char* text, int level) {
    g_logged.push_back(std::string(category) + "|" + std::to_string(level) + "|" + text);
}

class Progress : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();
        ResetLogState();
        ResetProgressState();
        SetProgressSink(&sink);
        g_logged.clear();
        SetLogEcho(Echo);
    }
    void TearDown() override {
        SetLogEcho(nullptr);
        SetProgressSink(nullptr);
    }
    CRecordingSink sink;
};

}  // namespace

// Step k of n shows (k + 1) / (n + 1) percent and "k+1 of n": step 1 of 3 gives 2 / 4, 50%. The
// text is the percent with one decimal, a tab, then the message; an empty or null label drops " -
// label", and a null text shows the percent itself.
TEST_F(Progress, StepAndPercentTexts) {
    EXPECT_EQ(ShowProgressStep("x", 0, 1), PROGRESS_SHOWN);
    EXPECT_EQ(ShowProgressStep("x", 1, 3), PROGRESS_SHOWN);
    EXPECT_EQ(ShowProgressStep(nullptr, 0, 2), PROGRESS_SHOWN);
    EXPECT_EQ(ShowProgressStep("", 3, 4), PROGRESS_SHOWN);
    EXPECT_EQ(ShowProgressPct("Loading", 12.34f), PROGRESS_SHOWN);
    EXPECT_EQ(ShowProgressPct(nullptr, 7.5f), PROGRESS_SHOWN);
    std::vector<std::pair<float, std::string>> want = {
        {50.0f, "50.0\t1 of 1 - x"}, {50.0f, "50.0\t2 of 3 - x"}, {100.0f / 3, "33.3\t1 of 2"},
        {80.0f, "80.0\t4 of 4"},     {12.34f, "12.3\tLoading"},   {7.5f, "7.5\t7.5%"},
    };
    ASSERT_EQ(sink.shown.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(sink.shown[i].first, want[i].first) << i;
        EXPECT_EQ(sink.shown[i].second, want[i].second) << i;
    }
    // ProgressMessage returns the part after the tab.
    EXPECT_STREQ(ProgressMessage(sink.shown[1].second.c_str()), "2 of 3 - x");
    EXPECT_EQ(sink.closed, 0);
}

// -1 and -100 close the display; below -100 progress switches off, and afterwards each call
// returns PROGRESS_OFF and reaches neither Show nor Close.
TEST_F(Progress, NegativeClosesAndBelowMinus100SwitchesOff) {
    EXPECT_EQ(ShowProgressPct("done", -1), PROGRESS_CLOSED);
    EXPECT_EQ(ShowProgressPct("done", -100), PROGRESS_CLOSED);
    EXPECT_EQ(sink.closed, 2);
    EXPECT_TRUE(sink.shown.empty());

    EXPECT_EQ(ShowProgressPct("x", -150), PROGRESS_OFF);
    EXPECT_EQ(ShowProgressPct("x", 40), PROGRESS_OFF);
    EXPECT_EQ(ShowProgressStep("x", 1, 3), PROGRESS_OFF);
    EXPECT_EQ(ShowProgressPct("x", -1), PROGRESS_OFF);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(sink.closed, 2);
}

TEST_F(Progress, TracedOnlyWhenSwitchedOn) {
    ShowProgressPct("quiet", 10);
    std::string v;
    // The first call writes TraceProgress=NO when the setting is missing, and with NO nothing is
    // logged.
    ASSERT_EQ(IniFindValue("SYS", "TraceProgress", v, nullptr), 1);  // the default is written
    EXPECT_EQ(v, "NO");
    EXPECT_TRUE(g_logged.empty());

    ResetProgressState();
    IniWriteYesNo("SYS", "TraceProgress", 1);
    ShowProgressStep("load", 1, 3);
    EXPECT_EQ(g_logged, (std::vector<std::string>{"ShowUpd|4|50.0\t2 of 3 - load"}));
}

TEST(ProgressTerminal, BarIsRedrawnInPlaceAndCleared) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    CTermProgressSink bar(f);
    bar.Close();  // nothing drawn: nothing to clear
    // The bar is 30 characters wide, so 50% fills 15 with #; each draw starts with a carriage
    // return and ends with an erase-to-end-of-line escape, and the percent is padded to width 5.
    // Close clears the line only once something was drawn.
    bar.Show(50, "50.0\thalf way");
    bar.Show(100, "100.0\tdone");
    bar.Close();
    std::string out(400, '\0');
    rewind(f);
    out.resize(fread(out.data(), 1, out.size(), f));
    fclose(f);
    EXPECT_EQ(out,
              "\r[###############...............]  50.0% half way\033[K"
              "\r[##############################] 100.0% done\033[K"
              "\r\033[K");
}
