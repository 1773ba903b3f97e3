#pragma once
// Page files written on the old system are Windows-1252; today's are UTF-8. Text that is not
// valid UTF-8 is read as Windows-1252.

#include <string>

// Whether the bytes text[0..length) are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(const char* text, int length);

// The bytes read as Windows-1252, in UTF-8. Its five unassigned bytes stay as U+FFFD.
std::string Cp1252ToUtf8(const char* text, int length);
