// CHistoryText read from its file as far as needed (line by line, in parts on several
// threads) agrees with the same text held whole: lines, line starts, intervals of a window.
// A file cut short while open is read as far as it goes, never past its end.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "Core/Text/Txt.h"
#include "Tracker/EventRangeIndex.h"
#include "Tracker/IntervalEdits.h"
#include "tests/support/DateTimeSupport.h"
#include "tests/support/TestSupport.h"

namespace {

const char kHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath\r\n";

CHLXDateTime Minute(int minutes) {
    CHLXDateTime t;
    t.SetDT(static_cast<unsigned>(CHLXDateTime::GetDateMDY(2008, 3, 1)),
            static_cast<unsigned>(CHLXDateTime::GetTimeHMS(0, 0, 0)));
    t.ShiftTime(minutes * 60);
    return t;
}

// Over 8 MB, so that a pass runs in parts: two users taking turns, now and then a user name
// or an item in quotes, a Login line, a line longer than the reader's chunk, and a last line
// without its line end.
std::string LongHistory() {
    std::string text = kHeader;
    for (int i = 0; text.size() < (9u << 20); ++i) {
        CHistoryInterval iv;
        iv.user = i % 1000 == 7 ? "ann, b" : (i % 2 ? "anna" : "user1");
        const std::string path = i % 997 == 3 ? "Work/E, mail/" : "Work/Email/";
        iv.path = path.c_str();
        iv.category = "Work";
        iv.level = 1;
        iv.rate = 12.5f;
        iv.start = Minute(i * 3);
        iv.end = Minute(i * 3 + 5);
        text += IntervalLine(iv);
        if (i == 40000) text += "user1,,Login,3/2/2008 08:00:00,,0,0,0,SYSTEM,,Login\r\n";
        if (i == 50000) text += "user1,Work," + std::string(300000, 'x') + "\r\n";
    }
    return text + "user1,Work,Email,3/2/2008 08:00:00,3/2/2008 09";
}

std::vector<std::string> Described(const std::vector<CHistoryInterval>& list) {
    std::vector<std::string> out;
    for (const CHistoryInterval& iv : list)
        out.push_back(std::to_string(iv.line) + " " + iv.user.c_str() + " " + iv.path.c_str() +
                      " " + std::to_string(EventTimeKey(iv.start)) + "-" +
                      std::to_string(EventTimeKey(iv.end)));
    return out;
}

class HistoryTextTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        text = LongHistory();
        path = home.File("long.csv");
        WriteFileText(path, text);
        whole.SetText(text);
    }

    void Open(CHistoryText& h) {
        CTxt error;
        ASSERT_EQ(h.Read(path.c_str(), error), 0);
        ASSERT_EQ(h.Descriptor() >= 0, true);
    }

    std::string text, path;
    CHistoryText whole;
    CScopedTimeZone zone{"UTC"};
};

TEST_F(HistoryTextTest, ReadAsNeededAgreesWithTheWholeText) {
    const int count = whole.LineCount();
    std::vector<int> probes = {0, 1, 2, 4095, 4096, 4097, count / 2, count - 2, count - 1, count};
    for (int i = 3; i < count; i += 7919) probes.push_back(i);
    // Line starts found by walking from the marks, in a file not yet passed over.
    {
        CHistoryText h;
        Open(h);
        for (const int i : probes) {
            size_t a = 0, b = 0;
            ASSERT_TRUE(whole.LineStart(i, a));
            ASSERT_TRUE(h.LineStart(i, b)) << i;
            EXPECT_EQ(a, b) << i;
            EXPECT_EQ(whole.Line(i), h.Line(i)) << i;
        }
        size_t at = 0;
        EXPECT_FALSE(h.LineStart(count + 1, at));
        EXPECT_EQ(h.LineCount(), count);
        EXPECT_EQ(h.Line(count), "");
    }
    // The intervals of windows, of one user and of all, then line starts from the marks
    // the pass in parts left.
    const struct {
        const char* user;
        int from, to;  // minutes
    } windows[] = {{"user1", 150000, 150010},
                   {"anna", 0, 40},
                   {nullptr, 300000, 300030},
                   {"ann, b", 0, 10000000},
                   {"nobody", 0, 10000000}};
    for (const auto& w : windows) {
        CHistoryText h;
        Open(h);
        const auto lazy = Described(h.IntervalsBetween(w.user, Minute(w.from), Minute(w.to)));
        EXPECT_EQ(lazy, Described(whole.IntervalsBetween(w.user, Minute(w.from), Minute(w.to))))
            << (w.user ? w.user : "all");
        EXPECT_EQ(lazy.empty(), std::string(w.user ? w.user : "") == "nobody");
        for (const int i : probes) {
            size_t a = 0, b = 0;
            ASSERT_TRUE(whole.LineStart(i, a));
            ASSERT_TRUE(h.LineStart(i, b)) << i;
            EXPECT_EQ(a, b) << i;
        }
    }
    CHistoryText h;
    Open(h);
    EXPECT_EQ(Described(h.Intervals()), Described(whole.Intervals()));
}

TEST_F(HistoryTextTest, AFileCutShortWhileOpenIsReadNoFurther) {
    CHistoryText h;
    Open(h);
    ASSERT_EQ(truncate(path.c_str(), 1000), 0);
    size_t at = 0;
    EXPECT_FALSE(h.LineStart(whole.LineCount() / 2, at));
    EXPECT_EQ(h.Line(whole.LineCount() / 2), "");
    EXPECT_TRUE(h.IntervalsBetween(nullptr, Minute(0), Minute(10000000)).empty());
    std::string bytes;
    EXPECT_FALSE(h.Bytes(2000, 10, bytes));
    EXPECT_TRUE(h.Bytes(0, 10, bytes));
    EXPECT_EQ(bytes, text.substr(0, 10));
}

}  // namespace
