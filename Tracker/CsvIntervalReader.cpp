// A generic CSV file of intervals, its columns named by a mapping.

#include <cctype>
#include <cstdlib>
#include <map>

#include "Core/Text/Txt.h"
#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalTime.h"
#include "Tracker/TaskEvent.h"

namespace {

// Size of the fields array below and the limit handed to SplitEventLine with it, so one line
// yields at most this many fields.
constexpr int kMaxColumns = 256;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// An ISO 8601 time, or the history's own form read as local time.
bool ReadTime(const std::string& text, long long& out) {
    // ISO 8601 text is tried first; only when it fails is the history's own form parsed and
    // converted from local time to epoch seconds.
    if (ParseTimeText(text, out)) return true;
    CHLXDateTime t;
    if (t.SetDTCheck(text.c_str()) < 0) return false;
    out = LocalToEpoch(t);
    return out != -1;
}

// Seconds, or h:mm:ss / mm:ss; -1 otherwise.
long long ReadSeconds(const std::string& text) {
    // Each colon multiplies everything read so far by 60, so "1:02:03" gives (1*60+2)*60+3 = 3723,
    // "2:30" gives 150 and "5:" gives 300. A part above 1,000,000,000 or any other character makes
    // the text invalid.
    if (text.empty()) return -1;
    long long total = 0, part = 0;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            part = part * 10 + (c - '0');
            if (part > 1000000000) return -1;
        } else if (c == ':') {
            total = (total + part) * 60;
            part = 0;
        } else {
            return -1;
        }
    }
    return total + part;
}

}  // namespace

int ReadCsvIntervals(const std::string& path, const std::string& columns, CImportSource& out,
                     std::string& error) {
    // Maps each role to a lowercase header name. The defaults include type, which a mapping given
    // in columns cannot name, so with a custom mapping no row is skipped as a system row.
    std::map<std::string, std::string> want = {{"start", "start"},   {"end", "end"},
                                               {"path", "itempath"}, {"user", "userid"},
                                               {"rate", "rate"},     {"type", "type"}};
    if (!columns.empty()) {
        want.clear();
        size_t at = 0;
        // The <= lets the text after the last comma form a pair too, so
        // "start=Begin,end=Finish,path=Item" gives three pairs. A trailing comma gives an empty
        // pair with no '=', which is refused. A role named twice keeps its last column name.
        while (at <= columns.size()) {
            size_t comma = columns.find(',', at);
            if (comma == std::string::npos) comma = columns.size();
            const std::string pair = columns.substr(at, comma - at);
            const size_t eq = pair.find('=');
            const std::string key = Lower(Trimmed(pair.substr(0, eq)));
            if (eq == std::string::npos || (key != "start" && key != "end" && key != "duration" &&
                                            key != "path" && key != "user" && key != "rate")) {
                error =
                    "bad column mapping '" + pair + "' (start, end, duration, path, user, rate)";
                return -1;
            }
            want[key] = Lower(Trimmed(pair.substr(eq + 1)));
            at = comma + 1;
        }
        if (!want.count("start") || !want.count("path") ||
            (!want.count("end") && !want.count("duration"))) {
            error = "the column mapping needs start, path, and end or duration";
            return -1;
        }
    }

    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read '" + path + "'";
        return -1;
    }
    std::map<std::string, int> index;  // role -> column
    int lineNo = 0;
    size_t at = 0;
    std::vector<char> buf;
    char* fields[kMaxColumns];
    // While index is empty no header has been read: the first non-empty line fills it, and every
    // later line is a data row.
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        // SplitEventLine is given a writable, zero-terminated copy of the line; a final line
        // without '\n' runs to the end of the text.
        buf.assign(text.begin() + static_cast<long>(at), text.begin() + static_cast<long>(eol));
        at = eol + 1;
        ++lineNo;
        while (!buf.empty() && (buf.back() == '\r')) buf.pop_back();
        if (buf.empty()) continue;
        buf.push_back(0);
        const int count = SplitEventLine(buf.data(), fields, kMaxColumns);
        // Gives an empty string for a role with no column, and for a row with fewer fields than
        // the role's column number.
        auto field = [&](const char* role) -> std::string {
            const auto it = index.find(role);
            return it == index.end() || it->second >= count ? std::string()
                                                            : Trimmed(fields[it->second]);
        };
        if (index.empty()) {
            // Header names are trimmed and lowercased like the mapping's names; when a name
            // appears in several columns, the leftmost one serves the role.
            for (int i = 0; i < count; ++i) {
                const std::string name = Lower(Trimmed(fields[i]));
                for (const auto& [role, column] : want)
                    if (column == name && !index.count(role)) index[role] = i;
            }
            if (!index.count("start") || !index.count("path") ||
                (!index.count("end") && !index.count("duration"))) {
                error = "'" + path + "' has no columns for start, item path, and end or duration";
                return -1;
            }
            continue;
        }
        if (Lower(field("type")) == "system") continue;  // Login and Logout of a history
        CImportInterval iv;
        iv.where = "line " + std::to_string(lineNo);
        const std::string end = field("end");
        // Start must read as a time; end may be empty, but when present it must read too. A
        // failing row goes to problems and the rest of the file is still read.
        if (!ReadTime(field("start"), iv.start) || (!end.empty() && !ReadTime(end, iv.end))) {
            out.problems.push_back(iv.where + ": no valid start or end");
            continue;
        }
        // Duration counts only when end is empty: start plus "1:30:00" gives an end 5400 seconds
        // later.
        if (end.empty() && index.count("duration")) {
            const long long d = ReadSeconds(field("duration"));
            if (d < 0) {
                out.problems.push_back(iv.where + ": no valid duration");
                continue;
            }
            iv.end = iv.start + d;
        }
        iv.path = SplitItemPath(field("path"));
        iv.user = field("user");
        iv.rate = std::atof(field("rate").c_str());
        out.intervals.push_back(std::move(iv));
    }
    if (index.empty()) {
        error = "'" + path + "' is empty";
        return -1;
    }
    // Rows that failed do not make the call fail; they are only listed in out.problems.
    return 0;
}
