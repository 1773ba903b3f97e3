// RootPlainNode: the node list, releasing, deleting and moving nodes.

#include "Core/XML/RootPlainNode.h"

#include <utility>

#include "Core/Runtime/Log.h"

RootPlainNode::RootPlainNode() {
    m_nodes.SetSizeInit(50, 50);
}

RootPlainNode::~RootPlainNode() {
    // Frees every node still in the list.
    ReleaseAllNodes();
}

void RootPlainNode::ReleaseAllNodes() {
    for (int i = 0; i < m_nodes.GetSize(); ++i) {
        PlainNode* node = static_cast<PlainNode*>(m_nodes.GetAt(i));
        if (!node) continue;
        // The slot is emptied before the node is torn down, so GetNode already returns null for
        // its id.
        m_nodes.SetAt(i, nullptr);
        node->ResetNode();
        delete node;
    }
    m_nodes.RemoveAll();
    // The list is set up again so the root can be reused after release.
    m_nodes.SetSizeInit(50, 50);
    DestroyAttrs();
    m_children.clear();
    m_id = 0;
    m_parentId = 0;
    m_nest = 0;
    // AddNode fails until SetRootPlain is called again.
    m_pRootPlain = nullptr;
}

PlainNode* RootPlainNode::AddNodeToRootList(unsigned long parentId) {
    PlainNode* node = new PlainNode;
    int index = m_nodes.Add(node);
    if (index < 0) {
        delete node;
        return nullptr;
    }
    // Ids are slot + 1, so 0 stays free to mean none: the first node gets id 1.
    node->m_id = static_cast<unsigned long>(index) + 1;
    node->m_parentId = parentId;
    node->m_nest = m_nest;
    node->m_pRootPlain = this;
    return node;
}

PlainNode* RootPlainNode::GetNode(unsigned long id) const {
    if (id == 0 || id > static_cast<unsigned long>(m_nodes.GetSize())) return nullptr;
    return static_cast<PlainNode*>(m_nodes.GetAt(static_cast<int>(id - 1)));
}

int RootPlainNode::DeleteNodeIt(PlainNode* node, void* root, void*) {
    RootPlainNode* r = static_cast<RootPlainNode*>(root);
    LOGTRACE("XML", 3, "Delete Node: %s (%d)", node->GetTag(), static_cast<int>(node->m_id));
    // The slot is cleared only while it still holds this node, so no other node's slot is emptied.
    if (r && r->GetNode(node->m_id) == node)
        r->m_nodes.SetAt(static_cast<int>(node->m_id - 1), nullptr);
    node->ResetNode();
    delete node;
    // Returning 1 makes the IterateNodes sum count the nodes destroyed.
    return 1;
}

int RootPlainNode::DeleteNode(PlainNode* node) {
    if (!node || GetNode(node->m_id) != node) return -1;
    // A first-level node's parent is the root itself (parent id 0): it must leave the root's
    // children too, or the list would keep the id of a deleted node.
    PlainNode* parent = node->m_parentId ? GetNode(node->m_parentId) : this;
    if (parent) parent->DeleteChild(node);
    // Post-order destroys the children before their parent. The emptied slots are not reused, so
    // ids of other nodes stay valid.
    node->IterateNodes(ITER_POSTORDER | ITER_TRACE, DeleteNodeIt, this, nullptr);
    return 0;
}

int RootPlainNode::MoveChild(int direction, PlainNode* node) {
    if (!node) return -1;
    PlainNode* parent = GetNode(node->m_parentId);
    if (!parent) return -1;
    int i = parent->FindChild(node);
    int n = parent->GetNumChildren();
    // A node missing from its parent's list is left alone and still gives 0.
    if (i < 0) return 0;
    int other = -1;
    if (direction == 1 && i > 0) other = i - 1;
    if (direction == 2 && i < n - 1) other = i + 1;
    // Directions 3 and 4 swap rather than shift: moving c in [a,b,c,d] with 3 gives [c,b,a,d].
    if (direction == 3 && i > 0) other = 0;
    if (direction == 4 && i < n - 1) other = n - 1;
    if (other >= 0) {
        std::swap(parent->m_children[static_cast<size_t>(i)],
                  parent->m_children[static_cast<size_t>(other)]);
    }
    return 0;
}
