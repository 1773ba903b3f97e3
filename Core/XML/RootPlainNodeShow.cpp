// RootPlainNode::ShowNodes: a listing of the whole node list for diagnosis.

#include <cstdio>

#include "Core/Runtime/Launch.h"
#include "Core/XML/RootPlainNode.h"

int RootPlainNode::ShowNodes(int open) {
    // The path is relative to the working folder.
    const char* fileName = "Nodes.txt";
    FILE* f = fopen(fileName, "wb");
    if (!f) return -1;
    int listed = 0;
    for (int i = 0; i < GetNumNode(); ++i) {
        const PlainNode* n = static_cast<const PlainNode*>(m_nodes.GetAt(i));
        if (!n) continue;
        // Tags are padded or cut to 24 characters; content is written as it stands, without
        // escaping.
        fprintf(f, "%4d. %-24.24s (Parent=%d, Nest=%d, Attr=%d, Data=%d), Content=\"%s\"\r\n",
                static_cast<int>(n->GetPlainID()), n->GetTag(), static_cast<int>(n->GetParentID()),
                static_cast<int>(n->GetNest()), n->GetNumAttr(), static_cast<int>(n->GetDataItem()),
                n->GetContent());
        for (const PlainNodeAttr* a : n->m_attrs) {
            fprintf(f, "      %s=\"%s\"\r\n", a->GetName(), a->GetValue());
        }
        listed++;
    }
    // A failed close counts as a failed write.
    if (fclose(f) != 0) return -1;
    // Only 1 opens the file; other values just write it.
    if (open == 1) LaunchCmd("^Nodes.txt", 1);
    return listed;
}
