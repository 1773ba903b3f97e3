// PlainNode: walking a subtree with a visitor.

#include <strings.h>

#include "Core/Runtime/Log.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"

int PlainNode::IterateNodes(long flags, PlainNodeVisitor visitor, void* p1, void* p2) {
    int sum = 0;
    IterateNodesDescend(flags, visitor, p1, p2, &sum);
    return sum;
}

// A post-order visitor may destroy the node (DeleteNodeIt): nothing of this node is touched
// after that call.
int PlainNode::IterateNodesDescend(long flags, PlainNodeVisitor visitor, void* p1, void* p2,
                                   int* sum) {
    if (flags & ITER_TRACE) {
        LOGTRACE("Iterate", 3, "Node: %s (%d)", GetTag(), static_cast<int>(m_id));
    }
    if (!(flags & ITER_POSTORDER)) {
        int r = visitor(this, p1, p2);
        if (r < 0) return r;
        if (r > 0) {
            *sum += r;
            if (flags & ITER_FIRST) return r;
        }
    }
    // Children are looked up by id each time: a visitor may change the list.
    for (int i = 0; i < GetNumChildren(); ++i) {
        PlainNode* child = GetChild(i);
        if (!child) continue;
        int r = child->IterateNodes(flags, visitor, p1, p2);
        if (r > 0) {
            *sum += r;
            if (flags & ITER_FIRST) return r;
        }
    }
    if (flags & ITER_POSTORDER) {
        int r = visitor(this, p1, p2);
        if (r > 0) *sum += r;
        if (r > 0 && (flags & ITER_FIRST)) return r;
    }
    return *sum;
}

namespace {

int MatchTag(PlainNode* node, void* tag, void* found) {
    if (strcasecmp(node->GetTag(), static_cast<const char*>(tag)) != 0) return 0;
    *static_cast<PlainNode**>(found) = node;
    return 1;
}

}  // namespace

PlainNode* PlainNode::FindTag(const char* tag) {
    if (!tag) return nullptr;
    PlainNode* found = nullptr;
    IterateNodes(ITER_FIRST, MatchTag, const_cast<char*>(tag), &found);
    return found;
}
