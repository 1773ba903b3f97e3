/*
 * Keeps the most recent paths in a vector that mirrors the keys File1..FileN of the settings file.
 * Load rebuilds the vector from those keys and skips empty values and duplicates. Add and Remove
 * change the vector and then rewrite every key, so the file always matches the list.
 */
#include "Tracker/App/RecentFileList.h"

#include <algorithm>

#include "Core/Runtime/Ini.h"

namespace {

const char kSection[] = "Recent File List";

std::string Key(int i) {
    return "File" + std::to_string(i + 1);
}

}  // namespace

void CRecentFileList::Load() {
    m_items.clear();
    for (int i = 0; i < m_max; ++i) {
        std::string value;
        if (IniFindValue(kSection, Key(i).c_str(), value, nullptr) && !value.empty() &&
            std::find(m_items.begin(), m_items.end(), value) == m_items.end())
            m_items.push_back(value);
    }
}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    m_items.erase(std::remove(m_items.begin(), m_items.end(), path), m_items.end());
    m_items.insert(m_items.begin(), path);
    // With max 6, adding a seventh distinct path drops the oldest one from the end.
    if (static_cast<int>(m_items.size()) > m_max) m_items.resize(static_cast<size_t>(m_max));
    Save();
}

void CRecentFileList::Remove(const std::string& path) {
    auto it = std::remove(m_items.begin(), m_items.end(), path);
    if (it == m_items.end()) return;
    m_items.erase(it, m_items.end());
    Save();
}

void CRecentFileList::Save() const {
    for (int i = 0; i < m_max; ++i) {
        size_t n = static_cast<size_t>(i);
        // Every key up to max is written, with null for those past the list's end, so a shorter
        // list also rewrites the keys a longer one used.
        IniWriteTxt(kSection, Key(i).c_str(), n < m_items.size() ? m_items[n].c_str() : nullptr);
    }
}
