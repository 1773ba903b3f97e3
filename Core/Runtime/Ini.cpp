// Typed access to settings; the typed readers write the canonical text back.

#include "Core/Runtime/Ini.h"

#include <strings.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Text/Compat.h"
#include "Core/Text/Txt.h"

namespace {

// The value as a read returns it: the stored text or the default, cut to INI_VALUE_MAX.
std::string ReadValue(const char* section, const char* key, const char* def, const char* file) {
    std::string value;
    // A missing key and a null default both give empty text.
    if (!IniFindValue(section, key, value, file)) value = def ? def : "";
    // Longer values are cut to the first 999 characters.
    if (value.size() > INI_VALUE_MAX) value.resize(INI_VALUE_MAX);
    return value;
}

// The stored text, empty when the key is missing (an empty value counts as missing).
std::string ReadStored(const char* section, const char* key, const char* file) {
    return ReadValue(section, key, "", file);
}

// The attribute lets the compiler check the arguments against fmt.
std::string Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* fmt, ...) {
    char buf[64];
    va_list args;
    va_start(args, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0) return std::string();
    // Results under 64 characters come straight from buf; longer ones are formatted again into a
    // string of n + 1 bytes, with the va_list restarted because the first pass used it up.
    if (n < static_cast<int>(sizeof buf)) return std::string(buf, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(args, fmt);
    vsnprintf(big.data(), big.size(), fmt, args);
    va_end(args);
    big.resize(static_cast<size_t>(n));
    return big;
}

// atol with the result held to the range of int instead of wrapping.
int LeadingInt(const char* s) {
    // strtoll stops at the first non-digit: "12abc" gives 12, "abc" gives 0.
    long long v = strtoll(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

int IniReadTxt(const char* section, const char* key, const char* def, CTxt& out, const char* file) {
    std::string value = ReadValue(section, key, def, file);
    out = value.c_str();
    return static_cast<int>(value.size());
}

int IniReadTxt(const char* section, const char* key, const char* def, CString& out,
               const char* file) {
    std::string value = ReadValue(section, key, def, file);
    out = value.c_str();
    return static_cast<int>(value.size());
}

int IniReadTxt(const char* section, const char* key, const char* def, char* out, int size,
               const char* file) {
    if (!out || size < 1) return 0;
    std::string value = ReadValue(section, key, def, file);
    // Copies min(size - 1, length): size 4 with "hello" stores "hel" and returns 3.
    size_t n =
        value.size() < static_cast<size_t>(size - 1) ? value.size() : static_cast<size_t>(size - 1);
    memcpy(out, value.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

int IniReadYesNo(const char* section, const char* key, int def, const char* file) {
    std::string stored = ReadStored(section, key, file);
    // A missing or empty key uses the default as text, so it is always written back below.
    std::string text = stored.empty() ? (def ? "YES" : "NO") : stored;
    // Only YES and TRUE give 1; "1" or "on" read as 0 and are rewritten as "NO".
    int result = strcasecmp(text.c_str(), "YES") == 0 || strcasecmp(text.c_str(), "TRUE") == 0;
    const char* canonical = result ? "YES" : "NO";
    // The compare ignores case, so "yes" stays as stored while "TRUE" becomes "YES".
    if (stored.empty() || strcasecmp(canonical, stored.c_str()) != 0)
        IniWriteTxt(section, key, canonical, file);
    return result;
}

int IniWriteYesNo(const char* section, const char* key, int flag, const char* file) {
    return IniWriteTxt(section, key, flag ? "YES" : "NO", file);
}

int IniReadInt(const char* section, const char* key, int def, const char* file) {
    std::string stored = ReadStored(section, key, file);
    // Example: "007" reads 7 and is rewritten as "7"; "12abc" reads 12 and is rewritten as "12".
    std::string text = stored.empty() ? Printf("%d", def) : stored;
    int result = LeadingInt(text.c_str());
    std::string canonical = Printf("%d", result);
    if (stored.empty() || canonical != stored) IniWriteTxt(section, key, canonical.c_str(), file);
    return result;
}

float IniReadFloat(const char* section, const char* key, float def, const char* file) {
    std::string stored = ReadStored(section, key, file);
    std::string text = stored.empty() ? Printf("%.4f", static_cast<double>(def)) : stored;
    float result = static_cast<float>(atof(text.c_str()));
    // The compare is exact: "0.1" reads 0.1 but is rewritten as "0.1000".
    std::string canonical = Printf("%.4f", static_cast<double>(result));
    if (stored.empty() || canonical != stored) IniWriteTxt(section, key, canonical.c_str(), file);
    return result;
}

int IniWriteFloat(const char* section, const char* key, float value, int decimals,
                  const char* file) {
    return IniWriteTxt(section, key, Printf("%.*f", decimals, static_cast<double>(value)).c_str(),
                       file);
}

int IniCopyTxt(const char* section, const char* key, const char* value, int direct,
               const char* file) {
    if (direct) return IniWriteTxt(section, key, value, file);
    // Reads from file, with value as the default, then writes into the program's own settings
    // (null file); the write's result is returned.
    std::string copied = ReadValue(section, key, value, file);
    return IniWriteTxt(section, key, copied.c_str(), nullptr);
}
