// Timewarrior's export and its data folder.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalTime.h"
#include "Tracker/JsonValue.h"

namespace {

// True only for an existing directory; a failed stat, such as a missing path or no access, counts
// as not a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The monthly files "yyyy-mm.data" of a folder, in name (so time) order.
std::vector<std::string> MonthFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        // Accepts a name of exactly 12 characters that ends in ".data" and has a dash as its fifth
        // character; the digits around the dash are not checked.
        if (std::strlen(n) == 12 && std::strcmp(n + 7, ".data") == 0 && n[4] == '-')
            names.push_back(n);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// One word of a tag list: bare, or in double quotes with backslash escapes.
bool NextTag(const char*& p, const char* end, std::string& tag) {
    while (p < end && *p == ' ') ++p;
    // The list ends at the end of the text or at a '#', and the caller stops on false.
    if (p >= end || *p == '#') return false;
    tag.clear();
    if (*p == '"') {
        for (++p; p < end && *p != '"'; ++p) {
            // A backslash makes the next character literal, so \" keeps a quote inside the tag; a
            // backslash at the very end is kept as is.
            if (*p == '\\' && p + 1 < end) ++p;
            tag += *p;
        }
        // Steps past the closing quote; an unclosed quote takes the rest of the line as the tag.
        if (p < end) ++p;
    } else {
        while (p < end && *p != ' ') tag += *p++;
    }
    return true;
}

int ReadFolder(const std::string& path, CImportSource& out, std::string& error) {
    std::string folder = path;
    // A path with no month files of its own is tried once more through its data subfolder.
    if (!MonthFiles(folder).size() && IsFolder(folder + "/data")) folder += "/data";
    const std::vector<std::string> files = MonthFiles(folder);
    if (files.empty()) {
        error = "no timewarrior data files (yyyy-mm.data) in '" + path + "'";
        return -1;
    }
    std::string text;
    for (const std::string& name : files) {
        // Any unreadable file aborts the whole read, but intervals already added to out stay
        // there.
        if (!ReadWholeFile(folder + "/" + name, text)) {
            error = "cannot read '" + folder + "/" + name + "'";
            return -1;
        }
        size_t at = 0;
        int lineNo = 0;
        while (at < text.size()) {
            size_t eol = text.find('\n', at);
            if (eol == std::string::npos) eol = text.size();
            ++lineNo;
            // Empty lines are skipped but still counted, so lineNo matches the file's own
            // numbering.
            if (eol > at) {
                CImportInterval iv;
                // The month part of the name (its first seven characters) plus the line number.
                iv.where = name.substr(0, 7) + ":" + std::to_string(lineNo);
                if (ReadTimewarriorLine(text.data() + at, eol - at, iv)) {
                    out.intervals.push_back(std::move(iv));
                } else {
                    out.problems.push_back(name + " line " + std::to_string(lineNo) +
                                           ": not a timewarrior interval");
                }
            }
            at = eol + 1;
        }
    }
    return 0;
}

int ReadExport(const std::string& path, CImportSource& out, std::string& error) {
    std::string text, why;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read '" + path + "'";
        return -1;
    }
    CJsonValue doc;
    // Anything but a top-level JSON array is refused; why stays empty when parsing succeeded,
    // hence the "no array" text.
    if (!CJsonValue::Parse(text, doc, why) || doc.kind != CJsonValue::Array) {
        error = "'" + path + "' is no timewarrior export: " + (why.empty() ? "no array" : why);
        return -1;
    }
    int n = 0;
    for (const CJsonValue& item : doc.items) {
        ++n;
        CImportInterval iv;
        iv.where = "interval " + std::to_string(n);
        const CJsonValue& end = item["end"];
        // A start is required, but an end is parsed only when it is a string, so an interval
        // without an end is accepted.
        if (!ParseTimeText(item["start"].text, iv.start) ||
            (end.IsString() && !ParseTimeText(end.text, iv.end))) {
            out.problems.push_back(iv.where + ": no valid start or end");
            continue;
        }
        // Only string tags become path parts, in their order; other values are dropped.
        for (const CJsonValue& tag : item["tags"].items)
            if (tag.IsString()) iv.path.push_back(tag.text);
        out.intervals.push_back(std::move(iv));
    }
    return 0;
}

}  // namespace

bool ReadTimewarriorLine(const char* line, size_t length, CImportInterval& out) {
    const char* p = line;
    const char* end = line + length;
    while (end > p && (end[-1] == '\r' || end[-1] == ' ')) --end;
    // The minimum of 20 is "inc " plus one 16-character time, the shortest line accepted.
    if (end - p < 20 || std::strncmp(p, "inc ", 4) != 0) return false;
    p += 4;
    if (!ParseTimeText(std::string_view(p, 16), out.start)) return false;
    p += 16;
    // -1 marks an open interval and stays when no " - " and 16-character end (19 characters)
    // follow.
    out.end = -1;
    if (end - p >= 19 && std::strncmp(p, " - ", 3) == 0) {
        if (!ParseTimeText(std::string_view(p + 3, 16), out.end)) return false;
        p += 19;
    }
    while (p < end && *p == ' ') ++p;
    // Text after the times that does not start with '#' is ignored; tags are appended to out.path
    // without clearing it.
    if (p < end && *p == '#') {
        ++p;
        std::string tag;
        while (NextTag(p, end, tag)) out.path.push_back(tag);
    }
    return true;
}

int ReadTimewarrior(const std::string& path, CImportSource& out, std::string& error) {
    // A folder is read as month data files, anything else as a JSON export.
    return IsFolder(path) ? ReadFolder(path, out, error) : ReadExport(path, out, error);
}
