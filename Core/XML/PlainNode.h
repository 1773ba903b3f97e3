#pragma once
// PlainNode: one element of an in-memory XML tree. The tree is a flat store owned by a
// RootPlainNode: every node sits in the root's list, its id is its 1-based place there, and
// parent and children are ids, not pointers. Ids are never reused; a deleted node leaves an
// empty slot, and lookups of such ids give null.
//
// PlainNodeAttr: one attribute. XMLTreeHook: the CXML callback that builds a tree.

#include <vector>

#include "Core/Text/Txt.h"
#include "Core/XML/SaveInfo.h"

class CXML;
class PlainNode;
class RootPlainNode;

class PlainNodeAttr {
  public:
    PlainNodeAttr() = default;
    PlainNodeAttr(const char* name, const char* value) : m_name(name), m_value(value) {}
    PlainNodeAttr& operator=(const PlainNodeAttr& other) {
        if (this != &other) {
            m_name = other.m_name;
            m_value = other.m_value;
        }
        return *this;
    }

    const char* GetName() const { return m_name; }
    const char* GetValue() const { return m_value; }
    void SetName(const char* name) { m_name = name; }
    void SetValue(const char* value) { m_value = value; }

    // Appends " name=\"value\"" (value escaped) to buffer; bytes written. The buffer must hold
    // SaveSize() bytes.
    int SaveAttr(char* buffer, int depth, int index) const;
    long SaveSize() const;

    CTxt m_name;
    CTxt m_value;
};

// Visitor of IterateNodes: negative prunes the node's subtree, positive is summed.
typedef int (*PlainNodeVisitor)(PlainNode* node, void* p1, void* p2);

// IterateNodes flags.
constexpr long ITER_POSTORDER = 0x1;  // visit a node after its children
constexpr long ITER_TRACE = 0x2;      // trace every node visited
constexpr long ITER_FIRST = 0x4;      // stop at the first positive result

class PlainNode {
  public:
    PlainNode() = default;
    virtual ~PlainNode();
    PlainNode(const PlainNode&) = delete;
    PlainNode& operator=(const PlainNode&) = delete;

    // Fields.
    const char* GetTag() const { return m_tag; }
    void SetTag(const char* tag) { m_tag = tag; }
    const char* GetContent() const { return m_content; }
    CTxt& GetContentTxt() { return m_content; }
    void SetContent(const char* content) { m_content = content; }
    unsigned long GetPlainID() const { return m_id; }
    unsigned long GetParentID() const { return m_parentId; }
    unsigned long GetDataItem() const { return m_dataItem; }
    void SetDataItem(unsigned long item) { m_dataItem = item; }
    unsigned long GetNest() const { return m_nest; }
    unsigned long NestIncr() { return ++m_nest; }
    unsigned long NestDecr() { return m_nest > 0 ? --m_nest : 0; }
    int GetNumChildren() const { return static_cast<int>(m_children.size()); }
    int GetNumAttr() const { return static_cast<int>(m_attrs.size()); }
    RootPlainNode* GetRootPlain() const { return m_pRootPlain; }
    void SetRootPlain(RootPlainNode* root) { m_pRootPlain = root; }
    // The id of the index-th child, 0 when out of range.
    unsigned long GetChildID(int index) const;

    // Children. New nodes exist only through these and RootPlainNode::AddNodeToRootList.
    // Null (with "Missing m_pRootPlain!" logged) when the node has no root.
    PlainNode* AddNode();
    // At index when before is non-zero, at index + 1 otherwise (clamped to the list).
    PlainNode* InsertChild(int index, int before);
    // Next to this node in its parent's children; null for a first-level node ("No Parent!").
    PlainNode* InsertSibling(int before);
    // Unlinks the child (it stays in the root's list); the index it had, or -1.
    int DeleteChild(PlainNode* node);
    int FindChild(const PlainNode* node) const;
    PlainNode* GetChild(int index) const;
    // First child with this tag whose content, without CR, LF, tabs and blanks, equals
    // content (likewise stripped); both compared without case.
    PlainNode* FindChild(const char* tag, const char* content) const;
    // cmp receives pointers to PlainNode pointers. Ids of empty slots keep their order after
    // the sorted children.
    int SortChildren(int (*cmp)(const void*, const void*));
    int GetNumDesc(int level) const;
    unsigned long GetDiff() const;
    PlainNode* GetParent() const;

    // Attributes.
    PlainNodeAttr* AddAttr(const char* name, const char* value);
    PlainNodeAttr* GetAttr(int index) const;  // null also when the node has no root
    PlainNodeAttr* FindAttr(const char* name) const;
    int GetAttrInt(const char* name, int& out) const;            // 0, -1 when missing
    int GetAttrHex(const char* name, unsigned long& out) const;  // 0, -1 when missing
    int GetAttrText(const char* name, CTxt& out) const;          // length of out
    int GetAttrList(CTxt& out) const;                            // number of attributes
    int GetContentBin(CTxt& out) const;                          // content with entities decoded

    // Walks.
    int IterateNodes(long flags, PlainNodeVisitor visitor, void* p1, void* p2);
    int IterateNodesDescend(long flags, PlainNodeVisitor visitor, void* p1, void* p2, int* sum);
    // First node of this subtree (this one included) with this tag, without case.
    PlainNode* FindTag(const char* tag);

    // Calls the root's delete function for a data item, then empties the node.
    void ResetNode();
    void ShowCh() const;
    virtual int PersistPreSave(CTxt& text);

    // Writing (XMLWriter*.cpp).
    // Writes the tree below start to fileName ("Save.xml" when null) through a temporary file
    // that replaces the old one only when everything was written and synced. Elements written,
    // or SAVE_ERR_* with the message in err.
    [[nodiscard]] static int SaveXML(const char* fileName, CTxt& err, PlainNode* start, long flags,
                                     SAVE_INFO* info);
    static int SaveXMLPersistSaveIterate(PlainNode* node, int depth, SAVE_INFO* info);
    // The element's pieces; each appends to buffer and returns the bytes written. The buffer
    // must hold SaveSize(depth) bytes.
    int SaveOpen(char* buffer, int depth) const;
    int SaveContent(char* buffer, int depth) const;
    int SaveClose(char* buffer, int depth) const;
    long SaveSize(int depth) const;

    // Typed value to attribute text. Bytes written to out, or -1 for a type without a text
    // form. For PDT_CSTRING source is a CString*, for PDT_CHARPTR the characters themselves.
    static int SaveBTOA(const void* source, char* out, XMLPersistDType type, const char* name);
    static int SaveBTOASqueeze(char* out, const char* number);
    // Escapes in for XML (at most 6 bytes per input byte). Bytes written.
    static int SaveTxt2XML(char* out, const char* in);
    // As SaveTxt2XML, and \b \f \n \r \t become their control characters first.
    static int Txt2XML(const char* in, char* out);
    // Reverses Txt2XML. Bytes produced (never more than the input).
    static int XML2Txt(const char* in, char* out);

  protected:
    friend class RootPlainNode;

    CTxt m_tag;
    CTxt m_content;
    unsigned long m_id = 0;
    unsigned long m_parentId = 0;
    unsigned long m_dataItem = 0;
    unsigned long m_nest = 0;
    std::vector<unsigned long> m_children;
    std::vector<PlainNodeAttr*> m_attrs;
    RootPlainNode* m_pRootPlain = nullptr;

  private:
    PlainNode* NewChildAt(size_t pos);
    void DestroyAttrs();
};

// The standard CXML callback: builds the tree in the RootPlainNode given as user pointer.
// With XML_FLG_TRACE every event is logged under "XML" at level 3.
int XMLTreeHook(CXML* xml, void* user);
// The same with the log module and level of the caller's own copy.
int XMLTreeHookLog(CXML* xml, void* user, const char* module, int level);
