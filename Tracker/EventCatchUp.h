#pragma once
// Catch-up of an event table from the history: a database that was away (an ODBC server down
// while events were recorded, or during a run that ended) gets every history event it lacks.
// An event is known by its user, start and item path, so running it again adds nothing.
//
// Only the newest rows of the history's users are read from the table (a team's server holds
// years of every user's events): per user the newest start, then the rows from a window
// before it, both through the index on (user, start). An event of that user older than the
// window counts as present: events a table lacks are those recorded since its newest row,
// or, with two trackers of one user, within the window before it.

#include <atomic>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"

class CDbMgr;
class CTxt;

// Days before a user's newest row that the catch-up compares (setting OdbcCatchUpDays).
constexpr int kCatchUpWindowDays = 31;

// WriteEventRowFromLine: the table refused the row for its content; writing it again fails
// again (RejectedEvents.h).
constexpr int EVT_ROW_REFUSED = -4;

// Adds one row to the "Events" table from a history line (fields by position, empty ones
// NULL). 0, or -2 (EVT_ROW_REFUSED when the row's data was refused) with the manager's message.
[[nodiscard]] int WriteEventRowFromLine(CDbMgr* db, const std::string& line, CTxt& error);

// The key of an event line ("user|start|path", the start in one text form); empty when the
// line has fewer than eleven fields.
std::string EventKeyOfLine(const std::string& line);

// The two statements the catch-up runs for a user (parameters: the user; the user, the
// window's start), for the query plans. Empty without an event table.
std::vector<std::string> EventCatchUpStatements(CDbMgr* db);

// The events of db's "Events" table as far as the catch-up needs them, read user by user on
// first need.
class CEventTableKeys {
  public:
    CEventTableKeys(CDbMgr* db, int windowDays) : m_db(db), m_windowDays(windowDays) {}

    // Whether the table holds the event of line: 1 yes, 0 no, -1 the table could not be
    // read (message in error). Lines that are no event answer 1 (nothing to add).
    int Contains(const std::string& line, CTxt& error);
    // The event of line is in the table now.
    void Add(const std::string& line);
    // The row of line's event was deleted: it is missing until added again, however old.
    void Remove(const std::string& line);

  private:
    struct UserRows {
        bool any = false;   // the user has rows
        CHLXDateTime from;  // rows from here on are in keys
    };
    int LoadUser(const std::string& user, CTxt& error);

    CDbMgr* m_db;
    int m_windowDays;
    std::unordered_map<std::string, UserRows> m_users;
    std::unordered_set<std::string> m_keys;
    std::unordered_set<std::string> m_removed;  // deleted, so the window's rule does not hold
};

// Failures of CatchUpFromHistory.
enum : int {
    EVT_CATCH_UP_UNREAD = -1,     // the history or the table could not be read
    EVT_CATCH_UP_UNWRITTEN = -2,  // a row could not be added
    EVT_CATCH_UP_STOPPED = -3,    // the stop flag ended the scan
};

// Adds the history's events the table lacks (keys), in file order, and records them in keys
// (and their keys in added, when given). Only lines ended by a line break count: a line still
// being appended by another thread is left for later. A row the table refuses for its content
// is set aside (RejectEventLine), recorded in keys, and the scan goes on. A set stop flag ends
// the scan early. The number added, or an EVT_CATCH_UP_ failure with the message in error (the
// rows added so far stay).
[[nodiscard]] int CatchUpFromHistory(CDbMgr* db, const char* historyPath, CEventTableKeys& keys,
                                     std::vector<std::string>* added, CTxt& error,
                                     const std::atomic<bool>* stop = nullptr);

// Adds the history's events missing from db's "Events" table, in file order, after the
// removals waiting in the side file (ApplyRemovedEvents). The number added, or negative with
// the message in error (the rows added so far stay).
[[nodiscard]] int CatchUpEventTable(CDbMgr* db, const char* historyPath, CTxt& error,
                                    int windowDays = kCatchUpWindowDays);

// Events taken out of the history (intervals an import replaced) wait as their history lines
// in "<history>.removed" until a server table has lost them too, so a server away at the
// replace, or a run that ends before the worker got to it, still gets the change. Applying it
// again later is harmless as long as a catch-up from the history follows: that adds back an
// event of the history a removal shared its key with.
std::string RemovedSideFileName(const char* historyPath);
// Appends the lines to the side file (synced). 0, or -1 with the message.
[[nodiscard]] int RecordRemovedEvents(const char* historyPath,
                                      const std::vector<std::string>& lines, CTxt& error);
// Deletes the rows of the lines' events (user, start and item path, as the keys match) and
// takes them out of keys when given. The rows deleted, or -2 with the message.
int DeleteEventRows(CDbMgr* db, const std::vector<std::string>& lines, CEventTableKeys* keys,
                    CTxt& error);
// In one transaction: the side file's removals (their keys into removed when given), then the
// history's events the table lacks (their keys into added). size: the side file's length as
// read, -1 without one. The number added, or negative with the message (nothing changed).
// A missing history leaves the table as the deletions made it.
[[nodiscard]] int ApplyRemovedEvents(CDbMgr* db, const char* historyPath, CEventTableKeys& keys,
                                     std::vector<std::string>* removed,
                                     std::vector<std::string>* added, long long& size, CTxt& error);
// Deletes the side file once applied, unless it grew past size since.
void DropRemovedEvents(const char* historyPath, long long size);
