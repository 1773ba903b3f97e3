// The time away: noticed from an idle source and the clock, asked about once at the return,
// and put where the answer says - the history lines each answer leaves.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Tracker/ActiveSwitch.h"
#include "Tracker/AwayWatch.h"
#include "tests/Tracker/TrackerFixture.h"

namespace {

// An idle source the test sets, as the X screen saver or the compositor would report it.
class CSetIdle : public CIdleSource {
  public:
    const char* Name() const override { return "test"; }
    long long IdleSeconds() override { return seconds; }
    long long seconds = 0;
};

class Away : public TrackerTest {
  protected:
    // "ItemPath start end" of every interval line of the history.
    std::vector<std::string> Intervals() {
        std::vector<std::string> out;
        std::istringstream in(History());
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> f;
            std::istringstream fields(line);
            for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
            if (f.size() >= 11) out.push_back(f[10] + " " + f[3].substr(9) + "-" + f[4].substr(9));
        }
        return out;
    }
    // Work/Project1 from 09:00; no input from 10:02 on, back at 10:47: the watch's away time.
    CAway GoAway() {
        model->Select(Item("Work/Project1/"), 1);
        CAwayWatch watch;
        CAway away;
        idle.seconds = 30;
        clock.Advance(3600);  // 10:00
        EXPECT_EQ(watch.Tick(idle.IdleSeconds(), away), 0);
        clock.Advance(720);  // 10:12, idle since 10:02
        idle.seconds = 600;
        EXPECT_EQ(watch.Tick(idle.IdleSeconds(), away), 0);
        clock.Advance(2100);  // 10:47, still away
        idle.seconds = 2700;
        EXPECT_EQ(watch.Tick(idle.IdleSeconds(), away), 0);
        clock.Advance(10);  // input at 10:47:00, seen at 10:47:10
        idle.seconds = 10;
        EXPECT_EQ(watch.Tick(idle.IdleSeconds(), away), 1);
        EXPECT_EQ(watch.Tick(idle.IdleSeconds(), away), 0) << "asked once";
        return away;
    }
    CSetIdle idle;
};

TEST_F(Away, TheReturnAsksOnceWithTheAwayTime) {
    const CAway away = GoAway();
    EXPECT_EQ(AwayQuestion(away, "Work/Project1/"),
              "You were away from 10:02 to 10:47 (45 min): keep it on Work/Project1 / count it "
              "as Stop / give it to another item");
}

TEST_F(Away, EachAnswerLeavesItsHistory) {
    const struct {
        int answer;
        bool resume;
        std::vector<std::string> lines;  // after a click on Consulting/ClientB/ at 11:00
    } cases[] = {
        {AWAY_KEEP, true, {"Work/Project1/ 09:00:00-11:00:00"}},
        {AWAY_STOP,
         true,
         {"Work/Project1/ 09:00:00-10:02:00", "STOP/ 10:02:00-10:47:00",
          "Work/Project1/ 10:47:00-11:00:00"}},
        {AWAY_STOP, false, {"Work/Project1/ 09:00:00-10:02:00", "STOP/ 10:02:00-11:00:00"}},
        {AWAY_OTHER,
         true,
         {"Work/Project1/ 09:00:00-10:02:00", "Consulting/ClientA/ 10:02:00-10:47:00",
          "Work/Project1/ 10:47:00-11:00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.resume);
        model.reset();  // its Logout goes to the history removed next
        CClock::SetFixed(LocalTime(2008, 3, 3, 9, 0, 0));
        std::remove(home.File("tasks.csv").c_str());
        NewModel();
        const CAway away = GoAway();
        ASSERT_EQ(ApplyAwayAnswer(*model, away, c.answer, Item("Consulting/ClientA/"), c.resume),
                  0);
        clock.Advance(770);  // 11:00
        model->Select(Item("Consulting/ClientB/"), 1);
        EXPECT_EQ(Intervals(), c.lines);
    }
}

TEST_F(Away, SleepCountsFromTheEarlierOfLeavingAndSleeping) {
    CAwayWatch watch;
    CAway away;
    EXPECT_EQ(watch.Woke(away), 0) << "no sleep seen";
    clock.Advance(600);  // 09:10: no input since 09:00
    EXPECT_EQ(watch.Tick(600, away), 0);
    clock.Advance(300);
    watch.Sleeping();
    watch.Sleeping();  // logind may say it twice
    EXPECT_EQ(watch.Tick(900, away), 0) << "asleep: no ticks count";
    clock.Advance(3600);
    ASSERT_EQ(watch.Woke(away), 1);
    EXPECT_EQ(away.from.GetTime(), 90000);
    EXPECT_EQ(away.to.GetTime(), 101500);
    EXPECT_EQ(watch.Tick(0, away), 0) << "the wake was the return";
}

TEST_F(Away, NothingIsAskedWithoutAnAnswerToGive) {
    CAway away;
    CAwayWatch off;
    off.idleMinutes = 0;
    EXPECT_EQ(off.Tick(3600, away), 0);
    EXPECT_EQ(off.Tick(0, away), 0);
    CAwayWatch blind;  // a source that cannot tell
    EXPECT_EQ(blind.Tick(-1, away), 0);
    EXPECT_EQ(blind.Tick(0, away), 0);

    // Nothing runs, or something was started after the user left: the record stays.
    away.from.SetNow();
    away.to.SetNow();
    EXPECT_EQ(ApplyAwayAnswer(*model, away, AWAY_STOP, nullptr, true), -1);
    clock.Advance(60);
    model->Select(Item("Work/Project1/"), 1);
    EXPECT_EQ(ApplyAwayAnswer(*model, away, AWAY_STOP, nullptr, true), -2);
    CHLXDateTime later;
    later.SetNow();
    later.ShiftTime(60);
    EXPECT_EQ(SwitchActiveAt(*model, later, Item("STOP/")), -2) << "not in the future";
    EXPECT_EQ(History(), "");
}

}  // namespace
