#pragma once
// Edits of recorded intervals, planned on the history's text before anything is written.
//
// An edit is a plan: the history lines it takes out (by their index in the file before) and
// the lines it puts in (by their index in the file after), with the trims of neighbouring
// intervals it needs so that no two intervals of one user overlap, told to the user before
// the plan is applied. Login and Logout lines are never touched. A plan's inverse swaps the
// two sides, so applying it gives back the history byte for byte.
//
// An interval is named by the index of its line in the history (the header is line 0): the
// number stays good until the next edit, whatever is appended meanwhile.

#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Tracker/HistoryText.h"

class CTxt;

// A line of a plan: its index in the file before (taken out) or after (put in), and its text
// with the line end.
struct CEditLine {
    int line = 0;
    std::string text;
};

struct CEditPlan {
    std::string what;                // what the edit does, for the user
    std::vector<std::string> trims;  // neighbours it trims, splits or removes
    std::vector<CEditLine> removed;  // ascending indexes of the file before
    std::vector<CEditLine> added;    // ascending indexes of the file after

    bool Empty() const { return removed.empty() && added.empty(); }
    CEditPlan Inverse() const;
};

// The item an interval is given: its path as the history writes it ("Work/Project1/") and the
// rate recorded with it.
struct CEditItem {
    std::string path;
    float rate = 0.0f;
};

// What every plan needs to know besides the history: who edits and up to when time is free
// (the start of the running interval, or now).
struct CEditContext {
    std::string user;   // for added intervals
    CHLXDateTime busy;  // no interval may end after this (empty: no bound)
};

// The plans. Each is 0 with plan filled, or -1 with the reason in error (plan untouched):
// an id that names no interval, a time outside it or in the future, an empty interval, an
// overlap with the running interval.
// New start, end and/or item (null keeps it); a neighbour that touched a moved edge follows.
int PlanChange(const CHistoryText& history, int id, const CHLXDateTime* start,
               const CHLXDateTime* end, const CEditItem* item, const CEditContext& context,
               CEditPlan& plan, CTxt& error);
int PlanSplit(const CHistoryText& history, int id, const CHLXDateTime& at, CEditPlan& plan,
              CTxt& error);
// With the next interval of the same user: one interval from the first's start to the second's
// end, with the first's item.
int PlanMerge(const CHistoryText& history, int id, CEditPlan& plan, CTxt& error);
int PlanDelete(const CHistoryText& history, int id, CEditPlan& plan, CTxt& error);
int PlanAdd(const CHistoryText& history, const CEditItem& item, const CHLXDateTime& start,
            const CHLXDateTime& end, const CEditContext& context, CEditPlan& plan, CTxt& error);
// Every interval whose path is oldPath or lies below it gets newPath in its place.
int PlanRenamePath(const CHistoryText& history, const std::string& oldPath,
                   const std::string& newPath, CEditPlan& plan, CTxt& error);

// The history after the plan: 0 with out, or -1 when a line to take out is not what the plan
// says (the history changed since the plan was made) or an index lies beyond the file.
int ApplyPlanToText(const std::string& text, const CEditPlan& plan, std::string& out, CTxt& error);

// A run of the history after a plan: bytes [from, from + len) of the history before, or (added
// set) a line the plan puts in.
struct CTextPiece {
    size_t from = 0;
    size_t len = 0;
    const std::string* added = nullptr;
};
// The history after the plan as runs of the history before and the plan's lines, so that a
// writer need not read the unchanged bytes. 0, or -1 as ApplyPlanToText.
int PlanPieces(const CHistoryText& history, const CEditPlan& plan, std::vector<CTextPiece>& pieces,
               CTxt& error);

// The history line of an interval, with its line end.
std::string IntervalLine(const CHistoryInterval& interval);
// "Work/Project1/ 09:00:00-10:15:00 (3/3/2008)" for messages.
std::string IntervalText(const CHistoryInterval& interval);
