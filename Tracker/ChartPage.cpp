// The chart page in page-file mark-up. Coordinates are inches on a portrait letter page.

#include "Tracker/ChartPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Runtime/Files.h"
#include "Core/Runtime/ReplacedFile.h"
#include "Report/PageFormat/PageWriter.h"
#include "Tracker/ChartPaint.h"
#include "Tracker/ImportReaders.h"

namespace {

std::string Num(double v) {
    char buf[32];
    // Two decimals, read as inches in the mark-up.
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string Layout(const std::string& command) {
    std::string out;
    // Wraps one layout command in the page file's syntax through the page writer.
    AppendPageLayoutCommand(out, command.c_str(), 0);
    return out;
}

// Text at (x, y); the writer escapes nothing, so '<' and '@' of names are left out.
std::string TextAt(double x, double y, const std::string& text) {
    std::string clean;
    // Each of these characters becomes a space, so the text keeps its length.
    for (const char c : text) clean += (c == '<' || c == '>' || c == '@') ? ' ' : c;
    return Layout("Pos," + Num(x) + "," + Num(y)) + clean + "<br>";
}

std::string Box(const char* kind, double x1, double y1, double x2, double y2) {
    // kind is Line or Rect here, followed by two corners in inches.
    return Layout(std::string(kind) + "," + Num(x1) + "," + Num(y1) + "," + Num(x2) + "," +
                  Num(y2));
}

}  // namespace

std::vector<std::string> ChartPageLines(const CChartData& data, const std::string& title) {
    std::vector<std::string> lines;
    lines.push_back("<B>" + TextAt(1.0, 0.8, title) + "</B>");
    lines.push_back(TextAt(1.0, 1.3,
                           "Hours per day (stacked bottom to top in the order of the "
                           "shares below)"));
    // The day plot's frame, in inches.
    const double left = 1.4, right = 7.6, top = 1.7, bottom = 5.2;
    long long most = 0;
    for (const auto& day : data.daySeconds) {
        long long sum = 0;
        for (const long long s : day) sum += s;
        most = std::max(most, sum);
    }
    // The axis top in whole hours, at least 1: a busiest day of 5.5 h gives 6 and the labels 0,
    // 1.5, 3, 4.5 and 6.
    const double hours = std::max(1.0, std::ceil(most / 3600.0));
    lines.push_back(Box("Line", left, top, left, bottom));
    lines.push_back(Box("Line", left, bottom, right, bottom));
    for (int h = 0; h <= 4; ++h) {
        const double y = bottom - (bottom - top) * h / 4;
        lines.push_back(TextAt(0.8, y - 0.08, Num(hours * h / 4) + "h"));
        // Ticks go at the four upper labels; 0 sits on the base line.
        if (h > 0) lines.push_back(Box("Line", left - 0.05, y, left, y));
    }
    const size_t n = data.days.size();
    if (n == 0) lines.push_back(TextAt(left + 0.2, top + 0.2, "No time recorded in this range"));
    const double slot = n ? (right - left) / static_cast<double>(n) : 0;
    // Labels stay about 0.6 inch apart: 40 days give slots of 0.155 inch and a label on every
    // third day.
    const size_t labelEvery = std::max<size_t>(1, static_cast<size_t>(0.6 / std::max(slot, 0.01)));
    for (size_t d = 0; d < n; ++d) {
        // Bars fill the middle 70% of their slot.
        const double x1 = left + slot * d + slot * 0.15, x2 = left + slot * (d + 1) - slot * 0.15;
        double y = bottom;
        // Segments stack upward in category order, the order of the share list below.
        for (size_t c = 0; c < data.categories.size(); ++c) {
            const long long s = data.daySeconds[d][c];
            if (s <= 0) continue;
            const double h = s / 3600.0 / hours * (bottom - top);
            lines.push_back(Box("Rect", x1, y - h, x2, y));
            y -= h;
        }
        if (d % labelEvery == 0) {
            const int key = data.days[d];
            lines.push_back(
                TextAt(x1, bottom + 0.1,
                       std::to_string(key / 100 % 100) + "/" + std::to_string(key % 100)));
        }
    }

    lines.push_back(TextAt(1.0, 5.9, "Share of each category and its branches"));
    double y = 6.3;
    const double barLeft = 3.6, barRight = 7.6;
    for (const CChartCategory& c : data.categories) {
        // Lines below 10.2 inches are dropped to stay on the page.
        if (y > 10.2) break;
        // Shares are of the whole total, so branch bars and category bars use one scale.
        const double share = data.total > 0 ? static_cast<double>(c.seconds) / data.total : 0;
        char pct[32];
        std::snprintf(pct, sizeof pct, "%5.1f%%", share * 100);
        lines.push_back("<B>" + TextAt(1.0, y, c.name) + "</B>");
        lines.push_back(TextAt(2.5, y, std::string(pct) + " " + HoursText(c.seconds)));
        lines.push_back(
            Box("Rect", barLeft, y + 0.02, barLeft + (barRight - barLeft) * share, y + 0.16));
        y += 0.25;
        for (const CChartShare& b : c.branches) {
            // Branches with no time, or past the page limit, are skipped.
            if (b.seconds <= 0 || y > 10.2) continue;
            const double part = data.total > 0 ? static_cast<double>(b.seconds) / data.total : 0;
            std::snprintf(pct, sizeof pct, "%5.1f%%", part * 100);
            lines.push_back(TextAt(1.2, y, b.name));
            lines.push_back(TextAt(2.5, y, std::string(pct) + " " + HoursText(b.seconds)));
            lines.push_back(
                Box("Line", barLeft, y + 0.09, barLeft + (barRight - barLeft) * part, y + 0.09));
            y += 0.22;
        }
    }
    // Kept on the page even when the list filled it.
    lines.push_back(TextAt(1.0, std::min(y + 0.2, 10.5), "Total " + HoursText(data.total)));
    // The page break puts the report's own first page after the chart.
    lines.push_back(kPageNewPageLine);
    return lines;
}

int InsertChartPage(const char* path, const std::vector<std::string>& page, std::string& err) {
    std::string text;
    // An unreadable file leaves err naming the path.
    if (!ReadWholeFile(path, text)) {
        err = std::string("Cannot read ") + path;
        return -1;
    }
    // After the leading FontDefault and Orient lines.
    size_t at = 0;
    // Skips whole leading lines that begin with these tags; a tag line without a newline ends the
    // skip, and the chart goes before it.
    while (at < text.size() &&
           (text.compare(at, 12, "<FontDefault") == 0 || text.compare(at, 7, "<Orient") == 0)) {
        const size_t eol = text.find('\n', at);
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    std::string out = text.substr(0, at);
    // Each chart line gets a CR LF end.
    for (const std::string& line : page) out += line + "\r\n";
    out.append(text, at, std::string::npos);
    CReplacedFile file;
    // The three steps run in order and stop at the first failure, which gives -1.
    if (file.Open(path) != 0 || file.Write(out) != 0 || file.Commit() != 0) {
        err = std::string("Cannot write ") + path;
        return -1;
    }
    return 0;
}
