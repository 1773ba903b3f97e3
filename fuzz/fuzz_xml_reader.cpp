// libFuzzer target for the XML reader: any byte string is parsed from memory twice (plain,
// and with a callback that stops or sets the node top), and every event is checked against
// the reader's buffer limits.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "Core/Runtime/AppDir.h"
#include "Core/Runtime/Ini.h"
#include "Core/XML/XML.h"

namespace {

struct Counter {
    long events[5] = {};
    long total = 0;
    long stopAt = -1;     // event number whose callback returns -1
    long nodeTopAt = -1;  // event number at which the node top is set
};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

int Count(CXML* xml, void* user) {
    Counter* c = static_cast<Counter*>(user);
    XMLEvent ev = xml->GetXMLEvent();
    Check(ev >= XML_EV_OPENTAG && ev <= XML_EV_CLOSETAG);
    c->events[ev]++;

    // Every event belongs to an open tag within the stack's limits.
    XML_TAGITEM* item = xml->GetCurrTag();
    Check(item != nullptr);
    Check(xml->GetDepth() >= 1 && xml->GetDepth() <= XML_MAX_DEPTH);
    Check(item == xml->GetTag(0));
    Check(strnlen(item->name, sizeof(item->name)) <= static_cast<size_t>(XML_TAG_NAME_MAX));
    Check(item->name[0] != 0);
    Check((xml->GetTag(static_cast<int>(xml->GetDepth()) - 1)->flags & XML_TAG_FIRST) != 0);
    Check(strlen(xml->GetAttrID()) <= static_cast<size_t>(XML_ATTR_NAME_MAX));
    Check(strlen(xml->GetAttrTxt()) <= static_cast<size_t>(XML_VALUE_MAX));
    Check(xml->GetLine() >= 1 && xml->GetCol() >= 0);

    long n = c->total++;
    if (n == c->nodeTopAt) xml->SetNodeTop(item);
    return n == c->stopAt ? -1 : 0;
}

int Progress(float percent, const char* fileName) {
    Check(fileName != nullptr);
    Check(percent == -1.0f || percent == 200.0f || (percent >= 0.0f && percent <= 100.0f));
    return 0;
}

std::string g_home;

void RemoveHome() {
    std::error_code ec;
    std::filesystem::remove_all(g_home, ec);
}

}  // namespace

// A home folder of its own with the log switched off: every syntax error would be logged.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/chronotally-fuzz-XXXXXX";
    if (char* dir = mkdtemp(tmpl)) {
        g_home = dir;
        setenv("CHRONOTALLY_HOME", dir, 1);
        atexit(RemoveHome);
    }
    SetProgramName("FuzzXML");
    IniWriteYesNo("RELEASE", "WriteLog", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CXML* xml = new CXML;  // large: one object for the whole run
    std::string text(reinterpret_cast<const char*>(data), size);

    Counter plain;
    xml->SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX);
    xml->SetProgressFunc(nullptr);
    int r = xml->LoadFile(text.c_str(), Count, &plain);
    Check(r == 0 || r == -103);
    Check(xml->GetDepth() == 0 || r == -103);
    Check(r == 0 || xml->GetErrors().GetSize() > 0);

    Counter stopping;
    stopping.stopAt = static_cast<long>(size % 13);
    stopping.nodeTopAt = static_cast<long>(size % 5);
    xml->SetFlg(XML_FLG_FROM_MEMORY | XML_FLG_NO_ERROR_BOX |
                (size % 2 ? XML_FLG_STOP_AT_NODE_TOP : 0));
    xml->SetProgressFunc(Progress);
    r = xml->LoadFile(text.c_str(), Count, &stopping);
    Check(r == 0 || r == -1 || r == -103);
    return 0;
}
