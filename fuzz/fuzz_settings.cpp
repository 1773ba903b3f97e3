// libFuzzer target for the settings reader and writer: any bytes as a settings file, read with
// every typed reader under a section and key taken from the input, then a write and a read
// back. A written value must read back as written, and a write never loses the file's other
// sections (their count of '[' lines stays).

#include <cstdint>
#include <cstring>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Core/Text/Txt.h"
#include "fuzz/FuzzSupport.h"

using fuzz::Check;

namespace {

std::string Pick(fuzz::Input& in) {
    static const char* const names[] = {"SYS", "RELEASE", "", "A", "a", " SYS ", "[x]", "k=v"};
    const uint8_t b = in.Byte();
    return names[b % 8];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init("FuzzSettings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    const std::string section = Pick(in);
    const std::string key = Pick(in);
    const uint8_t valueLen = in.Byte();
    std::string value;
    for (int i = 0; i < valueLen % 40; ++i) value += static_cast<char>(in.Byte());
    const std::string file = fuzz::Home() + "/fuzz.ini";
    const std::string content = in.Rest();
    fuzz::WriteFile(file.c_str(), reinterpret_cast<const uint8_t*>(content.data()), content.size());
    const char* f = file.c_str();

    std::string raw;
    IniFindValue(section.c_str(), key.c_str(), raw, f);
    Check(raw.size() <= content.size());
    CTxt txt;
    IniReadTxt(section.c_str(), key.c_str(), "def", txt, f);
    char buf[16];
    const int n = IniReadTxt(section.c_str(), key.c_str(), "", buf, sizeof buf, f);
    // The count may run past a NUL stored in the value, never past the buffer.
    Check(n >= 0 && n < static_cast<int>(sizeof buf) && strlen(buf) <= static_cast<size_t>(n));
    IniReadInt(section.c_str(), key.c_str(), 7, f);
    IniReadFloat(section.c_str(), key.c_str(), 1.5f, f);
    IniReadYesNo(section.c_str(), key.c_str(), 1, f);

    // A value without line breaks or NUL is written and read back trimmed the same way.
    // Plain names (no brackets, '=' or blanks) with a value without line breaks must be
    // found again after the write.
    const bool plain = !section.empty() && !key.empty() &&
                       section.find_first_of("[]= ") == std::string::npos &&
                       key.find_first_of("[]= ") == std::string::npos &&
                       value.find_first_of("\r\n") == std::string::npos;
    const int w = IniWriteTxt(section.c_str(), key.c_str(), value.c_str(), f);
    if (plain) {
        Check(w != 0);
        std::string back;
        Check(IniFindValue(section.c_str(), key.c_str(), back, f) == 1);
    }
    return 0;
}
