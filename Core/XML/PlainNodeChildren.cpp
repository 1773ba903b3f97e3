// PlainNode: creating, linking, finding and sorting children.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Core/Runtime/Log.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"

// Keeps a node's children as a vector of ids, not pointers: every node is owned by the
// RootPlainNode reached through m_pRootPlain, where id n sits in slot n - 1 and id 0 means none.
// In this file every child is created by NewChildAt, and AddNode, InsertChild and InsertSibling
// only choose its position. Each lookup goes from id to node through GetNode, so a deleted node
// shows up as null, which GetChild, SortChildren, GetNumDesc and ShowCh skip or handle.
unsigned long PlainNode::GetChildID(int index) const {
    if (index < 0 || index >= GetNumChildren()) return 0;
    return m_children[static_cast<size_t>(index)];
}

// The nest of a new node is the count of nodes created through AddNode and InsertChild.
PlainNode* PlainNode::NewChildAt(size_t pos) {
    // A RootPlainNode has this pointer only after SetRootPlain(this), so AddNode on a fresh root
    // ends here.
    if (!m_pRootPlain) {
        LOGTRACE("PlainNode", 0, "%s", "Missing m_pRootPlain!");
        return nullptr;
    }
    // This must come before AddNodeToRootList, which copies the root's current m_nest into the new
    // node.
    m_pRootPlain->NestIncr();
    PlainNode* node = m_pRootPlain->AddNodeToRootList(m_id);
    if (!node) return nullptr;
    // An out-of-range position appends: pos 10 with 3 children becomes 3.
    if (pos > m_children.size()) pos = m_children.size();
    m_children.insert(m_children.begin() + static_cast<long>(pos), node->m_id);
    return node;
}

PlainNode* PlainNode::AddNode() {
    return NewChildAt(m_children.size());
}

PlainNode* PlainNode::InsertChild(int index, int before) {
    // A nonzero before inserts at index, otherwise after it: index 2 with before 0 gives position
    // 3, and index -1 with before 0 gives 0.
    long pos = before ? index : static_cast<long>(index) + 1;
    return NewChildAt(pos < 0 ? 0 : static_cast<size_t>(pos));
}

PlainNode* PlainNode::InsertSibling(int before) {
    if (!m_pRootPlain) {
        LOGTRACE("PlainNode", 0, "%s", "Missing m_pRootPlain!");
        return nullptr;
    }
    // First-level nodes have parent id 0, for which GetNode returns null, so they get no sibling
    // here.
    PlainNode* parent = m_pRootPlain->GetNode(m_parentId);
    if (!parent) {
        LOGTRACE("PlainNode", 0, "%s", "No Parent!");
        return nullptr;
    }
    int index = parent->FindChild(this);
    if (index < 0) {
        LOGTRACE("PlainNode", 0, "%s", "Corrupted Child list!");
        return nullptr;
    }
    return parent->InsertChild(index, before);
}

// Only the id leaves the list; the node stays in the root's list. Returns its former index, or -1.
int PlainNode::DeleteChild(PlainNode* node) {
    int index = FindChild(node);
    if (index >= 0) m_children.erase(m_children.begin() + index);
    return index;
}

int PlainNode::FindChild(const PlainNode* node) const {
    if (!node) return -1;
    // Matches by id, not by pointer, and the first occurrence wins.
    auto it = std::find(m_children.begin(), m_children.end(), node->m_id);
    return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin());
}

PlainNode* PlainNode::GetChild(int index) const {
    if (!m_pRootPlain) return nullptr;
    return m_pRootPlain->GetNode(GetChildID(index));
}

// qsort passes cmp pointers to PlainNode* elements. Ids whose node no longer exists keep their
// order and move after the sorted ones. Always returns 0.
int PlainNode::SortChildren(int (*cmp)(const void*, const void*)) {
    if (m_children.size() < 2 || !m_pRootPlain || !cmp) return 0;
    std::vector<PlainNode*> nodes;
    std::vector<unsigned long> missing;
    for (unsigned long id : m_children) {
        PlainNode* n = m_pRootPlain->GetNode(id);
        if (n) {
            nodes.push_back(n);
        } else {
            missing.push_back(id);
        }
    }
    if (nodes.size() > 1) qsort(nodes.data(), nodes.size(), sizeof(PlainNode*), cmp);
    size_t i = 0;
    for (PlainNode* n : nodes) m_children[i++] = n->m_id;
    for (unsigned long id : missing) m_children[i++] = id;
    return 0;
}

// level is only passed down. Null children and everything under them are not counted.
int PlainNode::GetNumDesc(int level) const {
    int count = 0;
    for (int i = 0; i < GetNumChildren(); ++i) {
        const PlainNode* child = GetChild(i);
        if (child) count += 1 + child->GetNumDesc(level + 1);
    }
    return count;
}

unsigned long PlainNode::GetDiff() const {
    // The result is clamped to at least 1: parent 3 and id 7 give -4, which becomes 1, and parent
    // 10 and id 4 give 6.
    long diff = static_cast<long>(m_parentId) - static_cast<long>(m_id);
    return diff < 1 ? 1 : static_cast<unsigned long>(diff);
}

PlainNode* PlainNode::GetParent() const {
    if (!m_pRootPlain) return nullptr;
    return m_pRootPlain->GetNode(m_parentId);
}

void PlainNode::ShowCh() const {
    for (int i = 0; i < GetNumChildren(); ++i) {
        const PlainNode* c = GetChild(i);
        if (c) {
            LOGTRACE("Nodes", 1, "[%2d] ID=%d, Tag=%s, Attr=%d, Ch=%d", i,
                     static_cast<int>(c->m_id), c->GetTag(), c->GetNumAttr(), c->GetNumChildren());
        } else {
            LOGTRACE("Nodes", 1, "[%2d] NULL", i);
        }
    }
}
