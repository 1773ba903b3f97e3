#pragma once
// An edit plan carried to every output of a document: the history, the local event table, the
// ODBC event table, the events in memory and the views.
//
// Order, so that a crash at any step leaves the old or the new history and tables that the
// next open brings back in line: the lines out and in are recorded in the history's side file
// of removals (synced); the previous history is kept under "Backup/" (the last ten per
// document); the new history is written beside, synced and renamed over the old one; the
// local table gets the change in one transaction; the ODBC worker is handed the side file (a
// server away gets it when it is back, once). The side file goes once every table has it.

#include <string>

class CDbMgr;
class CTrackerModel;
class CTxt;
class CHistoryText;
struct CEditPlan;

// Carries plan to every output of model's document. current: the history the plan was made on,
// when the caller has it open. 0; -1 the plan does not fit the history (nothing changed);
// -2 the history could not be written (it stays as it was); -3 the history is new but the local
// table failed (the next open mends it). The reason in error.
int ApplyEventReplacement(CTrackerModel& model, const CEditPlan& plan, CTxt& error,
                          const CHistoryText* current = nullptr);

// ApplyEventReplacement, then the plan goes into the journal beside the history, so that undo
// can take it back. Its result (a journal that cannot be written is logged).
int ApplyAndJournal(CTrackerModel& model, const CEditPlan& plan, CTxt& error,
                    const CHistoryText* current = nullptr);

// Undoes the last interval edit in force (redo: applies the next one again) from the journal
// beside the history. 0 with what was undone or redone in what; 1 nothing to undo or redo; -1
// the history changed so that the edit no longer fits (nothing changed); -2 a write failed.
int UndoIntervalEdit(CTrackerModel& model, bool redo, std::string& what, CTxt& error);

// A step of opening the local table: removals an edit recorded and a crash kept from it are
// applied, and the history's events it lacks added. keepSideFile: another table still needs
// the side file. The rows added, or negative with the reason.
int CatchUpEditedEventTable(CDbMgr* db, const char* historyPath, bool keepSideFile, CTxt& error);

// "Backup/<history name>_<yyyymmdd_hhmmss>.csv" made from the history (a link when the folder
// allows, else a copy), keeping the last ten of that history. 0 (also without a history), or
// negative when no copy could be made.
int BackupHistoryFile(const char* historyPath, std::string& backup);
