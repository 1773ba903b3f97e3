// The writer's walk: each element formatted into one buffer and written with one write for
// its start and one for its end, 3 blanks of indentation per level, CR LF line ends.

#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/SysInfo.h"
#include "Core/XML/PlainNode.h"

namespace {

constexpr int kIndent = 3;
constexpr int kMachineMax = 256;
// The header comment without the computer name.
constexpr long kHeaderMax = 128;

// The content as written: up to its first line break.
size_t FirstLineLength(const char* s) {
    return strcspn(s, "\r\n");
}

int Indent(char* out, int depth) {
    int n = depth > 0 ? depth * kIndent : 0;
    memset(out, ' ', static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

void WritePiece(const char* buffer, int n, SAVE_INFO* info, const PlainNode* node) {
    if (n <= 0) return;
    if (!info->file ||
        fwrite(buffer, 1, static_cast<size_t>(n), info->file) != static_cast<size_t>(n)) {
        LOGTRACE("Persist", 0, "PersistSaveIt: Write error in Node '%s'", node->GetTag());
        info->writeError = 1;
    }
}

}  // namespace

long PlainNodeAttr::SaveSize() const {
    return 5 + m_name.GetLength() + 6L * m_value.GetLength();
}

int PlainNodeAttr::SaveAttr(char* buffer, int, int) const {
    int n = sprintf(buffer, " %s=\"", GetName());
    n += PlainNode::SaveTxt2XML(buffer + n, GetValue());
    buffer[n++] = '"';
    buffer[n] = 0;
    return n;
}

long PlainNode::SaveSize(int depth) const {
    long open = (depth == 0 ? kHeaderMax + kMachineMax : 0) + kIndent * static_cast<long>(depth) +
                m_tag.GetLength() + 16;
    long size = open;
    for (const PlainNodeAttr* a : m_attrs) size += a->SaveSize();
    size += 6L * m_content.GetLength() + 8;
    return size + open;  // the end tag is formatted into the same buffer, never longer
}

int PlainNode::SaveOpen(char* buffer, int depth) const {
    if (depth == 0) {
        CHLXDateTime now;
        now.SetNow();
        char machine[kMachineMax];
        if (GetMachineName(machine, sizeof machine) < 0) machine[0] = 0;
        return sprintf(
            buffer, "<!--- Date=\"%04d%02d%02d\" Time=\"%02d%02d%02d\" Machine=\"%s\" -->\r\n<%s",
            now.GetYear(), now.Month, now.Day, now.Hour, now.Minute, now.Second, machine, "ROOT");
    }
    if (m_tag.IsEmpty()) {
        buffer[0] = 0;
        return 0;
    }
    int n = Indent(buffer, depth);
    return n + sprintf(buffer + n, "<%s", GetTag());
}

// The root's content is written only when it has no children. An empty root is still written
// with a separate end tag, so that the file reads back.
int PlainNode::SaveContent(char* buffer, int depth) const {
    bool hasChildren = GetNumChildren() > 0;
    bool hasContent = m_content.IsFilled() && !(depth == 0 && hasChildren);
    if (!hasContent) return sprintf(buffer, "%s", hasChildren || depth == 0 ? ">\r\n" : "/>\r\n");
    int n = 0;
    buffer[n++] = '>';
    std::string first(GetContent(), FirstLineLength(GetContent()));
    n += SaveTxt2XML(buffer + n, first.c_str());
    if (hasChildren) n += sprintf(buffer + n, "\r\n");
    buffer[n] = 0;
    return n;
}

int PlainNode::SaveClose(char* buffer, int depth) const {
    if (depth == 0) return sprintf(buffer, "</ROOT>\r\n");
    bool hasChildren = GetNumChildren() > 0;
    if (!hasChildren) {
        if (m_content.IsEmpty()) {
            buffer[0] = 0;
            return 0;
        }
        return sprintf(buffer, "</%s>\r\n", GetTag());
    }
    int n = Indent(buffer, depth);
    return n + sprintf(buffer + n, "</%s>\r\n", GetTag());
}

int PlainNode::SaveXMLPersistSaveIterate(PlainNode* node, int depth, SAVE_INFO* info) {
    if (!node || !info) return 0;
    // After a failed write the file is discarded: writing on would only repeat the failure.
    if (info->writeError) return 0;
    if (node->m_tag.IsEmpty()) node->SetTag("NOTAG");
    if (info->excludedTags.FindString(node->GetTag()) >= 0) return 0;
    if (info->flags & SAVE_FLG_TRACE) {
        LOGTRACE("Persist", 3, "PersistSaveIt: [%d] %s", depth, node->GetTag());
    }

    // One buffer of SAVE_BUFFER_SIZE, larger only for an element that needs it.
    long need = node->SaveSize(depth);
    size_t size = static_cast<size_t>(need > SAVE_BUFFER_SIZE ? need : SAVE_BUFFER_SIZE);
    char* buffer = static_cast<char*>(malloc(size));
    if (!buffer) {
        LOGTRACE("Persist", 0, "PersistSaveIt: Out of memory in Node '%s'", node->GetTag());
        return -1;
    }
    int n = node->SaveOpen(buffer, depth);
    for (int i = 0; i < node->GetNumAttr(); ++i) {
        const PlainNodeAttr* a = node->m_attrs[static_cast<size_t>(i)];
        if (a->m_name.IsFilled()) n += a->SaveAttr(buffer + n, depth, i);
    }
    n += node->SaveContent(buffer + n, depth);
    if (n > SAVE_BUFFER_SIZE) {
        LOGBOX("Pesist", "Exceeded max Output buffer length of %d (%d)", n, SAVE_BUFFER_SIZE);
    }
    info->count++;
    WritePiece(buffer, n, info, node);

    if (depth < info->maxDepth || info->maxDepth < 0) {
        for (int i = 0; i < node->GetNumChildren(); ++i) {
            SaveXMLPersistSaveIterate(node->GetChild(i), depth + 1, info);
        }
    }

    n = node->SaveClose(buffer, depth);
    WritePiece(buffer, n, info, node);
    free(buffer);
    return 0;
}
