// The load-speed line reader must give exactly what ReadEventLine gives for every line, the
// tracker's own lines read on its short path and all others handed over; and its own date
// arithmetic must count seconds as GetDiffSec does.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Tracker/EventLineParse.h"

namespace {

struct Result {
    bool ok = false;
    CTaskEvent ev;
};

// ReadEventLine on the line as LoadEvents prepares it: without CRs, cut at the maximum.
Result General(const std::string& line) {
    std::string copy;
    for (char c : line)
        if (c != '\r' && copy.size() < static_cast<size_t>(kHistoryLineMax)) copy += c;
    Result r;
    r.ok = ReadEventLine(copy.data(), r.ev);
    return r;
}

void ExpectSame(const Result& fast, const Result& general) {
    ASSERT_EQ(fast.ok, general.ok);
    if (!fast.ok) return;
    const CTaskEvent& a = fast.ev;
    const CTaskEvent& b = general.ev;
    // Interned: the same text is the same pointer.
    EXPECT_EQ(a.userId.c_str(), b.userId.c_str());
    EXPECT_EQ(a.category.c_str(), b.category.c_str());
    EXPECT_EQ(a.itemPath.c_str(), b.itemPath.c_str());
    EXPECT_EQ(std::memcmp(&a.start, &b.start, 6), 0);
    EXPECT_EQ(std::memcmp(&a.end, &b.end, 6), 0);
    EXPECT_EQ(a.durationSeconds, b.durationSeconds);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(std::memcmp(&a.rate, &b.rate, sizeof(float)), 0) << a.rate << " " << b.rate;
}

// A line with the given start, end, level and rate fields.
std::string Line(const char* start, const char* end, const char* level = "2",
                 const char* rate = "") {
    return std::string("user1,Work,Project1,") + start + "," + end + ",30:15,1815," + level +
           ",BRANCH," + rate + ",Work/Project1/";
}

TEST(EventLineReader, GivesWhatReadEventLineGives) {
    const std::string longPath(kHistoryLineMax, 'p');
    const std::string cases[] = {
        // The tracker's own lines.
        "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,Work/"
        "Project1/",
        "user1,,Login,3/3/2008 09:00:00,,0,0,0,SYSTEM,,Login",
        "user1,,Logout,3/3/2008 09:00:00,3/3/2008 17:00:00,480:00,28800,0,SYSTEM,,Logout",
        "user1,Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,Work/"
        "Project1/\r",
        // Texts of every length class, and texts alike but for their middle.
        "a,ab,X,3/3/2008 09:00:00,,0,0,0,SYSTEM,,abc",
        "abcdefgh,abcdefghi,X,3/3/2008 09:00:00,,0,0,1,C,,Work/Email/Inbox/",
        "u,c,X,3/3/2008 09:00:00,,0,0,3,S,,Customer A/Project X/Sub 1/",
        "u,c,X,3/3/2008 09:00:00,,0,0,3,S,,Customer A/Project Y/Sub 1/",
        // Blanks, quotes, CRs inside, fewer and more fields, empty fields.
        " user1 , Work ,Project1, 3/3/2008 09:00:00 , 3/3/2008 09:30:15 ,x,1,2,B,,Work/P/",
        "\"Doe, Jane\",Work,Project1,3/3/2008 09:00:00,3/3/2008 09:30:15,30:15,1815,2,BRANCH,,"
        "Work/Project1/",
        "user1,Wo\"rk,P,3/3/2008 09:00:00,3/3/2008 09:30:15,1,1,2,B,,\"Work,Odd/\"",
        "us\rer1,Work,P,3/3/2008 09:00:00,3/3/2008 09:30:15,1,1,2,B,,Work/\r\r",
        "user1,Work,P,3/3/2008 09:00:00,3/3/2008 09:30:15,1,1,2,B,Work/",
        "user1,Work,P,3/3/2008 09:00:00,3/3/2008 09:30:15,1,1,2,B,,Work/,extra,more",
        "user1,Work,P,3/3/2008 09:00:00,3/3/2008 09:30:15,1,1,2,B,,",
        ",,,3/3/2008 09:00:00,,,,,,,",
        ",,,,,,,,,,",
        "",
        "just some text",
        // Dates: the short form and everything the general parser has to judge.
        Line("2/29/2008 00:00:00", "3/1/2008 00:00:00"),
        Line("2/29/2007 00:00:00", "3/1/2007 00:00:00"),
        Line("2/29/1900 00:00:00", "2/29/2000 00:00:00"),
        Line("4/31/2008 00:00:00", "4/30/2008 00:00:00"),
        Line("2/30/2008 10:00:00", ""),
        Line("13/1/2008 10:00:00", ""),
        Line("0/1/2008 10:00:00", ""),
        Line("3/0/2008 10:00:00", ""),
        Line("3/3/08 09:00:00", "3/3/08 10:00:00"),
        Line("2008-03-03 09:00:00", "2008-03-03 10:00:00"),
        Line("03/03/2008 09:00:00", "03/03/2008 9:5:7"),
        Line("3/3/2008 24:00:00", "3/3/2008 23:60:00"),
        Line("3/3/2008 09:00:60", "3/3/2008"),
        Line("3/3/2008 09:00", "3/3/2008 09:00:00 "),
        Line("003/3/2008 09:00:00", ""),
        Line("3/3/2/2008 09:00:00", "3//2008 09:00:00"),
        Line("12/31/2008 23:59:59", "1/1/2009 00:00:00"),
        Line("3/3/20080 09:00:00", ""),
        Line("12/31/1899 23:59:59", "1/1/1900 00:00:00"),
        Line("1/1/1900 00:00:00", "12/31/2155 23:59:59"),
        Line("12/31/2155 23:59:59", "1/1/1900 00:00:00"),
        Line("1/1/2156 00:00:00", ""),
        Line("3/3/2008 10:00:00", "3/3/2008 09:00:00"),
        Line("3/3/2008 10:00:00", "garbage"),
        Line("3/3/2008\t10:00:00", ""),
        Line("", "3/3/2008 10:00:00"),
        // Levels and rates.
        Line("3/3/2008 09:00:00", "", "", ""),
        Line("3/3/2008 09:00:00", "", "10", ""),
        Line("3/3/2008 09:00:00", "", " 2", ""),
        Line("3/3/2008 09:00:00", "", "-1", ""),
        Line("3/3/2008 09:00:00", "", "x", ""),
        Line("3/3/2008 09:00:00", "", "2", "60.00"),
        Line("3/3/2008 09:00:00", "", "2", "12.5"),
        Line("3/3/2008 09:00:00", "", "2", "0.1"),
        Line("3/3/2008 09:00:00", "", "2", "7."),
        Line("3/3/2008 09:00:00", "", "2", ".5"),
        Line("3/3/2008 09:00:00", "", "2", "1e2"),
        Line("3/3/2008 09:00:00", "", "2", "-3.25"),
        Line("3/3/2008 09:00:00", "", "2", " 50"),
        Line("3/3/2008 09:00:00", "", "2", "50 "),
        Line("3/3/2008 09:00:00", "", "2", "123456789.123456"),
        Line("3/3/2008 09:00:00", "", "2", "1234567890123456789"),
        Line("3/3/2008 09:00:00", "", "2", "62222222222222222222222222.5"),
        Line("3/3/2008 09:00:00", "", "2", "0.30000000000000004"),
        Line("3/3/2008 09:00:00", "", "2", "nan"),
        // Longer than a line is kept: cut before it is read.
        "user1,Work,P,3/3/2008 09:00:00,3/3/2008 09:30:15,1,1,2,B,," + longPath,
        longPath + ",Work,P,3/3/2008 09:00:00,3/3/2008 09:30:15,1,1,2,B,,Work/",
    };
    std::unique_ptr<CEventLineReader> reader(new CEventLineReader);
    // Twice: the second time every text comes from the reader's cache.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& line : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << ": " << line.substr(0, 120));
            Result fast;
            fast.ok = reader->Read(line.data(), line.size(), fast.ev);
            ExpectSame(fast, General(line));
        }
    }
}

TEST(EventLineReader, CountsSecondsAsGetDiffSecDoes) {
    // Every day of the representable years against a few fixed moments, both ways.
    CHLXDateTime bases[3];
    bases[0].SetDT(19000101u, 0u);
    bases[1].SetDT(20080229u, 123456u);
    bases[2].SetDT(21551231u, 235959u);
    CHLXDateTime day;
    day.SetDT(19000101u, 0u);
    int checked = 0;
    for (;;) {
        day.SetTime(static_cast<unsigned char>(checked % 24),
                    static_cast<unsigned char>(checked % 60),
                    static_cast<unsigned char>(checked * 7 % 60));
        for (const CHLXDateTime& base : bases) {
            ASSERT_EQ(StampDiff(base, day), base.GetDiffSec(&day)) << day.GetDate();
            ASSERT_EQ(StampDiff(day, base), day.GetDiffSec(&base)) << day.GetDate();
        }
        ++checked;
        if (day.GetYear() == 2155 && day.Month == 12 && day.Day == 31) break;
        day.ShiftDate(1);
    }
    EXPECT_EQ(checked, bases[2].GetJulian() - bases[0].GetJulian() + 1);
}

}  // namespace
