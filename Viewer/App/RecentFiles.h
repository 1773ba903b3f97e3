#pragma once
// CRecentFiles: the File menu's list of the last page files opened, newest first, kept in
// the program's settings file (section "Recent File List", keys File1 .. FileN).

#include <string>
#include <vector>

class CRecentFiles {
  public:
    explicit CRecentFiles(int max = 4) : m_max(max) {}

    // Reads the list from the settings file.
    void Load();
    // Puts path at the top (moving it when listed), drops what falls off the end and saves.
    void Add(const std::string& path);
    // Takes path off the list and saves.
    void Remove(const std::string& path);
    const std::vector<std::string>& Items() const { return m_items; }

  private:
    void Save() const;

    int m_max;
    std::vector<std::string> m_items;
};
