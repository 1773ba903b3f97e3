#pragma once
// The chart page of the summary report: the hours per day and the category shares in the page
// file's own mark-up (positioned text, rectangles, lines), so it shows in the viewer, prints
// and goes to PDF with the rest of the report.

#include <string>
#include <vector>

#include "Tracker/ChartData.h"

// The page's lines, ending with the page break.
std::vector<std::string> ChartPageLines(const CChartData& data, const std::string& title);

// Puts the chart page in front of the report's first page in the page file at path (after its
// font and orientation lines), through a file beside it renamed over it. 0, or -1 with err.
int InsertChartPage(const char* path, const std::vector<std::string>& page, std::string& err);
