#pragma once
// Catch-up of an event table from the history: a database that was away (an ODBC server down
// while events were recorded, or during a run that ended) gets every history event it lacks.
// An event is known by its user, start and item path, so running it again adds nothing.

#include <string>

class CDbMgr;
class CTxt;

// Adds one row to the "Events" table from a history line (fields by position, empty ones
// NULL). 0, or -2 with the manager's message.
int WriteEventRowFromLine(CDbMgr* db, const std::string& line, CTxt& error);

// Adds the history's events missing from db's "Events" table, in file order. The number
// added, or negative with the message in error (the rows added so far stay).
int CatchUpEventTable(CDbMgr* db, const char* historyPath, CTxt& error);
