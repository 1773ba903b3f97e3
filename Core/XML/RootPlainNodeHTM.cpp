// RootPlainNode::LoadHTM: a loose, forgiving scan of HTML into unlinked nodes.

#include <strings.h>

#include "Core/XML/RootPlainNode.h"

namespace {

enum HtmState {
    HTM_TEXT = 0,
    HTM_TAG = 1,
    HTM_IN_TAG = 2,  // after a blank inside a tag
    HTM_ATTR_NAME = 3,
    HTM_AFTER_EQUAL = 4,
    HTM_QUOTED = 5,
};

}  // namespace

int RootPlainNode::LoadHTM(const char* text, CTxt&) {
    // Any previous tree is discarded.
    ReleaseAllNodes();
    m_nodes.SetSizeInit(1000, 1000);
    m_nodes.SetSize(1000);
    if (!text) return 0;

    int state = HTM_TEXT;
    bool quoted = false;
    PlainNode* node = nullptr;
    PlainNodeAttr* attr = nullptr;
    char one[2] = {0, 0};

    for (const char* p = text; *p; ++p) {
        char c = *p;
        // '<' starts a node only in text state; inside a tag it is an ordinary character. Every
        // tag, start or end, gets a node with parent id 0, and its data item holds the offset of
        // '<': 2 for "ab<p>".
        if (c == '<' && state == HTM_TEXT) {
            node = AddNodeToRootList(0);
            if (!node) break;
            node->SetDataItem(static_cast<unsigned long>(p - text));
            attr = nullptr;
            state = HTM_TAG;
            continue;
        }
        // '>' ends any tag state, quoted or not.
        if (c == '>') {
            state = HTM_TEXT;
            const char* tag = node ? node->GetTag() : "";
            if (tag[0] != '/') continue;
            // An end tag and the nearest unpaired start tag of that name name each other.
            for (int i = static_cast<int>(node->GetPlainID()) - 2; i >= 0; --i) {
                PlainNode* open = static_cast<PlainNode*>(m_nodes.GetAt(i));
                if (open && open->GetParentID() == 0 && strcasecmp(open->GetTag(), tag + 1) == 0) {
                    open->m_parentId = node->GetPlainID();
                    node->m_parentId = open->GetPlainID();
                    break;
                }
            }
            continue;
        }
        // Blanks in text go to the content of the last tag; a blank in any other state is dropped,
        // quoted values included.
        if (c == ' ') {
            if (state == HTM_TAG)
                state = HTM_IN_TAG;
            else if (state == HTM_TEXT && node)
                node->GetContentTxt().Add(c);
            continue;
        }
        // Quotes are never stored; they only switch the state in and out of a quoted value.
        if (c == '"') {
            quoted = !quoted;
            if (quoted && state == HTM_AFTER_EQUAL)
                state = HTM_QUOTED;
            else if (!quoted && state == HTM_QUOTED)
                state = HTM_IN_TAG;
            continue;
        }
        if (c == '=' && state == HTM_ATTR_NAME) {
            state = HTM_AFTER_EQUAL;
            continue;
        }
        if (!node) continue;  // text before the first tag
        one[0] = c;
        switch (state) {
            case HTM_TEXT:
                node->GetContentTxt().Add(c);
                break;
            case HTM_TAG:
                // The tag name runs up to a blank or '>', so an end tag keeps its '/'.
                node->m_tag.Add(c);
                break;
            case HTM_IN_TAG:
                // The first character of an attribute name starts a new attribute.
                attr = node->AddAttr("", "");
                attr->m_name = one;
                state = HTM_ATTR_NAME;
                break;
            case HTM_ATTR_NAME:
                if (attr) attr->m_name.Add(c);
                break;
            // Both after '=' and inside quotes, characters go to the value, so unquoted values are
            // read too.
            default:
                if (attr) attr->m_value.Add(c);
                break;
        }
    }
    // The list size, empty slots included.
    return GetNumNode();
}
