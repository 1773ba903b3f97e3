#pragma once
// Bringing intervals read from another tracker into a document: missing items are created in
// the tree, the intervals go into the history in time order and into the event tables, an
// interval already there is not added again, and one that overlaps recorded time is reported
// and skipped (or, asked to replace, takes the place of what it overlaps).

#include <string>
#include <vector>

#include "Core/Text/Txt.h"
#include "Tracker/ImportReaders.h"

class CTrackerModel;

struct CImportOptions {
    bool dryRun = false;   // count and report, change nothing
    bool replace = false;  // recorded intervals an imported one overlaps are removed
};

struct CImportReport {
    int read = 0;         // intervals in the source
    int added = 0;        // intervals added (one over a daylight-saving change counts once)
    int already = 0;      // the same interval was there already
    int running = 0;      // still running in the source: skipped
    int empty = 0;        // no length, or ending before they start: skipped
    int overlapping = 0;  // skipped for overlapping recorded or imported time
    int replaced = 0;     // recorded intervals removed for --replace
    long long addedSeconds = 0;
    std::vector<std::string> newItems;  // paths of the items created
    std::vector<std::string> messages;  // overlaps, skipped and unreadable records
};

// Imports the intervals into the document of model (its tree and history loaded). Tracking
// is stopped first. 0, or negative with the reason in error when a write failed.
int ImportIntervals(CTrackerModel& model, std::vector<CImportInterval> intervals,
                    const CImportOptions& options, CImportReport& report, CTxt& error);

// The report as lines for the user ("Would add ..." for a dry run).
std::string ImportReportText(const CImportReport& report, bool dryRun);
