#pragma once
// The totals per item of a range, as the window shows them after View > Show Statistics,
// written as text, CSV or JSON for the command line.

#include <string>

#include "Core/DateTime/HLXDateTime.h"

class CTrackerModel;

// Computes the totals of from..to on the model's items (the window's own computation) and
// writes every item in tree order: "text" (path and h:mm:ss), "csv" or "json". Empty for an
// unknown format.
std::string ItemTotalsReport(CTrackerModel& model, const CHLXDateTime& from, const CHLXDateTime& to,
                             const std::string& format);
