#pragma once
// An interval edit as the command line asks for it, run on an open document: the listing with
// ids, the edits, undo and redo. The window-less run and the running tracker (which a later
// start hands the request to) both come here, so both answer alike.

#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"

class CTrackerModel;

struct CEditRequest {
    enum EKind { NONE, LIST, CHANGE, SPLIT, MERGE, DELETE, ADD, UNDO, REDO } kind = NONE;
    int id = -1;
    std::string start, end, item, at;  // TIME texts and an item path as given
    std::string range, format = "text";
    std::string document;  // --document, as given
};

// Whether the arguments (after the program name) ask for an interval verb.
bool IsIntervalEditVerb(const std::string& arg);
// Reads the arguments after the program name. 0, or -1 with the reason in error.
int ParseEditRequest(const std::vector<std::string>& args, CEditRequest& request,
                     std::string& error);

// TIME: "HH:MM[:SS]" today or "YYYY-MM-DD HH:MM[:SS]" (a 'T' may stand for the blank).
bool ParseEditTime(const std::string& text, CHLXDateTime& out);

// Runs the request on model's document (tree and events loaded). out: the listing or what was
// done; errors: what went wrong. The exit code: 0 done, 2 bad input (nothing changed),
// 1 a write failed.
int RunEditRequest(CTrackerModel& model, const CEditRequest& request, std::string& out,
                   std::string& errors);

// The usage lines of the verbs.
extern const char kIntervalEditUsage[];
