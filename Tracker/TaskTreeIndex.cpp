#include "Tracker/TaskTreeIndex.h"

#include <cctype>

#include "Core/XML/RootPlainNode.h"
#include "Tracker/TaskEvent.h"
#include "Tracker/TaskItem.h"

namespace {

const std::array<CTaskItem*, 3> kNoItems = {nullptr, nullptr, nullptr};

std::string UpperKey(const char* path) {
    std::string key(path ? path : "");
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

void CTaskTreeIndex::Build() {
    m_pathIndex.clear();
    m_internedIndex.clear();
    for (int id = 1; id <= m_tree.GetNumNode(); ++id) {
        CTaskItem* item = CTaskItem::FromNode(m_tree.GetNode(static_cast<unsigned long>(id)));
        if (!item || item->level < 0 || item->level > 2) continue;
        item->GetItemPath(item->pathCache);
        std::array<CTaskItem*, 3>& slot = m_pathIndex[UpperKey(item->pathCache)];
        if (!slot[static_cast<size_t>(item->level)]) slot[static_cast<size_t>(item->level)] = item;
    }
    m_valid = true;
}

CTaskItem* CTaskTreeIndex::Find(int level, const char* path) {
    if (level < 0 || level > 2 || !path) return nullptr;
    if (!m_valid) Build();
    auto it = m_pathIndex.find(UpperKey(path));
    return it == m_pathIndex.end() ? nullptr : it->second[static_cast<size_t>(level)];
}

CTaskItem* CTaskTreeIndex::FindForEvent(const CTaskEvent* event) {
    if (!event || event->level < 0 || event->level > 2) return nullptr;
    if (!m_valid) Build();
    // Event paths are interned, so most look-ups are one pointer hash.
    const char* path = event->itemPath.c_str();
    auto hit = m_internedIndex.find(path);
    if (hit == m_internedIndex.end()) {
        auto it = m_pathIndex.find(UpperKey(path));
        const std::array<CTaskItem*, 3>* items = it == m_pathIndex.end() ? &kNoItems : &it->second;
        hit = m_internedIndex.emplace(path, items).first;
    }
    return (*hit->second)[static_cast<size_t>(event->level)];
}
