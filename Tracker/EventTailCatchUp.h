#pragma once
// Catch-up of the local event table from the end of the history. The table's commits are not
// synced to the disk one by one, so a power loss may undo its last rows while the history,
// the record of truth, still holds their lines. Only the tail of the history is read: opening
// a document with a long history stays as fast as without one.

class CDbMgr;
class CTxt;

// How much of the history's end is searched for the table's newest row, in bytes.
constexpr long kEventTailBytes = 1L << 20;

enum {
    EVT_TAIL_UNREAD = -1,     // the table or the history could not be read
    EVT_TAIL_UNWRITTEN = -2,  // a row could not be added (the ones before it stay)
    EVT_TAIL_NO_ANCHOR = -3,  // the table is empty or its newest row is not in the tail
};

// Adds, in file order, the history's events that follow the line of the table's newest row
// (found by user, start, end and item path, searching back from the end). The number added,
// or one of the EVT_TAIL_ codes with the message in error; with EVT_TAIL_NO_ANCHOR nothing
// is added, as the tail alone cannot tell which events the table lacks.
[[nodiscard]] int CatchUpEventTableTail(CDbMgr* db, const char* historyPath, CTxt& error);
