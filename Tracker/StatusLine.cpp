#include "Tracker/StatusLine.h"

bool StatusLineFromLog(const char* text, int level, std::string& out) {
    out.clear();
    if (level > 0 || !text) return false;
    // The log writes a line break as '+': "++" for "\r\n".
    bool blank = true;  // drops leading blanks and runs of them
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '\r' || c == '\n' || c == '\t' || (c == '+' && p[1] == '+')) {
            if (c == '+') ++p;
            c = ' ';
        }
        if (c == ' ' && blank) continue;
        blank = c == ' ';
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // A message whose subject was empty starts with its separator (": could not ...").
    while (!out.empty() && (out[0] == ':' || out[0] == ' ' || out[0] == '-')) out.erase(0, 1);
    return !out.empty();
}
