#pragma once
// Settings files: '[Section]' lines followed by 'Key=Value' lines. Sections and keys match
// case-insensitively; a missing key reads as the caller's default; a write replaces the key's
// line in place or adds it to its section, creating section and file as needed, and keeps
// every other line. The file is read on every call (no cache) and replaced as a whole on
// write (temporary file, sync, rename), so a crash never leaves half a file.
//
// Every operation takes an optional settings file; null means the program's own
// (GetIniFileName). Values hold at most INI_VALUE_MAX characters.
//
// The typed readers repair the file: a missing key, or one stored in another than the
// canonical form, gets the canonical text written back, so the file lists every setting the
// program consulted.

#include <string>

class CTxt;
class CString;

enum { INI_VALUE_MAX = 999 };

// Low level: the stored value of section/key, without default. 1 found, 0 missing.
// Leading and trailing blanks of the value are dropped, as are quotes around it.
int IniFindValue(const char* section, const char* key, std::string& out, const char* file);

// Writes value (null deletes the key). Non-zero on success; 0 when the file cannot be written
// or a name or value holds a line break (it would split the line into other keys).
int IniWriteTxt(const char* section, const char* key, const char* value,
                const char* file = nullptr);

// Reads the value (default when missing) into out; returns the number of characters read.
int IniReadTxt(const char* section, const char* key, const char* def, CTxt& out,
               const char* file = nullptr);
int IniReadTxt(const char* section, const char* key, const char* def, CString& out,
               const char* file = nullptr);
// Buffer form: at most size - 1 characters are stored.
int IniReadTxt(const char* section, const char* key, const char* def, char* out, int size,
               const char* file = nullptr);

// Switch: 1 for "YES" or "TRUE" (any case), else 0; writes back "YES"/"NO" when the key is
// missing or stored in another form.
int IniReadYesNo(const char* section, const char* key, int def, const char* file = nullptr);
// Writes "YES" when flag is non-zero, else "NO"; as IniWriteTxt.
int IniWriteYesNo(const char* section, const char* key, int flag, const char* file = nullptr);

// Integer: the leading decimal number of the text; writes back "%d" when missing or different.
int IniReadInt(const char* section, const char* key, int def, const char* file = nullptr);
// Float: the leading number of the text; writes back "%.4f" when missing or different.
float IniReadFloat(const char* section, const char* key, float def, const char* file = nullptr);
// Writes value with the given number of decimals; as IniWriteTxt.
int IniWriteFloat(const char* section, const char* key, float value, int decimals,
                  const char* file = nullptr);

// direct != 0: writes value into file. direct == 0: reads key from file (value is the
// default) and writes the result into the program's own settings file. As IniWriteTxt.
int IniCopyTxt(const char* section, const char* key, const char* value, int direct,
               const char* file = nullptr);
