#pragma once
// CDbPath: how the rows of one table reach another through the relations the database manager
// loaded: the table and column it starts from, the target table, and the links between them
// (none when both are the same table, one for a direct link, two over a third table). The
// links belong to the manager; the path only refers to them.

#include "Core/Text/PtrArray.h"

class CDbField;
class CDbLink;
class CDbTable;

class CDbPath {
  public:
    CDbPath() = default;
    CDbPath(const CDbPath&) = delete;
    CDbPath& operator=(const CDbPath&) = delete;

    CDbField* FromField = nullptr;
    CDbTable* FromTable = nullptr;
    CDbTable* Target = nullptr;
    SPtrArray Links;  // CDbLink*, owned by the manager

    int GetLinkCount() const { return Links.GetSize(); }
    // Null outside 0 .. count - 1.
    CDbLink* GetLink(int index) const;
    void Reset();
};
