// This program's own JSON export read back.

#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalTime.h"
#include "Tracker/JsonValue.h"

// Fails (-1) only when the file cannot be read or is not a JSON array; an element whose start does
// not parse, or whose end is a string that does not parse, is listed in problems and skipped, and
// the rest are still read.
int ReadJsonIntervals(const std::string& path, CImportSource& out, std::string& error) {
    std::string text, why;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read '" + path + "'";
        return -1;
    }
    CJsonValue doc;
    if (!CJsonValue::Parse(text, doc, why) || doc.kind != CJsonValue::Array) {
        error = "'" + path + "' is no interval list: " + (why.empty() ? "no array" : why);
        return -1;
    }
    int n = 0;
    for (const CJsonValue& item : doc.items) {
        CImportInterval iv;
        // Counts every element, skipped ones too, so "interval 3" is always the array's third
        // element.
        iv.where = "interval " + std::to_string(++n);
        const CJsonValue& end = item["end"];
        if (!ParseTimeText(item["start"].text, iv.start) ||
            (end.IsString() && !ParseTimeText(end.text, iv.end))) {
            out.problems.push_back(iv.where + ": no valid start or end");
            continue;
        }
        // Missing members read as the shared null value, giving empty text and a rate of 0.
        iv.path = SplitItemPath(item["item"].text);
        iv.user = item["user"].text;
        iv.rate = item["rate"].number;
        out.intervals.push_back(std::move(iv));
    }
    return 0;
}
