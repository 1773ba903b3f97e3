// SaveBTOA: a typed value in memory to the text stored in an attribute.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Core/Runtime/Log.h"
#include "Core/Runtime/UiHost.h"
#include "Core/XML/PlainNode.h"

namespace {

// Reads a T from element index of source through memcpy, so source need not be aligned for T;
// index 2 with int16_t reads bytes 4 and 5.
template <typename T>
T Read(const void* source, int index = 0) {
    T v;
    memcpy(&v, static_cast<const char*>(source) + index * static_cast<int>(sizeof(T)), sizeof v);
    return v;
}

}  // namespace

// 1.500000 -> 1.5, 2.000000 -> 2, " 3.0" -> 3. Zeros are dropped only after a decimal point,
// so a whole number such as "100" stays as it is.
int PlainNode::SaveBTOASqueeze(char* out, const char* number) {
    // A null number counts as empty. Leading spaces are skipped and the rest is moved to the front
    // of out, which may overlap number because memmove allows it.
    const char* p = number ? number : "";
    while (*p == ' ') ++p;
    size_t n = strlen(p);
    memmove(out, p, n);
    out[n] = 0;
    // Zeros are trimmed only when there is a dot: "2.500000" becomes "2.5", and "2.000000" loses
    // its zeros and then the dot, giving "2".
    if (strchr(out, '.')) {
        while (n > 0 && out[n - 1] == '0') out[--n] = 0;
        if (n > 0 && out[n - 1] == '.') out[--n] = 0;
    }
    // The result is the length of what is left in out.
    return static_cast<int>(n);
}

int PlainNode::SaveBTOA(const void* source, char* out, XMLPersistDType type, const char* name) {
    // out is emptied first, so it holds "" when an unhandled type falls through to the log below.
    out[0] = 0;
    // snprintf keeps the text inside this buffer; "%f" of a very large double runs to over 300
    // digits before the point.
    char num[400];
    switch (type) {
        case PDT_CSTRING:
            return SaveTxt2XML(out, static_cast<const CString*>(source)->GetString());
        case PDT_CHARPTR:
            return SaveTxt2XML(out, static_cast<const char*>(source));
        case PDT_CHAR:
            return sprintf(out, "%d", Read<int8_t>(source));
        case PDT_SHORT:
            return sprintf(out, "%d", Read<int16_t>(source));
        case PDT_INT:
            return sprintf(out, "%d", Read<int32_t>(source));
        case PDT_INT64:
            return sprintf(out, "%" PRId64, Read<int64_t>(source));
        case PDT_HEX:
            // Always eight uppercase hex digits: 255 is written 000000FF.
            return sprintf(out, "%08X", Read<uint32_t>(source));
        case PDT_BYTE:
            return sprintf(out, "%u", Read<uint8_t>(source));
        case PDT_WORD:
            return sprintf(out, "%u", Read<uint16_t>(source));
        case PDT_UINT:
            return sprintf(out, "%u", Read<uint32_t>(source));
        case PDT_UINT64:
            return sprintf(out, "%" PRIu64, Read<uint64_t>(source));
        case PDT_FLOAT:
            // The float is widened to double for printf. "%f" gives six decimals, which
            // SaveBTOASqueeze then trims, so 0.25f becomes "0.25".
            snprintf(num, sizeof num, "%f", static_cast<double>(Read<float>(source)));
            return SaveBTOASqueeze(out, num);
        case PDT_DOUBLE:
            snprintf(num, sizeof num, "%f", Read<double>(source));
            return SaveBTOASqueeze(out, num);
        case PDT_BOOL8:
            // Any nonzero value of that width reads as TRUE, not only 1.
            return sprintf(out, "%s", Read<uint8_t>(source) ? "TRUE" : "FALSE");
        case PDT_BOOL16:
            return sprintf(out, "%s", Read<uint16_t>(source) ? "TRUE" : "FALSE");
        case PDT_BOOL32:
            return sprintf(out, "%s", Read<uint32_t>(source) ? "TRUE" : "FALSE");
        case PDT_SIGN: {
            int32_t v = Read<int32_t>(source);
            // Only the sign is kept: 5 gives "+", -3 gives "-", 0 gives "?".
            return sprintf(out, "%s", v > 0 ? "+" : v < 0 ? "-" : "?");
        }
        case PDT_SHORT3:
            return sprintf(out, "%d,%d,%d", Read<int16_t>(source, 0), Read<int16_t>(source, 1),
                           Read<int16_t>(source, 2));
        case PDT_BYTE3:
            // The uint8_t values are promoted to int for %d, so 255 prints as 255.
            return sprintf(out, "%d,%d,%d", Read<uint8_t>(source, 0), Read<uint8_t>(source, 1),
                           Read<uint8_t>(source, 2));
    }
    // Reached for any type the switch does not handle. The message names the type number and the
    // field, out stays empty and -1 is returned.
    LOGBOX(GetProgramTitle(), "Persist: Data Type %d for %s needs to be implemented!",
           static_cast<int>(type), name ? name : "");
    return -1;
}
