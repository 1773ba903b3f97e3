// PlainNode: lifetime, attributes and the attribute readers.

#include "Core/XML/PlainNode.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "Core/XML/RootPlainNode.h"

PlainNode::~PlainNode() {
    DestroyAttrs();
}

void PlainNode::DestroyAttrs() {
    // A node owns its attribute objects, created by AddAttr; clearing the list after deleting them
    // leaves no freed pointers in it.
    for (PlainNodeAttr* a : m_attrs) delete a;
    m_attrs.clear();
}

void PlainNode::ResetNode() {
    // The root's delete function runs only for a set data item. Afterwards the node has no
    // attributes, children or root, so GetAttr returns null for it.
    if (m_dataItem && m_pRootPlain && m_pRootPlain->GetIFDelNode()) {
        m_pRootPlain->GetIFDelNode()(this);
    }
    m_dataItem = 0;
    DestroyAttrs();
    m_children.clear();
    m_id = 0;
    m_parentId = 0;
    m_nest = 0;
    m_pRootPlain = nullptr;
}

int PlainNode::PersistPreSave(CTxt&) {
    return 0;
}

PlainNodeAttr* PlainNode::AddAttr(const char* name, const char* value) {
    // Duplicate names are kept; FindAttr returns the first.
    PlainNodeAttr* a = new PlainNodeAttr(name, value);
    m_attrs.push_back(a);
    return a;
}

PlainNodeAttr* PlainNode::GetAttr(int index) const {
    if (!m_pRootPlain || index < 0 || index >= GetNumAttr()) return nullptr;
    return m_attrs[static_cast<size_t>(index)];
}

PlainNodeAttr* PlainNode::FindAttr(const char* name) const {
    if (!name) return nullptr;
    for (PlainNodeAttr* a : m_attrs) {
        if (strcasecmp(a->GetName(), name) == 0) return a;
    }
    return nullptr;
}

int PlainNode::GetAttrInt(const char* name, int& out) const {
    const PlainNodeAttr* a = FindAttr(name);
    if (!a) return -1;
    // atoi reads a leading decimal number; text without one gives 0, and the call still returns 0.
    out = atoi(a->GetValue());
    return 0;
}

// Hexadecimal digits without "0x", up to the first other character; "0x1f" reads as 0.
int PlainNode::GetAttrHex(const char* name, unsigned long& out) const {
    const PlainNodeAttr* a = FindAttr(name);
    if (!a) return -1;
    unsigned long v = 0;
    const char* p = a->GetValue();
    for (int n = 0; n < 98 && p[n]; ++n) {
        char c = p[n];
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            break;
        }
        v = v * 16 + static_cast<unsigned long>(d);
    }
    out = v;
    return 0;
}

int PlainNode::GetAttrText(const char* name, CTxt& out) const {
    out.Empty();
    const PlainNodeAttr* a = FindAttr(name);
    // A missing attribute and an empty one both give an empty out and return 0.
    if (a) out = a->GetValue();
    return out.GetLength();
}

int PlainNode::GetAttrList(CTxt& out) const {
    out.Empty();
    // Two attributes give a="1", b="x" and the call returns 2.
    for (size_t i = 0; i < m_attrs.size(); ++i) {
        if (i > 0) out += ", ";
        out += m_attrs[i]->GetName();
        out += "=\"";
        out += m_attrs[i]->GetValue();
        out += "\"";
    }
    return GetNumAttr();
}

int PlainNode::GetContentBin(CTxt& out) const {
    // One byte more than the content is enough, since XML2Txt never produces more bytes than it
    // reads.
    std::vector<char> buf(static_cast<size_t>(m_content.GetLength()) + 1);
    XML2Txt(m_content, buf.data());
    out = buf.data();
    return out.GetLength();
}
