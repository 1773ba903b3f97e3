// Statistics ranges: the date arithmetic on fixed days, their names, the Lookback setting and
// the range command.

#include <gtest/gtest.h>

#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/Text/Txt.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

std::string Text17(const CHLXDateTime& t) {
    CTxt out;
    t.GetTxt(out, 17);
    return static_cast<const char*>(out);
}

std::string Lookback() {
    std::string value;
    if (!IniFindValue("KRNMgr", "Lookback", value, nullptr)) return "(missing)";
    return value;
}

struct RangeCase {
    int y, m, d;  // today (at 14:30:00)
    int index;
    const char* start;
    const char* end;
};

// Wednesday 12 March 2008 unless said otherwise.
const RangeCase kRanges[] = {
    {2008, 3, 12, 0, "03/12/2008 00:00:00", "03/13/2008 23:59:59"},  // ends tomorrow
    {2008, 3, 12, 1, "03/11/2008 00:00:00", "03/12/2008 23:59:59"},  // yesterday and today
    {2008, 3, 12, 2, "03/11/2008 00:00:00", "03/13/2008 23:59:59"},
    {2008, 3, 12, 3, "03/10/2008 00:00:00", "03/13/2008 23:59:59"},
    {2008, 3, 12, 4, "03/03/2008 00:00:00", "03/09/2008 23:59:59"},
    {2008, 3, 12, 5, "03/03/2008 00:00:00", "03/13/2008 23:59:59"},
    {2008, 3, 12, 6, "03/01/2008 00:00:00", "03/13/2008 23:59:59"},
    {2008, 3, 12, 7, "02/01/2008 00:00:00", "02/29/2008 23:59:59"},  // leap year
    {2008, 3, 12, 8, "01/01/2008 00:00:00", "03/13/2008 23:59:59"},
    {2008, 3, 12, 9, "10/01/2007 00:00:00", "12/31/2007 23:59:59"},
    {2008, 3, 12, 10, "01/01/2008 00:00:00", "03/13/2008 23:59:59"},
    {2008, 3, 12, 11, "01/01/2007 00:00:00", "12/31/2007 23:59:59"},
    {2008, 3, 12, 12, "01/01/1900 00:00:00", "03/13/2008 23:59:59"},
    {2008, 3, 12, 14, "03/10/2008 00:00:00", "03/13/2008 23:59:59"},  // Lookback default: 3
    {2008, 3, 12, 15, "03/12/2008 00:00:00", "03/13/2008 23:59:59"},  // unknown: today
    // Week edges: a Sunday belongs to the week that began the Monday before.
    {2008, 3, 16, 3, "03/10/2008 00:00:00", "03/17/2008 23:59:59"},
    {2008, 3, 16, 4, "03/03/2008 00:00:00", "03/09/2008 23:59:59"},
    {2008, 3, 10, 3, "03/10/2008 00:00:00", "03/11/2008 23:59:59"},
    // Month, quarter and year edges.
    {2007, 3, 15, 7, "02/01/2007 00:00:00", "02/28/2007 23:59:59"},
    {2008, 5, 31, 7, "04/01/2008 00:00:00", "04/30/2008 23:59:59"},
    {2008, 1, 1, 1, "12/31/2007 00:00:00", "01/01/2008 23:59:59"},
    {2008, 1, 1, 7, "12/01/2007 00:00:00", "12/31/2007 23:59:59"},
    {2008, 1, 1, 9, "10/01/2007 00:00:00", "12/31/2007 23:59:59"},
    {2008, 12, 31, 0, "12/31/2008 00:00:00", "01/01/2009 23:59:59"},
    {2008, 12, 31, 8, "10/01/2008 00:00:00", "01/01/2009 23:59:59"},
    {2008, 9, 30, 9, "04/01/2008 00:00:00", "06/30/2008 23:59:59"},
};

class Ranges : public HomeTest {
  protected:
    void SetUp() override {
        ResetAppDirCache();  // the settings file of this test's home
        SetProgramName("KRNMgr");
    }
};

TEST_F(Ranges, EveryRangeOnFixedDays) {
    for (const RangeCase& tc : kRanges) {
        SCOPED_TRACE(testing::Message()
                     << tc.m << "/" << tc.d << "/" << tc.y << " index " << tc.index);
        CFixedClock clock(LocalTime(tc.y, tc.m, tc.d, 14, 30, 0));
        CTrackerModel model;
        CHLXDateTime start, end;
        EXPECT_EQ(model.ComputeRange(tc.index, start, end), 0);
        EXPECT_EQ(Text17(start), tc.start);
        EXPECT_EQ(Text17(end), tc.end);
    }
}

TEST_F(Ranges, Names) {
    const struct {
        int index;
        const char* name;
    } cases[] = {{0, "Today"},
                 {2, "Yesterday+Today"},
                 {5, "Prev Week+This Week"},
                 {12, "All Data"},
                 {13, "Custom Date Range"},
                 {14, "Current Setting"},
                 {15, "Rng?15"},
                 {-1, "Rng?-1"}};
    for (const auto& tc : cases) {
        CTxt name;
        EXPECT_EQ(CTrackerModel::GetRangeName(tc.index, name), static_cast<int>(strlen(tc.name)));
        EXPECT_STREQ(name, tc.name);
    }
}

TEST_F(Ranges, CustomRangeRoundTripsThroughLookback) {
    CFixedClock clock(LocalTime(2008, 4, 20, 10, 0, 0));
    CScriptedUiHost ui;
    {
        CTrackerModel model;
        ui.fieldsAnswers.push_back({IDOK, "03/01/2008 00:00:00\t3/31/2008 23:59:59"});
        EXPECT_EQ(model.RangeCommand(CTrackerModel::RANGE_CUSTOM), 0);
        ASSERT_EQ(ui.fieldsPrompts.size(), 1u);
        const CPromptRequest& asked = ui.fieldsPrompts[0];
        EXPECT_EQ(asked.title, "Enter Custom Date Range");
        ASSERT_EQ(asked.fields.size(), 2u);
        EXPECT_EQ(asked.fields[0].label, "Start Date:");
        EXPECT_EQ(asked.fields[1].width, 20);
        // The prompt starts from the range in force: today's.
        EXPECT_EQ(asked.fields[0].value, "04/20/2008 00:00:00");
        EXPECT_EQ(asked.fields[1].value, "04/21/2008 23:59:59");
        EXPECT_EQ(Text17(model.rangeStart), "03/01/2008 00:00:00");
        EXPECT_EQ(Text17(model.rangeEnd), "03/31/2008 23:59:59");
        EXPECT_EQ(Lookback(), "13|03/01/2008 00:00:00|03/31/2008 23:59:59|");

        // The View menu asks for its check marks: only the custom range is ticked, and
        // asking writes nothing.
        for (int i = 0; i < CTrackerModel::RANGE_COUNT; ++i)
            EXPECT_EQ(model.IsCurrentRange(i), i == CTrackerModel::RANGE_CUSTOM ? 1 : 0) << i;
        EXPECT_EQ(Lookback(), "13|03/01/2008 00:00:00|03/31/2008 23:59:59|");

        // Cancelling the prompt changes nothing.
        EXPECT_EQ(model.RangeCommand(CTrackerModel::RANGE_CUSTOM), 1);
        EXPECT_EQ(Lookback(), "13|03/01/2008 00:00:00|03/31/2008 23:59:59|");
    }
    // The next start replays it.
    CTrackerModel model;
    model.SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);
    EXPECT_EQ(Text17(model.rangeStart), "03/01/2008 00:00:00");
    EXPECT_EQ(Text17(model.rangeEnd), "03/31/2008 23:59:59");
    EXPECT_EQ(Lookback(), "13|03/01/2008 00:00:00|03/31/2008 23:59:59|");
}

TEST_F(Ranges, CustomRangeAnswersAreReadOrExplained) {
    CFixedClock clock(LocalTime(2026, 12, 10, 9, 0, 0));
    const struct {
        const char* answer;
        int rc;
        const char* range;  // start - end, or the start of the message
    } cases[] = {
        {"12/10/2026\t12/10/2026", 0, "12/10/2026 00:00:00 - 12/10/2026 23:59:59"},
        {" 12/1/2026 08:30 \t12/10/2026 17:00", 0, "12/01/2026 08:30:00 - 12/10/2026 17:00:00"},
        {"today\ttoday", 0, "12/10/2026 00:00:00 - 12/10/2026 23:59:59"},
        {"0\t12/10/2026", -1, "The Start Date '0' is not a date."},
        {"12/1/2026\t000000", -1, "The End Date '000000' is not a date."},
        {"2/30/2026\t3/1/2026", -1, "The Start Date '2/30/2026' is not a date."},
        {"12/1/2026", -1, "The End Date is missing."},
        {"12/1/2026 25:00\t12/2/2026", -2, "The time of the Start Date '12/1/2026 25:00'"},
        {"12/10/2026\t12/1/2026", -3,
         "The End Date 12/01/2026 23:59:59 lies before the Start Date 12/10/2026 00:00:00."},
    };
    for (const auto& c : cases) {
        CHLXDateTime s, e;
        CTxt problem;
        const int rc = ReadCustomRange(c.answer, s, e, problem);
        EXPECT_EQ(rc, c.rc) << c.answer;
        const std::string got = rc == 0 ? Text17(s) + " - " + Text17(e) : std::string(problem);
        EXPECT_EQ(got.rfind(c.range, 0), 0u) << c.answer << " gave " << got;
    }
}

// A wrong answer is explained and the prompt comes back with what was typed; nothing wrong
// is ever stored.
TEST_F(Ranges, CustomRangePromptAsksAgainAfterAWrongAnswer) {
    CFixedClock clock(LocalTime(2026, 12, 10, 9, 0, 0));
    CScriptedUiHost ui;
    CTrackerModel model;
    ui.fieldsAnswers.push_back({IDOK, "0\t12/10/2026"});
    ui.fieldsAnswers.push_back({IDOK, "12/10/2026\t12/10/2026"});
    EXPECT_EQ(model.RangeCommand(CTrackerModel::RANGE_CUSTOM), 0);
    ASSERT_EQ(ui.fieldsPrompts.size(), 2u);
    EXPECT_EQ(ui.fieldsPrompts[1].fields[0].value, "0");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind("The Start Date '0' is not a date.", 0), 0u);
    EXPECT_EQ(Lookback(), "13|12/10/2026 00:00:00|12/10/2026 23:59:59|");

    // Cancelled after a wrong answer: the range stays as it was.
    ui.fieldsAnswers.push_back({IDOK, "x\t"});
    EXPECT_EQ(model.RangeCommand(CTrackerModel::RANGE_CUSTOM), 1);
    EXPECT_EQ(Lookback(), "13|12/10/2026 00:00:00|12/10/2026 23:59:59|");
}

TEST_F(Ranges, LookbackReplaysFixedRangesFromToday) {
    CFixedClock clock(LocalTime(2008, 3, 12, 14, 30, 0));
    CTrackerModel model;

    // Nothing stored: the check mark is on "Today" and the setting stays absent.
    EXPECT_EQ(model.IsCurrentRange(0), 1);
    EXPECT_EQ(Lookback(), "(missing)");
    // Replaying writes the default back.
    model.SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);
    EXPECT_EQ(Lookback(), "3|||");
    EXPECT_EQ(Text17(model.rangeStart), "03/10/2008 00:00:00");

    // A fixed range stores its dates too, but they are computed afresh from today.
    EXPECT_EQ(model.RangeCommand(CTrackerModel::RANGE_PREV_MONTH), 0);
    EXPECT_EQ(Lookback(), "7|02/01/2008 00:00:00|02/29/2008 23:59:59|");
    clock.Advance(30 * 86400);  // 11 April
    model.SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);
    EXPECT_EQ(Text17(model.rangeStart), "03/01/2008 00:00:00");
    EXPECT_EQ(Text17(model.rangeEnd), "03/31/2008 23:59:59");

    // "Current Setting" stored as the index means today.
    IniWriteTxt("KRNMgr", "Lookback", "14|||");
    model.SetRangeAndCompute(CTrackerModel::RANGE_CURRENT, nullptr, nullptr);
    EXPECT_EQ(Text17(model.rangeStart), "04/11/2008 00:00:00");
    EXPECT_EQ(Text17(model.rangeEnd), "04/12/2008 23:59:59");
}

}  // namespace
