// CAwayWatch and the answers to the away question.

#include "Tracker/AwayWatch.h"

#include <cstdio>

#include "Tracker/ActiveSwitch.h"
#include "Tracker/TrackerControl.h"
#include "Tracker/TrackerModel.h"

int CAwayWatch::Tick(long long idleSeconds, CAway& away) {
    // Does nothing while detection is off, while the source cannot tell (-1), or while the machine
    // is asleep, when Woke reports the time instead.
    if (idleMinutes <= 0 || idleSeconds < 0 || m_asleep) return 0;
    CHLXDateTime lastInput;
    lastInput.SetNow();
    // lastInput is the moment of the last input: now less the idle seconds.
    lastInput.ShiftTime(static_cast<int>(-idleSeconds));
    if (idleSeconds >= idleMinutes * 60LL) {
        // Only the first tick over the limit sets the start, so idle 660 s at 10:13 with 10
        // minutes gives 10:02, and later ticks keep that start.
        if (m_awayFrom.IsEmpty()) m_awayFrom = lastInput;
        return 0;
    }
    if (m_awayFrom.IsEmpty()) return 0;
    away.from = m_awayFrom;
    away.to = lastInput;  // the input that ended the idle time
    // Cleared so the away time is handed over only once.
    m_awayFrom.Reset();
    return 1;
}

void CAwayWatch::Sleeping() {
    if (m_asleep) return;
    m_asleep = true;
    // An away time already running keeps its earlier start.
    if (m_awayFrom.IsEmpty()) m_awayFrom.SetNow();
}

int CAwayWatch::Woke(CAway& away) {
    if (!m_asleep) return 0;
    m_asleep = false;
    away.from = m_awayFrom;
    away.to.SetNow();
    m_awayFrom.Reset();
    return 1;
}

void CAwayWatch::Reset() {
    m_awayFrom.Reset();
}

std::string AwayQuestion(const CAway& away, const char* itemPath) {
    std::string item = itemPath ? itemPath : "";
    if (!item.empty() && item.back() == '/') item.pop_back();
    char text[512];
    std::snprintf(text, sizeof text,
                  "You were away from %02d:%02d to %02d:%02d (%d min): keep it on %s / count it "
                  "as Stop / give it to another item",
                  away.from.Hour, away.from.Minute, away.to.Hour, away.to.Minute, away.Minutes(),
                  item.c_str());
    return text;
}

int ApplyAwayAnswer(CTrackerModel& model, const CAway& away, int answer, CTaskItem* other,
                    bool resume) {
    if (answer == AWAY_KEEP) return 0;
    CTaskItem* running = model.activeItem;
    CTaskItem* target = answer == AWAY_STOP ? CTrackerControl(model).StopItem() : other;
    if (!running || !target) return -1;
    // Compare below 0 means away.from lies before the running interval's start.
    if (away.from.Compare(&running->start) < 0) return -2;
    int rc = SwitchActiveAt(model, away.from, target);
    // The switch back runs only when the first switch succeeded.
    if (rc == 0 && resume) rc = SwitchActiveAt(model, away.to, running);
    return rc;
}
