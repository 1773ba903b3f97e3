// XMLTreeHook: builds a node tree from the reader's events.
//
// The outermost element becomes the root itself (its name is not kept, its attributes are).
// Text is kept only from depth 3 on: text directly inside the outermost element and its
// children is layout, and an element with children keeps the last stretch of text before
// one of its tags.

#include "Core/Runtime/Log.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"

int XMLTreeHook(CXML* xml, void* user) {
    return XMLTreeHookLog(xml, user, "XML", 3);
}

int XMLTreeHookLog(CXML* xml, void* user, const char* module, int level) {
    XML_TAGITEM* item = xml->GetCurrTag();
    if (!item) {
        xml->AddErr("Received NULL Tag");
        return -1;
    }
    if (item->name[0] == '?' || item->name[0] == '!') return 0;

    RootPlainNode* root = static_cast<RootPlainNode*>(user);
    if (!root) return -1;
    bool trace = (xml->GetFlg() & XML_FLG_TRACE) != 0;
    int depth = static_cast<int>(xml->GetDepth());
    PlainNode* node = static_cast<PlainNode*>(item->node);

    switch (xml->GetXMLEvent()) {
        case XML_EV_OPENTAG:
            if (depth == 1) {
                root->SetRootPlain(root);
                item->flags |= XML_TAG_ROOT;
                item->node = root;
                item->parent = root;
                if (trace) LOGTRACE(module, level, "Root: OpenTag : [%d] %s", 1, item->name);
            } else {
                XML_TAGITEM* up = xml->GetTag(1);
                PlainNode* parent = up ? static_cast<PlainNode*>(up->node) : nullptr;
                node = parent ? parent->AddNode() : nullptr;
                if (!node) {
                    xml->AddErr("Received NULL Tag");
                    return -1;
                }
                node->SetTag(item->name);
                item->parent = parent;
                item->node = node;
                if (trace) {
                    LOGTRACE(module, level, "ID%5d: OpenTag : [%d] %s",
                             static_cast<int>(node->GetPlainID()), depth, item->name);
                }
            }
            break;
        case XML_EV_NEWATTR:
            if (node) node->AddAttr(xml->GetAttrID(), xml->GetAttrTxt());
            if (trace) LOGTRACE(module, level, "NewAttr : [%d] %s", depth, item->name);
            break;
        case XML_EV_DATA:
            if (depth >= 3 && node) node->SetContent(xml->GetAttrTxt());
            if (trace) {
                LOGTRACE(module, level, "ID%5d: Data: %s",
                         node ? static_cast<int>(node->GetPlainID()) : 0, xml->GetAttrTxt());
            }
            break;
        case XML_EV_ENDTAG:
            if (trace) LOGTRACE(module, level, "EndTag  : [%d] %s", depth, item->name);
            break;
        case XML_EV_CLOSETAG:
            if (trace) LOGTRACE(module, level, "CloseTag: [%d] %s", depth, item->name);
            break;
    }
    return 0;
}
