// Searches by tag and content, all without regard to case.

#include <strings.h>

#include <cstring>
#include <string>

#include "Core/Text/Txt.h"
#include "Core/XML/RootPlainNode.h"

namespace {

// text without the characters of set.
std::string Strip(const char* text, const char* set) {
    std::string out;
    // Null text is handled as empty.
    for (const char* p = text ? text : ""; *p; ++p) {
        if (!strchr(set, *p)) out += *p;
    }
    return out;
}

const char kLineBreaksTabs[] = "\r\n\t";
const char kWhite[] = "\r\n\t ";

// Null and empty compare equal.
bool SameNoCase(const char* a, const char* b) {
    return strcasecmp(a ? a : "", b ? b : "") == 0;
}

}  // namespace

// Only direct children are searched. Whitespace, blanks included, is stripped from both sides, so
// a null content matches a child with empty or blank-only content.
PlainNode* PlainNode::FindChild(const char* tag, const char* content) const {
    std::string want = Strip(content, kWhite);
    for (int i = 0; i < GetNumChildren(); ++i) {
        PlainNode* c = GetChild(i);
        if (!c || !SameNoCase(c->GetTag(), tag)) continue;
        if (SameNoCase(Strip(c->GetContent(), kWhite).c_str(), want.c_str())) return c;
    }
    return nullptr;
}

PlainNode* RootPlainNode::FindTag(const char* tag, int start, int count) const {
    // count is an end slot, not a length: start 5 with count 3 searches nothing, and count 0 or at
    // least the list size runs to the end.
    int end = count > 0 && count < GetNumNode() ? count : GetNumNode();
    for (int i = start < 0 ? 0 : start; i < end; ++i) {
        PlainNode* n = static_cast<PlainNode*>(m_nodes.GetAt(i));
        if (n && SameNoCase(n->GetTag(), tag)) return n;
    }
    return nullptr;
}

PlainNode* RootPlainNode::FindContent(const char* content, int start, int count) const {
    int end = count > 0 && count < GetNumNode() ? count : GetNumNode();
    for (int i = start < 0 ? 0 : start; i < end; ++i) {
        PlainNode* n = static_cast<PlainNode*>(m_nodes.GetAt(i));
        // Only the node's content is stripped; the argument is compared as given, and blanks are
        // kept on both sides.
        if (n && SameNoCase(Strip(n->GetContent(), kLineBreaksTabs).c_str(), content)) return n;
    }
    return nullptr;
}

PlainNode* RootPlainNode::FindContentTag(const char* tag, const char* content, int start,
                                         int count) const {
    int end = count > 0 && count < GetNumNode() ? count : GetNumNode();
    for (int i = start < 0 ? 0 : start; i < end; ++i) {
        PlainNode* n = static_cast<PlainNode*>(m_nodes.GetAt(i));
        if (!n || !SameNoCase(n->GetTag(), tag)) continue;
        // A null or empty content matches the first node with that tag.
        if (!content || !*content) return n;
        std::string have = Strip(n->GetContent(), kWhite);
        if (content[0] == '<') {
            // The search text after '<' may occur anywhere in the stripped content: "<abc" matches
            // "x abc y", which strips to "xabcy".
            if (FindNoCase(have.c_str(), content + 1) >= 0) return n;
        } else if (SameNoCase(have.c_str(), content)) {
            return n;
        }
    }
    return nullptr;
}
