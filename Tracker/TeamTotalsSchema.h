#pragma once
// What a server's event table needs for reports: its indexes (a user's rows by start, an item's
// rows by start, a range's rows with the summed columns) and, on PostgreSQL, the per-day totals
// the team report reads whole days from: Events_Day_Totals, one row per user, day, category and
// item path with the events, seconds and rate x seconds of the counted events (task items, no
// Stop), kept by a trigger on every insert, update and delete of Events.

class CDbMgr;

inline constexpr const char kDayTotalsTable[] = "Events_Day_Totals";

// Adds to db's event table what it lacks of these. A table just created (created = true) gets
// its indexes on any engine; on PostgreSQL an existing one gets the missing indexes and the
// totals too, where the connected role owns the table (another role's table is left alone,
// logged once a run). A table under row-level security gets its totals from the team script,
// which also sets their policies. 1 when something was created (the manager's structure is
// then stale), else 0. Failures are logged: the table works without them, reports are slower.
int EnsureEventTableExtras(CDbMgr& db, bool created);

// The PostgreSQL statement that creates the day totals of table Events (when missing), their
// trigger and their first rows; scripts/team-setup.sql runs the same.
const char* DayTotalsStatement();
