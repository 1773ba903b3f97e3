// CTrackerModel: finding an item by level and path without walking the tree for every event.

#include <cctype>

#include "Tracker/TrackerModel.h"

namespace {

// Shared all-null slots: a path with no items is still cached in m_internedIndex, pointing here,
// so it yields null for every level.
const std::array<CTaskItem*, 3> kNoItems = {nullptr, nullptr, nullptr};

std::string LowerKey(const char* path) {
    std::string key(path ? path : "");
    // Folds each character to upper case, so "Work/Mail" and "work/MAIL" give one key; a null path
    // gives the empty key.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

void CTrackerModel::InvalidateItemIndex() {
    m_indexValid = false;
}

void CTrackerModel::BuildItemIndex() {
    m_pathIndex.clear();
    // m_internedIndex holds pointers into m_pathIndex's arrays, so it must be emptied whenever
    // m_pathIndex is rebuilt.
    m_internedIndex.clear();
    for (int id = 1; id <= tree.GetNumNode(); ++id) {
        CTaskItem* item = ItemOfNode(static_cast<unsigned long>(id));
        if (!item || item->level < 0 || item->level > 2) continue;
        item->GetItemPath(item->pathCache);
        std::array<CTaskItem*, 3>& slot = m_pathIndex[LowerKey(item->pathCache)];
        // Only the first item in node order is kept for each path and level; later duplicates are
        // skipped.
        if (!slot[static_cast<size_t>(item->level)]) slot[static_cast<size_t>(item->level)] = item;
    }
    m_indexValid = true;
}

CTaskItem* CTrackerModel::FindItemByPath(int level, const char* path) {
    if (level < 0 || level > 2 || !path) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!m_indexValid) BuildItemIndex();
    auto it = m_pathIndex.find(LowerKey(path));
    return it == m_pathIndex.end() ? nullptr : it->second[static_cast<size_t>(level)];
}

CTaskItem* CTrackerModel::FindItemForEvent(const CTaskEvent* event) {
    if (!event || event->level < 0 || event->level > 2) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!m_indexValid) BuildItemIndex();
    // Event paths are interned, so most look-ups are one pointer hash.
    const char* path = event->itemPath.c_str();
    // Keyed by the text's address, not its contents: a path at a new address misses once, then is
    // cached from m_pathIndex.
    auto hit = m_internedIndex.find(path);
    if (hit == m_internedIndex.end()) {
        auto it = m_pathIndex.find(LowerKey(path));
        const std::array<CTaskItem*, 3>* items = it == m_pathIndex.end() ? &kNoItems : &it->second;
        hit = m_internedIndex.emplace(path, items).first;
    }
    return (*hit->second)[static_cast<size_t>(event->level)];
}
