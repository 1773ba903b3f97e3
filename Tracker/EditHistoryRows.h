#pragma once
// The rows of the "Edit History" window: a day's intervals of one user in time order, with the
// gaps between them as rows of their own, narrowed by an item filter.

#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Tracker/IntervalEdits.h"

struct CHistoryRow {
    bool gap = false;
    int id = -1;  // the interval's id (its line); -1 for a gap
    CHLXDateTime start, end;
    std::string path;  // empty for a gap
    int seconds = 0;
    double charge = 0.0;
};

// The intervals of user starting on day (its date counts), whose path contains filter (any
// case; empty: all), and the gaps between consecutive ones.
std::vector<CHistoryRow> HistoryRowsOfDay(const CHistoryText& history, const std::string& user,
                                          const CHLXDateTime& day, const std::string& filter);
