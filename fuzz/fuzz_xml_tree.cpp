// libFuzzer target for the node tree and the writer: any byte string is read into a tree (also
// when the reader stops with an error, the part built is kept), written, and read back. The
// tree read back must hold the same tags, attributes and leaf contents (a leaf's content as
// written: up to its first line break), and once the layout text of parents has settled, a
// further save must give the same bytes.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/DateTime/Clock.h"
#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/XML/PlainNode.h"
#include "Core/XML/RootPlainNode.h"
#include "Core/XML/XML.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Tags, attributes with a name (nameless ones are not written) and leaf contents below the
// first level (the reader keeps no other text), cut at the first line break.
void Dump(const PlainNode* node, int depth, std::string& out) {
    out += std::to_string(depth) + ":" + node->GetTag();
    for (int i = 0; i < node->GetNumAttr(); ++i) {
        const PlainNodeAttr* a = node->GetAttr(i);
        if (*a->GetName()) out += std::string(" ") + a->GetName() + "=[" + a->GetValue() + "]";
    }
    if (depth >= 2 && node->GetNumChildren() == 0) {
        const char* c = node->GetContent();
        out += " {" + std::string(c, strcspn(c, "\r\n")) + "}";
    }
    out += "\n";
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        const PlainNode* child = node->GetChild(i);
        Check(child != nullptr);
        Check(child->GetParentID() == node->GetPlainID());
        Dump(child, depth + 1, out);
    }
}

std::string Dump(RootPlainNode& root) {
    std::string out;
    for (int i = 0; i < root.GetNumAttr(); ++i) {
        const PlainNodeAttr* a = root.GetAttr(i);
        if (*a->GetName()) out += std::string(a->GetName()) + "=[" + a->GetValue() + "] ";
    }
    out += "\n";
    for (int i = 0; i < root.GetNumChildren(); ++i) Dump(root.GetChild(i), 1, out);
    return out;
}

int Read(CXML& xml, RootPlainNode& root, const char* fileOrText, long flags) {
    root.ReleaseAllNodes();
    xml.SetFlg(XML_FLG_NO_ERROR_BOX | XML_FLG_NO_WARNINGS | flags);
    return xml.LoadFile(fileOrText, XMLTreeHook, &root);
}

std::string Save(RootPlainNode& root, const char* name) {
    CTxt err;
    int n = PlainNode::SaveXML(name, err, &root, 0, nullptr);
    Check(n == root.GetNumNode() + 1);
    std::string text;
    FILE* f = fopen(name, "rb");
    Check(f != nullptr);
    char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
    fclose(f);
    return text;
}

std::string g_home;

void RemoveHome() {
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
}

}  // namespace

// A home folder of its own in memory (every save is synced), the log off, a fixed clock so
// that the header lines of two saves are equal.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/dev/shm/chronotally-fuzz-XXXXXX";
    char tmplTmp[] = "/tmp/chronotally-fuzz-XXXXXX";
    char* dir = mkdtemp(tmpl);
    if (!dir) dir = mkdtemp(tmplTmp);
    if (dir) {
        g_home = dir;
        setenv("CHRONOTALLY_HOME", dir, 1);
        if (chdir(dir) != 0) abort();
        atexit(RemoveHome);
    }
    SetProgramName("FuzzXMLTree");
    IniWriteYesNo("RELEASE", "WriteLog", 0);
    CClock::SetFixed(1700000000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CXML* xml = new CXML;  // large: one object for the whole run
    static RootPlainNode* first = new RootPlainNode;
    static RootPlainNode* back = new RootPlainNode;
    std::string text(reinterpret_cast<const char*>(data), size);

    Read(*xml, *first, text.c_str(), XML_FLG_FROM_MEMORY);
    if (first->GetNumNode() == 0 && first->GetNumAttr() == 0) return 0;
    first->SetRootPlain(first);
    std::string expected = Dump(*first);

    // Written and read back: the same tree.
    Save(*first, "first.xml");
    Check(Read(*xml, *back, "first.xml", 0) == 0);
    Check(Dump(*back) == expected);

    // Parents keep the layout text before their children; after two more rounds it is stable.
    Save(*back, "second.xml");
    Check(Read(*xml, *first, "second.xml", 0) == 0);
    std::string third = Save(*first, "third.xml");
    Check(Read(*xml, *back, "third.xml", 0) == 0);
    Check(Dump(*back) == expected);
    Check(Save(*back, "fourth.xml") == third);
    return 0;
}
