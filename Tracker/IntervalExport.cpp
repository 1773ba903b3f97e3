// Writers of the export formats.

#include "Tracker/IntervalExport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "Core/DateTime/Clock.h"
#include "Core/Text/Txt.h"
#include "Tracker/Duration.h"
#include "Tracker/IntervalTime.h"
#include "Tracker/TaskEvent.h"
#include "Tracker/TaskItem.h"

namespace {

// Turns recorded task events into export text. Select keeps the finished intervals whose start
// lies within the bounds and orders them by start, and one of three writers then builds the whole
// output string. CSV reuses FormatEventRecord, the history's own record layout, under a fixed
// header. JSON writes one object per interval, with ISO local times and a charge worked out from
// rate and seconds. iCalendar writes a VTODO for every item path and each of its ancestors, then
// one VEVENT per interval, linked to its item by a hashed UID. ExportEvents picks the writer by
// format and returns how many intervals were written.
const char kCsvHeader[] =
    "UserID,Category,ItemName,Start,End,Duration(Min),Duration(Sec),Level,Type,Rate,ItemPath";

// Drops null entries, events with a negative level and any event without both a start and an end.
// Each bound applies only when it is filled, is inclusive and is compared against the start alone,
// so an interval starting exactly at `to` but ending later is kept. The stable sort keeps events
// with equal starts in their array order.
std::vector<const CTaskEvent*> Select(const SPtrArray& events, const CHLXDateTime& from,
                                      const CHLXDateTime& to) {
    std::vector<const CTaskEvent*> out;
    for (int i = 0; i < events.GetSize(); ++i) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(events[i]);
        if (!e || e->level < 0 || e->start.IsEmpty() || e->end.IsEmpty()) continue;
        if (from.IsFilled() && e->start.Compare(&from) < 0) continue;
        if (to.IsFilled() && e->start.Compare(&to) > 0) continue;
        out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const CTaskEvent* a, const CTaskEvent* b) {
        return a->start.Compare(&b->start) < 0;
    });
    return out;
}

// The path without its closing slash, and its parts.
std::string PlainPath(const char* itemPath) {
    // Strips every trailing slash: "Work/Project1/" gives "Work/Project1", and "///" gives an
    // empty string.
    std::string p(itemPath);
    while (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

std::string LastPart(const std::string& path) {
    // A path with no slash is a single part and comes back whole; "Work/Project1" gives
    // "Project1".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RateText(float rate) {
    // The negated test also catches NaN, so a zero, negative or NaN rate gives an empty field
    // rather than "0.00"; a rate of 1.5 prints as "1.50".
    if (!(rate > 0)) return std::string();
    char buf[32];
    snprintf(buf, sizeof buf, "%.2f", static_cast<double>(rate));
    return buf;
}

double Charge(const CTaskEvent* e) {
    // Rate applies per hour: a rate of 30 over 5400 seconds gives 30 * 5400 / 3600 = 45. A
    // non-positive rate charges nothing.
    return e->rate > 0 ? static_cast<double>(e->rate) * e->durationSeconds / 3600.0 : 0.0;
}

void WriteCsv(const std::vector<const CTaskEvent*>& list, std::string& out) {
    // The header is written even for an empty list, so zero intervals give a one-line file; every
    // line, header included, ends in CRLF.
    out = kCsvHeader;
    out += "\r\n";
    CTxt line;
    for (const CTaskEvent* e : list) {
        // Each record is the same text a history line carries, so an exported CSV has the
        // history's own field layout.
        FormatEventRecord(*e, line);
        out += static_cast<const char*>(line);
        out += "\r\n";
    }
}

void JsonString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

void WriteJson(const std::vector<const CTaskEvent*>& list, std::string& out) {
    // An empty list gives "[]" and a newline. Otherwise each object sits on its own line, indented
    // by two spaces with a comma between objects, and the closing bracket gets a line of its own.
    out.clear();
    out += '[';
    char num[64];
    bool first = true;
    for (const CTaskEvent* e : list) {
        out += first ? "\n  {" : ",\n  {";
        first = false;
        out += "\"user\": ";
        JsonString(out, e->userId.c_str());
        out += ", \"item\": ";
        // The item is written as the plain path, so "Work/Project1/" appears as "Work/Project1".
        JsonString(out, PlainPath(e->itemPath));
        out += ", \"category\": ";
        JsonString(out, e->category.c_str());
        out += ", \"start\": ";
        // Start and end are history-local times, converted to epoch seconds and then printed as
        // ISO local text.
        JsonString(out, IsoLocalText(LocalToEpoch(e->start)));
        out += ", \"end\": ";
        JsonString(out, IsoLocalText(LocalToEpoch(e->end)));
        // The rate prints as 0.00 when it is not positive, and Charge is 0 for such rates. Seconds
        // are the recorded duration, not end minus start.
        snprintf(num, sizeof num, ", \"seconds\": %d, \"rate\": %.2f, \"charge\": %.2f}",
                 e->durationSeconds, e->rate > 0 ? static_cast<double>(e->rate) : 0.0, Charge(e));
        out += num;
    }
    out += first ? "]\n" : "\n]\n";
}

// Text value of a property: backslash, semicolon, comma and line ends escaped.
std::string ICalText(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// A content line folded at 75 octets (never inside a UTF-8 sequence), ended by CRLF.
void ICalLine(std::string& out, const std::string& line) {
    // width is the number of octets left for content on the current line: 75 on the first line and
    // 74 on each continuation because of the leading space. A 160-octet ASCII line is split into
    // 75, 74 and a final 11.
    size_t at = 0, width = 75;
    while (line.size() - at > width) {
        size_t cut = at + width;
        while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line, at, cut - at);
        out += "\r\n ";
        at = cut;
        width = 74;  // the leading space counts
    }
    out.append(line, at, std::string::npos);
    out += "\r\n";
}

std::string Hash(std::string_view s) {
    // A 64-bit xor-and-multiply hash over the bytes, printed as 16 lowercase hex digits, so the
    // same input gives the same UID on every export.
    unsigned long long h = 1469598103934665603ULL;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    char buf[20];
    snprintf(buf, sizeof buf, "%016llx", h);
    return buf;
}

std::string ItemUid(const std::string& path) {
    // An item's UID depends only on its plain path, so the VTODO of an item and every RELATED-TO
    // that names it carry the same value.
    return "chronotally-item-" + Hash(path);
}

void WriteICal(const std::vector<const CTaskEvent*>& list, std::string& out) {
    out.clear();
    ICalLine(out, "BEGIN:VCALENDAR");
    ICalLine(out, "VERSION:2.0");
    ICalLine(out, "PRODID:-//Chronotally//KRNMgr//EN");
    // The clock is read once, and that one timestamp is used for every DTSTAMP in the file.
    const std::string stamp = UtcBasicText(static_cast<long long>(CClock::NowUnix()));

    // Every item an interval names, and its ancestors, as the task tree.
    std::map<std::string, int> items;
    // Climbs each plain path, adding the path and every ancestor: "Work/Project1" adds
    // "Work/Project1" and then "Work". The map keeps keys sorted, so a parent, being a prefix, is
    // written before its children, and repeated paths collapse into one.
    for (const CTaskEvent* e : list) {
        std::string path = PlainPath(e->itemPath);
        while (!path.empty()) {
            items.emplace(path, 0);
            const size_t slash = path.rfind('/');
            path = slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
    }
    for (const auto& [path, unused] : items) {
        ICalLine(out, "BEGIN:VTODO");
        ICalLine(out, "UID:" + ItemUid(path));
        ICalLine(out, "DTSTAMP:" + stamp);
        ICalLine(out, "SUMMARY:" + ICalText(LastPart(path)));
        // A top-level item has no slash and so gets no RELATED-TO; every other item points at its
        // parent's UID.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            ICalLine(out, "RELATED-TO:" + ItemUid(path.substr(0, slash)));
        ICalLine(out, "END:VTODO");
    }
    for (const CTaskEvent* e : list) {
        const std::string path = PlainPath(e->itemPath);
        const long long start = LocalToEpoch(e->start), end = LocalToEpoch(e->end);
        ICalLine(out, "BEGIN:VEVENT");
        // The event UID hashes user, path and start epoch, so two intervals share a UID only when
        // all three match.
        ICalLine(out, "UID:chronotally-" + Hash(std::string(e->userId.c_str()) + "|" + path + "|" +
                                                std::to_string(start)));
        ICalLine(out, "DTSTAMP:" + stamp);
        ICalLine(out, "DTSTART:" + UtcBasicText(start));
        ICalLine(out, "DTEND:" + UtcBasicText(end));
        ICalLine(out, "SUMMARY:" + ICalText(LastPart(path)));
        ICalLine(out, "DESCRIPTION:" + ICalText(path));
        if (!e->category.IsEmpty()) ICalLine(out, "CATEGORIES:" + ICalText(e->category.c_str()));
        ICalLine(out, "RELATED-TO:" + ItemUid(path));
        // The duration property carries the recorded seconds. The user and rate lines appear only
        // when there is a user and the rate is positive.
        ICalLine(out, "X-KDE-ktimetracker-duration:" + std::to_string(e->durationSeconds));
        if (!e->userId.IsEmpty())
            ICalLine(out, "X-CHRONOTALLY-USER:" + ICalText(e->userId.c_str()));
        const std::string rate = RateText(e->rate);
        if (!rate.empty()) ICalLine(out, "X-CHRONOTALLY-RATE:" + rate);
        ICalLine(out, "END:VEVENT");
    }
    ICalLine(out, "END:VCALENDAR");
}

}  // namespace

// Fields follow the order of kCsvHeader. They are: user, category, last part of the path, start
// and end as month/day/year with time, the formatted duration, duration in seconds, level counted
// from 1, the level's name in upper case, the rate (empty when not positive) and the item path as
// stored, trailing slash included. One CTxt, text, is reused for every derived field.
void FormatEventRecord(const CTaskEvent& e, CTxt& line) {
    const std::string path = PlainPath(e.itemPath);
    CTxt text;
    line.Empty();
    AppendEventField(line, e.userId);
    auto field = [&line](const char* s) {
        line.Add(',');
        AppendEventField(line, s);
    };
    field(e.category);
    field(LastPart(path).c_str());
    e.start.GetTxt(text, DTF_MDY_TIME);
    field(text);
    e.end.GetTxt(text, DTF_MDY_TIME);
    field(text);
    FormatDuration(text, e.durationSeconds);
    field(text);
    text.Format("%d", e.durationSeconds);
    field(text);
    text.Format("%d", e.level + 1);
    field(text);
    GetLevelName(e.level, text);
    text.MakeUpper();
    field(text);
    field(RateText(e.rate).c_str());
    field(e.itemPath);
}

bool ParseExportFormat(const std::string& name, EExportFormat& out) {
    // Matching ignores case, so "ICS" and "Ical" both give ICal. When false is returned, out is
    // left untouched.
    if (CompareNoCase(name.c_str(), "csv", 1) == 0) {
        out = EExportFormat::Csv;
    } else if (CompareNoCase(name.c_str(), "json", 1) == 0) {
        out = EExportFormat::Json;
    } else if (CompareNoCase(name.c_str(), "ical", 1) == 0 ||
               CompareNoCase(name.c_str(), "ics", 1) == 0) {
        out = EExportFormat::ICal;
    } else {
        return false;
    }
    return true;
}

const char* ExportExtension(EExportFormat format) {
    // ICal breaks out of the switch to the shared return, so any value outside the three listed
    // also gets ".ics".
    switch (format) {
        case EExportFormat::Csv:
            return ".csv";
        case EExportFormat::Json:
            return ".json";
        case EExportFormat::ICal:
            break;
    }
    return ".ics";
}

int ExportEvents(const SPtrArray& events, const CHLXDateTime& from, const CHLXDateTime& to,
                 EExportFormat format, std::string& out) {
    // The returned count is the number Select kept, whatever the format. Each writer replaces out
    // entirely rather than adding to it.
    const std::vector<const CTaskEvent*> list = Select(events, from, to);
    switch (format) {
        case EExportFormat::Csv:
            WriteCsv(list, out);
            break;
        case EExportFormat::Json:
            WriteJson(list, out);
            break;
        case EExportFormat::ICal:
            WriteICal(list, out);
            break;
    }
    return static_cast<int>(list.size());
}
