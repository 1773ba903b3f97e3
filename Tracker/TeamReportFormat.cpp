// The team summary as text lines (the page file's rows and the command line's text), CSV and
// JSON.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Tracker/TeamReport.h"

namespace {

const char* const kHeadings[] = {"USER", "CATEGORY", "ITEM", "DAY"};
constexpr size_t kMaxKeyWidth = 60;

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// A key that does not fit shows its end, like the summary's item paths.
std::string FitKey(const std::string& key, size_t width) {
    if (key.size() <= width) return key;
    return ".." + key.substr(key.size() - (width - 2));
}

std::string Line(const std::string& key, size_t width, long long events, long long seconds,
                 double charge) {
    return Printf(" %-*s %8lld %12s %12.2f", static_cast<int>(width), FitKey(key, width).c_str(),
                  events, TeamHoursText(seconds).c_str(), charge);
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += Printf("\\u%04x", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string DateText(const CHLXDateTime& t) {
    CTxt text;
    t.GetTxt(text, DTF_MM_DD_YYYY_TIME);
    return text.GetData() ? text.GetData() : "";
}

}  // namespace

std::string TeamHoursText(long long seconds) {
    const bool negative = seconds < 0;
    if (negative) seconds = -seconds;
    return Printf("%s%lld:%02lld:%02lld", negative ? "-" : "", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
}

std::vector<std::string> TeamReportLines(const CTeamReport& report) {
    const char* heading = kHeadings[static_cast<int>(report.by)];
    size_t width = std::max<size_t>(strlen(heading), 12);
    for (const CTeamReportRow& r : report.rows) width = std::max(width, r.key.size());
    width = std::min(width, kMaxKeyWidth);
    std::vector<std::string> lines;
    lines.push_back(Printf(" %-*s %8s %12s %12s", static_cast<int>(width), heading, "EVENTS",
                           "DURATION", "CHARGE"));
    const std::string rule(lines[0].size(), '-');
    lines.push_back(rule);
    for (const CTeamReportRow& r : report.rows)
        lines.push_back(Line(r.key, width, r.events, r.seconds, r.charge));
    lines.push_back(rule);
    lines.push_back(
        Line("TOTAL", width, report.total.events, report.total.seconds, report.total.charge));
    return lines;
}

std::string FormatTeamReport(const CTeamReport& report, const std::string& format) {
    const std::string by = TeamGroupName(report.by);
    std::string out;
    if (format == "text") {
        out = " Team Summary by " + by + " for events between " + DateText(report.from) + " and " +
              DateText(report.to) + "\n\n";
        for (const std::string& l : TeamReportLines(report)) out += l + "\n";
    } else if (format == "csv") {
        out = by + ",events,seconds,duration,charge\n";
        for (const CTeamReportRow& r : report.rows)
            out += CsvField(r.key) + Printf(",%lld,%lld,%s,%.2f\n", r.events, r.seconds,
                                            TeamHoursText(r.seconds).c_str(), r.charge);
        out += Printf("TOTAL,%lld,%lld,%s,%.2f\n", report.total.events, report.total.seconds,
                      TeamHoursText(report.total.seconds).c_str(), report.total.charge);
    } else if (format == "json") {
        out = "{\"from\": " + JsonString(DateText(report.from)) +
              ", \"to\": " + JsonString(DateText(report.to)) + ", \"by\": " + JsonString(by) +
              ",\n \"rows\": [";
        for (size_t i = 0; i < report.rows.size(); ++i) {
            const CTeamReportRow& r = report.rows[i];
            out += (i ? ",\n  " : "\n  ") + Printf("{\"%s\": ", by.c_str()) + JsonString(r.key) +
                   Printf(", \"events\": %lld, \"seconds\": %lld, \"charge\": %.2f}", r.events,
                          r.seconds, r.charge);
        }
        out += Printf("],\n \"total\": {\"events\": %lld, \"seconds\": %lld, \"charge\": %.2f}}\n",
                      report.total.events, report.total.seconds, report.total.charge);
    }
    return out;
}
