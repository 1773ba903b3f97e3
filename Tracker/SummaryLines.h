#pragma once
// The summary report's lines made one at a time for a receiver, so a caller keeps them in the
// form it needs (the report's text rows) without a list of all of them in between. These are
// CTrackerModel::BuildSummaryLines and SummaryBlock with the lines going to a sink.

#include <cstddef>

#include "Core/Text/PtrArray.h"

class CTrackerModel;

class CSummaryLineSink {
  public:
    virtual ~CSummaryLineSink() = default;
    // One line of len bytes (text[len] is 0). shared: a rule, a title or a line of a totals
    // block, which tends to recur word for word; an event's line does not.
    virtual void Line(const char* text, size_t len, bool shared) = 0;
};

// The lines of the events (sorted by start): a line per event with a header after each
// block, and daily, weekly and monthly blocks. The number of lines given.
int MakeSummaryLines(CTrackerModel& model, SPtrArray& sortedEvents, CSummaryLineSink& sink);
// One block of totals of the events in list. The number of lines given.
int MakeSummaryBlock(CTrackerModel& model, SPtrArray& list, const char* title, const char* label,
                     CSummaryLineSink& sink);
