#pragma once
// CEventStore: what the model keeps over its event list (the model's `events`) to answer
// ranges and summaries fast: the range index (EventRangeIndex.h), built on first need and
// kept in line as events are appended, and the look-up of a summary block's entry by item.
// Used under the model's lock.

#include <memory>
#include <unordered_map>

#include "Core/Text/PtrArray.h"

class CEventRangeIndex;
class CSummaryEntry;
class CTaskItem;

class CEventStore {
  public:
    explicit CEventStore(const SPtrArray& events);
    ~CEventStore();
    CEventStore(const CEventStore&) = delete;
    CEventStore& operator=(const CEventStore&) = delete;

    // The range index in line with the event list.
    const CEventRangeIndex& RangeIndex();
    // After events were removed or replaced (appending needs no call).
    void InvalidateIndex();
    // Forgets the index, so the next use builds it from nothing (a first build measured).
    void DropIndex();

    // The entry of item among entries (the model's summaryEntries), or null. The look-up is a
    // cache of entries, rebuilt when they were emptied or changed behind it.
    CSummaryEntry* FindSummary(const SPtrArray& entries, const CTaskItem* item);
    // entry was just added to entries.
    void NoteSummary(CSummaryEntry* entry);
    // The entries are about to be deleted.
    void ForgetSummaries() { m_summaryLookup.clear(); }

  private:
    const SPtrArray& m_events;
    std::unique_ptr<CEventRangeIndex> m_index;
    std::unordered_map<const CTaskItem*, CSummaryEntry*> m_summaryLookup;
};
