#pragma once
// The charts drawn on a drawing context (window, printer page, PDF, tests): the hours per day
// stacked by category in the categories' colours, the category shares as an outer ring with
// their branches as an inner one, and the last twelve weeks' totals.

#include <string>
#include <vector>

#include "Core/Graph/DrawContext.h"
#include "Tracker/ChartData.h"

// Where the painting put each day's bar segments, for the figures under the mouse.
struct CChartHit {
    RECT rect;
    int day = -1;       // index into CChartData::days, or -1 for a week's bar
    int category = -1;  // index into CChartData::categories
    int week = -1;      // index into CChartData::weekStarts
};

struct CChartLayout {
    std::vector<CChartHit> hits;
};

// Paints the three charts into area.
void PaintCharts(CDrawContext& dc, const RECT& area, const CChartData& data, CChartLayout& layout);

// The figures under a point ("Tue 3/4/2008 Work: 2:30:00 of 5:00:00"), empty when nothing is
// there; day gets the bar's day index (-1 when the point is not on a day's bar).
std::string ChartTipAt(const CChartData& data, const CChartLayout& layout, POINT p, int& day);

// "12:34:56".
std::string HoursText(long long seconds);
