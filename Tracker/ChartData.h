#pragma once
// What the charts show for a range: hours per day stacked by category, the share of each
// category and of its branches, and the totals of the last twelve weeks. Drawn in the window
// and on the summary report's chart page from the same figures.

#include <string>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Graph/GraphTypes.h"

class CTrackerModel;

struct CChartShare {
    std::string name;
    long long seconds = 0;
};

struct CChartCategory {
    std::string name;
    COLORREF colour = 0xFFFFFF;
    long long seconds = 0;
    std::vector<CChartShare> branches;  // in tree order; time on the category itself is left out
};

struct CChartData {
    std::vector<int> days;                           // yyyymmdd of each day shown
    std::vector<CChartCategory> categories;          // with time in the range, in tree order
    std::vector<std::vector<long long>> daySeconds;  // [day][category]
    std::vector<int> weekStarts;                     // yyyymmdd of the Mondays, oldest first
    std::vector<long long> weekSeconds;              // the twelve weeks' totals
    long long total = 0;
};

// The intervals whose start lies in [from, to], grouped by the day of their start (the days
// from the first to the last such day); the weeks end with the week of weeksEnd. Intervals
// of paths the tree does not hold are left out, as in the item totals.
int BuildChartData(CTrackerModel& model, const CHLXDateTime& from, const CHLXDateTime& to,
                   const CHLXDateTime& weeksEnd, CChartData& out);
