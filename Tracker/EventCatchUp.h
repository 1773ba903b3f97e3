#pragma once
// Catch-up of an event table from the history: a database that was away (an ODBC server down
// while events were recorded, or during a run that ended) gets every history event it lacks.
// An event is known by its user, start and item path, so running it again adds nothing.

#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

class CDbMgr;
class CTxt;

using CEventKeySet = std::unordered_set<std::string>;

// WriteEventRowFromLine: the table refused the row for its content; writing it again fails
// again (RejectedEvents.h).
constexpr int EVT_ROW_REFUSED = -4;

// Adds one row to the "Events" table from a history line (fields by position, empty ones
// NULL). 0, or -2 (EVT_ROW_REFUSED when the row's data was refused) with the manager's message.
int WriteEventRowFromLine(CDbMgr* db, const std::string& line, CTxt& error);

// The key of an event line ("user|start|path", the start in one text form); empty when the
// line has fewer than eleven fields.
std::string EventKeyOfLine(const std::string& line);

// The keys of the rows of db's "Events" table, added to keys. The row count, or -1.
int ReadEventTableKeys(CDbMgr* db, CEventKeySet& keys, CTxt& error);

// Adds the history's events whose key is not in keys, in file order, and adds their keys
// (also to added, when given). Only lines ended by a line break count: a line still being
// appended by another thread is left for later. A row the table refuses for its content is
// set aside (RejectEventLine) and its key added, and the scan goes on. A set stop flag ends the
// scan early (-3).
// The number added, or negative with the message in error (the rows added so far stay).
int CatchUpFromHistory(CDbMgr* db, const char* historyPath, CEventKeySet& keys,
                       std::vector<std::string>* added, CTxt& error,
                       const std::atomic<bool>* stop = nullptr);

// Adds the history's events missing from db's "Events" table, in file order. The number
// added, or negative with the message in error (the rows added so far stay).
int CatchUpEventTable(CDbMgr* db, const char* historyPath, CTxt& error);
