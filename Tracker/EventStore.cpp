/*
 * Owns the range index, made on first request and synced with the referenced event list on every
 * request, and an item-to-entry map that FindSummary refills whenever its size no longer matches
 * the entries.
 */
#include "Tracker/EventStore.h"

#include "Tracker/EventRangeIndex.h"
#include "Tracker/TrackerModel.h"

CEventStore::CEventStore(const SPtrArray& events) : m_events(events) {}

CEventStore::~CEventStore() = default;

const CEventRangeIndex& CEventStore::RangeIndex() {
    if (!m_index) m_index = std::make_unique<CEventRangeIndex>();
    m_index->Sync(m_events);
    return *m_index;
}

void CEventStore::InvalidateIndex() {
    if (m_index) m_index->Invalidate();
}

void CEventStore::DropIndex() {
    m_index.reset();
}

CSummaryEntry* CEventStore::FindSummary(const SPtrArray& entries, const CTaskItem* item) {
    // Size alone decides. NoteSummary keeps the two counts equal, and after ForgetSummaries
    // empties the map (0 against, say, 5 entries) all five are read in again. emplace keeps the
    // first entry of a repeated item.
    if (m_summaryLookup.size() != static_cast<size_t>(entries.GetSize())) {
        m_summaryLookup.clear();
        for (int i = 0; i < entries.GetSize(); ++i) {
            CSummaryEntry* e = static_cast<CSummaryEntry*>(entries[i]);
            m_summaryLookup.emplace(e->item, e);
        }
    }
    auto it = m_summaryLookup.find(item);
    return it == m_summaryLookup.end() ? nullptr : it->second;
}

void CEventStore::NoteSummary(CSummaryEntry* entry) {
    m_summaryLookup.emplace(entry->item, entry);
}
