#pragma once
// Hand-made forms of a few printf conversions for text written once per report line. Each
// gives exactly what snprintf gives for the same conversion.

#include <string>

// "%lld".
void AppendInt(std::string& out, long long v);
// "%*.2f" with width (0: none). Values that only printf's exact rounding can settle (a
// hair from a half hundredth), negative ones and very large ones go through snprintf.
void AppendFixed2(std::string& out, double v, int width = 0);
// "%<form>f", form being flags, width and precision (e.g. "-8.2"); any width.
void AppendNumberForm(std::string& out, const char* form, double v);
// "%-*.*s" (left) or "%*.*s": at most precision bytes of s (all of it when precision < 0),
// padded with blanks to width.
void AppendPadded(std::string& out, const char* s, int width, int precision, bool left);
