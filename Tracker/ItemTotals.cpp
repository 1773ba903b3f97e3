// The totals per item of a range in the command line's three forms.

#include "Tracker/ItemTotals.h"

#include <cstdio>
#include <vector>

#include "Tracker/TrackerModel.h"

namespace {

// Hours are not wrapped at days: 3725 s gives "1:02:05" (3725/3600 = 1, 3725/60 % 60 = 2, 3725 %
// 60 = 5), and 90000 s gives "25:00:00".
std::string Hours(long long s) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::string Stamp(const CHLXDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.Month, t.Day,
                  t.Hour, t.Minute, t.Second);
    return text;
}

// JSON escapes a quote or backslash with a backslash, CSV doubles the quote: a"b becomes "a\"b" in
// JSON and "a""b" in CSV.
std::string Quoted(const std::string& s, bool json) {
    std::string out = "\"";
    for (const char c : s) {
        if (json && (c == '"' || c == '\\')) out += '\\';
        if (!json && c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string ItemTotalsReport(CTrackerModel& model, const CHLXDateTime& from, const CHLXDateTime& to,
                             const std::string& format) {
    // An unknown format returns before the model is touched, so its range stays as it was.
    if (format != "text" && format != "csv" && format != "json") return std::string();
    model.SetRangeAndCompute(CTrackerModel::RANGE_CUSTOM, &from, &to);
    std::string out;
    if (format == "text") out = "Totals " + Stamp(from) + " - " + Stamp(to) + "\n";
    if (format == "csv") out = "ItemPath,Level,Seconds,Hours\r\n";
    if (format == "json")
        out = "{\"from\":\"" + Stamp(from) + "\",\"to\":\"" + Stamp(to) + "\",\"items\":[";
    bool first = true;
    // Node ids run from 1 to GetNumNode; an id without an item is skipped without a line.
    for (int id = 1; id <= model.tree.GetNumNode(); ++id) {
        const CTaskItem* item = model.ItemOfNode(static_cast<unsigned long>(id));
        if (!item) continue;
        CTxt pathText;
        item->GetItemPath(pathText);
        const std::string path(pathText);
        // The total adds the computed seconds and the current seconds.
        const long long seconds = item->totalSeconds + item->currentSeconds;
        if (format == "text") {
            char line[600];
            // Two spaces of indent per level, then the path padded so indent and path fill 48
            // columns, then the time right-aligned in 12; at level 1 that is 2 spaces and a
            // 46-wide path.
            std::snprintf(line, sizeof line, "%*s%-*s %12s\n", item->level * 2, "",
                          48 - item->level * 2, path.c_str(), Hours(seconds).c_str());
            out += line;
        } else if (format == "csv") {
            // The path is quoted only when it holds a comma or a quote; the level is written
            // one-based.
            const bool plain = path.find_first_of(",\"") == std::string::npos;
            out += (plain ? path : Quoted(path, false)) + "," + std::to_string(item->level + 1) +
                   "," + std::to_string(seconds) + "," + Hours(seconds) + "\r\n";
        } else {
            out += std::string(first ? "" : ",") + "{\"path\":" + Quoted(path, true) +
                   ",\"level\":" + std::to_string(item->level + 1) +
                   ",\"seconds\":" + std::to_string(seconds) + "}";
        }
        // Cleared after every written item, so only the first JSON object lacks a leading comma.
        first = false;
    }
    if (format == "json") out += "]}\n";
    return out;
}
