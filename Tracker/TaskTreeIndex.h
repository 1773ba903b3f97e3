#pragma once
// CTaskTreeIndex: the model's look-ups over its task tree - the item of a level and path
// without walking the tree for every event, rebuilt on first need after any change of names or
// of the set of items - and the node count of the tree as loaded (nodes with higher ids were
// added in memory since). The tree itself is the model's `tree`.

#include <array>
#include <string>
#include <unordered_map>

class CTaskEvent;
class CTaskItem;
class RootPlainNode;

class CTaskTreeIndex {
  public:
    explicit CTaskTreeIndex(const RootPlainNode& tree) : m_tree(tree) {}

    // The item with this level whose path equals path (without case), first in node order.
    CTaskItem* Find(int level, const char* path);
    // Find for the event's level and item path (null for Login and Logout).
    CTaskItem* FindForEvent(const CTaskEvent* event);
    // Forget the look-ups (after any change of names or of the set of items).
    void Invalidate() { m_valid = false; }

    // The tree as loaded has count nodes.
    void SetLoadedNodeCount(unsigned long count) { m_loadedNodeCount = count; }
    unsigned long LoadedNodeCount() const { return m_loadedNodeCount; }

  private:
    void Build();

    const RootPlainNode& m_tree;
    // (level, upper-case path) -> first item in node order; and the same by interned path.
    std::unordered_map<std::string, std::array<CTaskItem*, 3>> m_pathIndex;
    std::unordered_map<const char*, const std::array<CTaskItem*, 3>*> m_internedIndex;
    bool m_valid = false;
    unsigned long m_loadedNodeCount = 0;
};
