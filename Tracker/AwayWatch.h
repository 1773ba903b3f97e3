#pragma once
// CAwayWatch: notices the time the user was away - no keyboard or mouse input for IdleMinutes,
// or the machine asleep - and, at the return, hands the away time over once so the user can
// say where it belongs. The idle seconds come from whatever source the desktop has; the watch
// only compares them with the clock.

#include <string>

#include "Core/DateTime/HLXDateTime.h"

class CTaskItem;
class CTrackerModel;

struct CAway {
    CHLXDateTime from, to;
    // Whole minutes from from to to.
    int Minutes() const { return from.GetDiffSec(&to) / 60; }
};

// Where the input idle time comes from (the X screen saver, the compositor ...).
class CIdleSource {
  public:
    virtual ~CIdleSource() = default;
    // A short name for the log: "X11 screen saver", "GNOME idle monitor" ...
    virtual const char* Name() const = 0;
    // Seconds since the last keyboard or mouse input; -1 when the source cannot tell.
    virtual long long IdleSeconds() = 0;
};

class CAwayWatch {
  public:
    // Minutes without input that count as away; 0 switches idle detection off.
    int idleMinutes = 10;

    // A look at the idle time (every few seconds). 1 when the user just came back after being
    // away, with the away time in away; else 0.
    int Tick(long long idleSeconds, CAway& away);
    // The machine goes to sleep (logind's PrepareForSleep(true)).
    void Sleeping();
    // It woke up: 1 with the time away since it went to sleep (or since the user left, when
    // that was earlier); 0 when no sleep was seen.
    int Woke(CAway& away);
    // Forget an away time in progress (nothing runs that it could belong to).
    void Reset();

  private:
    CHLXDateTime m_awayFrom;  // empty while the user is here
    bool m_asleep = false;
};

// The answers to the away question.
enum EAwayAnswer { AWAY_KEEP = 0, AWAY_STOP = 1, AWAY_OTHER = 2 };

// "You were away from 10:02 to 10:47 (45 min): keep it on Work/Project1 / count it as Stop /
// give it to another item"
std::string AwayQuestion(const CAway& away, const char* itemPath);

// Puts the away time where the user said. AWAY_KEEP changes nothing. AWAY_STOP and AWAY_OTHER
// end the running interval at away.from and give the away time to the Stop task or to other;
// with resume the item that ran goes on from away.to, else the Stop task (other) keeps
// running. 0; -1 no running item, no Stop task or no other item; -2 the running interval
// began after away.from (something was started meanwhile).
int ApplyAwayAnswer(CTrackerModel& model, const CAway& away, int answer, CTaskItem* other,
                    bool resume);
