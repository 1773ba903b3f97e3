#pragma once
// The summary report's lines made one at a time for a receiver, so a caller keeps them in the
// form it needs (the report's text rows) without a list of all of them in between. These are
// CTrackerModel::BuildSummaryLines and SummaryBlock with the lines going to a sink.

#include <cstddef>
#include <string>

#include "Core/Text/PtrArray.h"
#include "Core/Text/Txt.h"

class CTrackerModel;

class CSummaryLineSink {
  public:
    virtual ~CSummaryLineSink() = default;
    // One line of len bytes (text[len] is 0). shared: a rule, a title or a line of a totals
    // block, which tends to recur word for word; an event's line does not.
    virtual void Line(const char* text, size_t len, bool shared) = 0;
    // true: only the number of lines matters, so an event's line and a totals line may come
    // without their text (null).
    virtual bool CountOnly() const { return false; }
};

// MakeSummaryLines a piece at a time, for a reader that takes the lines as it needs them.
class CSummaryLineMaker {
  public:
    // sortedEvents must stay as they are while lines are made.
    CSummaryLineMaker(CTrackerModel& model, SPtrArray& sortedEvents);
    // The lines of the next event, after those of the blocks it closes; after the last event,
    // the last blocks. false once everything is given (this call gave the last blocks or
    // nothing).
    bool Next(CSummaryLineSink& sink);
    int Lines() const { return m_lines; }

  private:
    // One block of totals; the event lines after it start with the header again.
    int Block(SPtrArray& list, const char* title, const char* label, CSummaryLineSink& sink);

    CTrackerModel& m_model;
    SPtrArray& m_events;
    bool m_headerPending = true;
    int m_next = 0;
    bool m_done = false;
    int m_lines = 0;
    std::string m_dashes, m_header, m_line, m_charge;
    SPtrArray m_day, m_week, m_month;
    CTxt m_dayLabel, m_weekLabel, m_monthLabel;
    int m_dayKey = 0, m_weekKey = 0, m_monthKey = 0;
};

// The lines of the events (sorted by start): a line per event with a header after each
// block, and daily, weekly and monthly blocks. The number of lines given.
int MakeSummaryLines(CTrackerModel& model, SPtrArray& sortedEvents, CSummaryLineSink& sink);
// One block of totals of the events in list. The number of lines given.
int MakeSummaryBlock(CTrackerModel& model, SPtrArray& list, const char* title, const char* label,
                     CSummaryLineSink& sink);
