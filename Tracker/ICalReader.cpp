// iCalendar files: the VTODO tree as items, VEVENTs as intervals.

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include "Tracker/ImportReaders.h"
#include "Tracker/IntervalTime.h"

namespace {

// One content line after unfolding: the name in upper case, the parameters as the raw text between
// the first ';' and the first ':', and the value as everything after that colon, still escaped.
struct CProperty {
    std::string name, params, value;
};

// A VTODO or VEVENT that sits directly inside the VCALENDAR, with its properties in file order and
// the physical line number of its BEGIN, which is used in problem messages.
struct CComponent {
    std::string kind;  // VTODO or VEVENT
    std::vector<CProperty> props;
    int line = 0;
    // Returns the first property with that name, so a repeated property counts only once; name
    // must be given in upper case because stored names are upper-cased.
    const CProperty* Find(const char* name) const {
        for (const CProperty& p : props)
            if (p.name == name) return &p;
        return nullptr;
    }
};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A backslash is dropped and the character after it is kept as it is, except 'n' or 'N', which
// become a newline: "a\,b" gives "a,b". A backslash at the very end stays.
std::string Unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char c = v[++i];
            out += (c == 'n' || c == 'N') ? '\n' : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The value of a parameter ("TZID") in a parameter list, or empty.
std::string Param(const std::string& params, const char* name) {
    // The search runs over an upper-cased copy, so name must be upper case while the returned
    // value keeps its own case. For "VALUE=DATE-TIME;TZID=\"Europe/Berlin\"", "TZID=" is found at
    // 16 after a ';' and the value loses its quotes: Europe/Berlin.
    const std::string want = std::string(name) + "=";
    size_t at = 0;
    while ((at = Upper(params).find(want, at)) != std::string::npos) {
        // A match only counts at the start of the list or right after a ';', so "XTZID=" is not
        // taken for "TZID=".
        if (at == 0 || params[at - 1] == ';') {
            size_t begin = at + want.size(), end = params.find(';', begin);
            std::string v = params.substr(begin, end == std::string::npos ? end : end - begin);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            return v;
        }
        at += want.size();
    }
    return std::string();
}

// A zone name that names a file of the system's zone database, and nothing else.
bool KnownZone(const std::string& zone) {
    // Empty, overlong and absolute names are refused, and so is any name with "..", so the name
    // cannot leave the zone folder.
    if (zone.empty() || zone.size() > 64 || zone[0] == '/' || zone.find("..") != std::string::npos)
        return false;
    for (const char c : zone)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '-' &&
            c != '+')
            return false;
    const std::string file = "/usr/share/zoneinfo/" + zone;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// A DATE-TIME value: UTC with 'Z', in its TZID's zone when the system knows it, else local.
bool ReadDateTime(const CProperty& p, long long& out) {
    // An all-day DATE value is refused, so an event whose DTSTART has only a date gets no start.
    if (Upper(Param(p.params, "VALUE")) == "DATE") return false;
    const std::string zone = Param(p.params, "TZID");
    // Values ending in 'Z', values without a TZID and values whose zone is not on the system are
    // parsed as they stand.
    if (p.value.empty() || p.value.back() == 'Z' || !KnownZone(zone))
        return ParseTimeText(p.value, out);
    // The old TZ is copied before setenv, because the pointer from getenv may not survive it;
    // tzset is called after each change so the parse sees the zone and later conversions see the
    // old one again.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", (":" + zone).c_str(), 1);
    tzset();
    const bool ok = ParseTimeText(p.value, out);
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    return ok;
}

// "PT1H30M", "P1DT2H", "PT45S" ...; -1 when it cannot be read.
long long ReadDuration(const std::string& v) {
    // A leading sign is skipped. For "P1DT2H": 1 then 'D' adds 86400, 'T' is passed over, and 2
    // then 'H' adds 7200, which gives 93600.
    size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    if (i >= v.size() || v[i] != 'P') return -1;
    long long total = 0, n = 0;
    bool digits = false;
    for (++i; i < v.size(); ++i) {
        const char c = v[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            n = n * 10 + (c - '0');
            digits = true;
            // Each number is capped at 1e8, so that n * unit stays well inside long long even for
            // weeks.
            if (n > 100000000) return -1;
            continue;
        }
        if (c == 'T') continue;
        if (!digits) return -1;
        const long long unit = c == 'W'   ? 604800
                               : c == 'D' ? 86400
                               : c == 'H' ? 3600
                               : c == 'M' ? 60
                               : c == 'S' ? 1
                                          : -1;
        if (unit < 0) return -1;
        total += n * unit;
        n = 0;
        digits = false;
    }
    // Digits without a unit at the end make the value unreadable; a bare "P" or "PT" gives 0.
    return digits ? -1 : total;
}

}  // namespace

int ReadICal(const std::string& path, CImportSource& out, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        error = "cannot read '" + path + "'";
        return -1;
    }
    // Unfolded content lines.
    std::vector<std::pair<std::string, int>> lines;
    int lineNo = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(at, eol - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNo;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().first += line.substr(1);
        } else if (!line.empty()) {
            lines.emplace_back(line, lineNo);
        }
        at = eol + 1;
    }
    // The first content line must open a calendar, in any case.
    if (lines.empty() || Upper(lines[0].first) != "BEGIN:VCALENDAR") {
        error = "'" + path + "' is no iCalendar file";
        return -1;
    }

    std::vector<CComponent> components;
    // depth counts BEGIN/END nesting. Only VTODO and VEVENT at depth 2 are collected, so
    // properties of nested parts such as alarms, and of other top-level parts, are skipped.
    // current stays valid because the vector grows only when a new depth-2 component starts, and
    // current then moves to the new last element.
    int depth = 0;
    CComponent* current = nullptr;
    for (const auto& [line, number] : lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string head = line.substr(0, colon);
        const size_t semi = head.find(';');
        CProperty prop;
        prop.name = Upper(head.substr(0, semi));
        prop.params = semi == std::string::npos ? std::string() : head.substr(semi + 1);
        prop.value = line.substr(colon + 1);
        if (prop.name == "BEGIN") {
            ++depth;
            const std::string kind = Upper(prop.value);
            if (depth == 2 && (kind == "VTODO" || kind == "VEVENT")) {
                components.push_back(CComponent{kind, {}, number});
                current = &components.back();
            }
        } else if (prop.name == "END") {
            // An END at depth 3 does not clear current, so properties after a nested part still
            // belong to its component.
            if (depth == 2) current = nullptr;
            --depth;
        } else if (current && depth == 2) {
            current->props.push_back(prop);
        }
    }

    // The tree: uid -> (name, parent uid).
    std::map<std::string, std::pair<std::string, std::string>> todos;
    for (const CComponent& c : components) {
        if (c.kind != "VTODO") continue;
        const CProperty* uid = c.Find("UID");
        const CProperty* summary = c.Find("SUMMARY");
        const CProperty* parent = c.Find("RELATED-TO");
        // A VTODO without UID or SUMMARY is not part of the tree; a later VTODO with the same UID
        // replaces an earlier one.
        if (uid && summary)
            todos[uid->value] = {Unescape(summary->value), parent ? parent->value : std::string()};
    }
    // Walks the parents upward, putting each name in front: A, B related to A and C related to B
    // give pathOf(C) = [A, B, C]. An unknown parent UID ends the walk there.
    auto pathOf = [&todos](std::string uid) {
        std::vector<std::string> path;
        std::set<std::string> seen;  // a loop in the tree ends the walk
        for (auto it = todos.find(uid); it != todos.end() && seen.insert(uid).second;
             it = todos.find(uid)) {
            path.insert(path.begin(), it->second.first);
            uid = it->second.second;
        }
        return path;
    };

    for (const CComponent& c : components) {
        if (c.kind != "VEVENT") continue;
        CImportInterval iv;
        iv.where = "line " + std::to_string(c.line);
        const CProperty* start = c.Find("DTSTART");
        const CProperty* end = c.Find("DTEND");
        const CProperty* duration = c.Find("DURATION");
        // A missing or unreadable start skips the event and records a problem; the other events
        // still go through.
        if (!start || !ReadDateTime(*start, iv.start)) {
            out.problems.push_back(iv.where + ": no start date-time");
            continue;
        }
        // DTEND wins over DURATION; with neither, end stays -1, which marks the interval as still
        // running.
        if (end) {
            if (!ReadDateTime(*end, iv.end)) {
                out.problems.push_back(iv.where + ": bad end");
                continue;
            }
        } else if (duration) {
            const long long d = ReadDuration(duration->value);
            if (d < 0) {
                out.problems.push_back(iv.where + ": bad duration");
                continue;
            }
            iv.end = iv.start + d;
        }
        // A RELATED-TO that names no known VTODO gives an empty path, so the DESCRIPTION and then
        // the SUMMARY are tried.
        if (const CProperty* related = c.Find("RELATED-TO")) iv.path = pathOf(related->value);
        if (iv.path.empty()) {
            if (const CProperty* d = c.Find("DESCRIPTION"))
                iv.path = SplitItemPath(Unescape(d->value));
        }
        if (iv.path.empty()) {
            if (const CProperty* s = c.Find("SUMMARY")) iv.path.push_back(Unescape(s->value));
        }
        if (const CProperty* u = c.Find("X-CHRONOTALLY-USER")) iv.user = Unescape(u->value);
        // atof gives 0 for text that is not a number, and 0 means the item's own rate.
        if (const CProperty* r = c.Find("X-CHRONOTALLY-RATE"))
            iv.rate = std::atof(r->value.c_str());
        out.intervals.push_back(std::move(iv));
    }
    // Events that could not be read are only listed in problems; reading still counts as a
    // success.
    return 0;
}
