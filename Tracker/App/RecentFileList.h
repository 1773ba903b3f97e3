#pragma once
// CRecentFileList: the File menu's last documents, newest first, kept in the settings file
// (section "Recent File List", keys File1 .. FileN).

#include <string>
#include <vector>

class CRecentFileList {
  public:
    explicit CRecentFileList(int max = 6) : m_max(max) {}

    // Reads the list from the settings file.
    void Load();
    // Puts path at the top (moving it when listed), drops what falls off the end and saves.
    void Add(const std::string& path);
    // Takes path off the list and saves.
    void Remove(const std::string& path);
    const std::vector<std::string>& Items() const { return m_items; }
    int Max() const { return m_max; }

  private:
    void Save() const;

    int m_max;
    std::vector<std::string> m_items;
};
