// The range of the team summary on the command line.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Tracker/TeamReport.h"
#include "Tracker/TrackerModel.h"

namespace {

std::string Folded(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p)
        if (isalnum(static_cast<unsigned char>(*p)))
            out += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return out;
}

// "YYYY-MM-DD[ HH:MM[:SS]]" (also with 'T'), or any text form of the tracker's dates.
bool ReadDateTime(const std::string& text, bool end, CHLXDateTime& out) {
    int y, mo, d, h = 0, mi = 0, sec = 0, used = 0;
    char sep = 0;
    const int n =
        sscanf(text.c_str(), "%4d-%2d-%2d%n%c%2d:%2d:%2d", &y, &mo, &d, &used, &sep, &h, &mi, &sec);
    if (n >= 3 && (n == 3 ? used == static_cast<int>(text.size()) : n >= 6)) {
        if (out.SetDT(static_cast<unsigned>(y * 10000 + mo * 100 + d),
                      static_cast<unsigned>(h * 10000 + mi * 100 + sec)) < 0 ||
            !out.IsValid())
            return false;
    } else if (out.SetDT(text.c_str()) != 0 || !out.IsValid()) {
        return false;
    }
    if (end && text.find(':') == std::string::npos) out.SetTime(23, 59, 59);
    return true;
}

}  // namespace

int ParseTeamRange(const char* text, CHLXDateTime& from, CHLXDateTime& to, CTxt& err) {
    const std::string range = text ? text : "";
    const size_t tilde = range.find('~');
    if (tilde != std::string::npos) {
        if (!ReadDateTime(range.substr(0, tilde), false, from) ||
            !ReadDateTime(range.substr(tilde + 1), true, to)) {
            err.Format("Cannot read the date range '%s' (FROM~TO, e.g. 2026-01-01~2026-01-31)",
                       range.c_str());
            return -1;
        }
        return 0;
    }
    const std::string wanted = Folded(range.c_str());
    CTxt name;
    for (int i = 0; i < CTrackerModel::RANGE_CUSTOM && !wanted.empty(); ++i) {
        CTrackerModel::GetRangeName(i, name);
        if (Folded(name) == wanted) return CTrackerModel::ComputeRange(i, from, to) < 0 ? -1 : 0;
    }
    err.Format(
        "Unknown range '%s': a range name (Today, This Week, Prev Month, This Year, All "
        "Data ...) or FROM~TO",
        range.c_str());
    return -1;
}
