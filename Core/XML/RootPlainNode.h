#pragma once
// RootPlainNode: owner of one XML tree. It stands for the outermost element of the file (whose
// attributes it carries) and keeps every other node in its list: id n lives in slot n - 1.
// A root is empty after construction; XMLTreeHook (or SetRootPlain(this)) makes it the root of
// itself, which AddNode needs.

#include "Core/Text/PtrArray.h"
#include "Core/XML/PlainNode.h"

class RootPlainNode : public PlainNode {
  public:
    typedef void (*DelNodeFunc)(PlainNode* node);

    RootPlainNode();
    ~RootPlainNode() override;

    // Destroys every node (the delete function sees those with a data item) and resets the
    // root's ids, children, attributes and m_pRootPlain; its tag and content stay.
    void ReleaseAllNodes();
    // Appends a new node to the list, not linked into any children list.
    PlainNode* AddNodeToRootList(unsigned long parentId);
    // Null for 0, an id beyond the list or an empty slot.
    PlainNode* GetNode(unsigned long id) const;
    int GetNumNode() const { return m_nodes.GetSize(); }
    void SetIFDelNode(DelNodeFunc fn) { m_delNode = fn; }
    DelNodeFunc GetIFDelNode() const { return m_delNode; }

    // Linear searches of list slots start .. count - 1 (to the end when count <= 0), without
    // case; empty slots are skipped. First match or null.
    using PlainNode::FindTag;
    PlainNode* FindTag(const char* tag, int start, int count) const;
    // Content without CR, LF and tabs equals content.
    PlainNode* FindContent(const char* content, int start, int count) const;
    // Tag equals tag and, when content is given, the content without CR, LF, tabs and blanks
    // contains content[1..] (content starting with '<') or equals content.
    PlainNode* FindContentTag(const char* tag, const char* content, int start, int count) const;

    // Unlinks node from its parent and destroys its subtree. 0; -1 for a node not in the list.
    int DeleteNode(PlainNode* node);
    static int DeleteNodeIt(PlainNode* node, void* root, void* unused);
    // 1 up, 2 down, 3 swap with the first child, 4 swap with the last. -1 when the node has no
    // parent node (first-level nodes included), else 0.
    int MoveChild(int direction, PlainNode* node);

    // Loose HTML scan into unlinked nodes (an end tag and its start tag name each other as
    // parent). Number of nodes.
    int LoadHTM(const char* text, CTxt& unused);
    // Writes "Nodes.txt" in the working folder; open = 1 opens it in the editor. Nodes
    // listed, or -1 when the file cannot be written.
    int ShowNodes(int open);

  private:
    friend class PlainNode;

    SPtrArray m_nodes;
    DelNodeFunc m_delNode = nullptr;
};
