// Painting the charts with the neutral drawing context: rectangles for bars, thick short lines
// for the rings (the context has no arcs).

#include "Tracker/ChartPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

COLORREF Rgb(int r, int g, int b) {
    // Red in the low byte, green next, blue in bits 16 to 23, the order in which Shade reads the
    // channels back.
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// A lighter shade for the branches of a category, one step per branch.
COLORREF Shade(COLORREF c, int step) {
    // Each channel moves toward 255 by (step % 4 + 1)/6 of the gap: step 0 lifts a channel of 0 to
    // 42, step 3 to 170, and step 4 starts again at 42.
    auto mix = [step](int v) { return std::min(255, v + (255 - v) * (step % 4 + 1) / 6); };
    return Rgb(mix(c & 0xFF), mix((c >> 8) & 0xFF), mix((c >> 16) & 0xFF));
}

void Text(CDrawContext& dc, int x, int y, const std::string& s) {
    dc.TextOut(x, y, s.c_str(), static_cast<int>(s.size()));
}

std::string DayLabel(int key) {
    char buf[16];
    // Month and day of a yyyymmdd key: 20080304 gives "3/4".
    std::snprintf(buf, sizeof buf, "%d/%d", key / 100 % 100, key % 100);
    return buf;
}

// A rounded-up step for the hour axis.
int HourStep(double maxHours) {
    // The first step that splits maxHours into at most six parts: 9.5 h gives 2, 30 h gives 6.
    for (const int step : {1, 2, 4, 6, 8, 12, 24, 48, 100, 200, 500})
        if (maxHours / step <= 6) return step;
    return 1000;
}

void Axis(CDrawContext& dc, const RECT& plot, double maxHours, int lineHeight) {
    const int step = HourStep(maxHours);
    // Rounded up to a whole step, so 9.5 h with step 2 gives 10; this must equal TopHours so the
    // bars and the grid share one scale.
    const double top = std::max(1.0, std::ceil(maxHours / step) * step);
    CPenDesc grid;
    grid.color = Rgb(210, 210, 210);
    for (int h = 0; h <= top; h += step) {
        // Hours map linearly from plot.bottom up to plot.top.
        const int y = plot.bottom - static_cast<int>(h / top * (plot.bottom - plot.top));
        dc.SelectPen(grid);
        dc.MoveTo(plot.left, y);
        dc.LineTo(plot.right, y);
        Text(dc, plot.left - lineHeight * 2, y - lineHeight / 2, std::to_string(h) + "h");
    }
    dc.SelectPen(CPenDesc());
    dc.MoveTo(plot.left, plot.top);
    dc.LineTo(plot.left, plot.bottom);
    dc.LineTo(plot.right, plot.bottom);
}

double TopHours(double maxHours) {
    const int step = HourStep(maxHours);
    return std::max(1.0, std::ceil(maxHours / step) * step);
}

void DayBars(CDrawContext& dc, const RECT& box, const CChartData& data, int lh,
             CChartLayout& layout) {
    Text(dc, box.left, box.top, "Hours per day");
    // Room on the left for the hour labels and below for the day labels.
    RECT plot{box.left + lh * 3, box.top + lh * 2, box.right - lh, box.bottom - lh * 2};
    // Nothing to scale against, or no room: a note instead of bars.
    if (data.days.empty() || plot.right <= plot.left || plot.bottom <= plot.top) {
        Text(dc, plot.left, plot.top, "No time recorded in this range");
        return;
    }
    long long most = 0;
    for (const auto& day : data.daySeconds) {
        long long sum = 0;
        for (const long long s : day) sum += s;
        most = std::max(most, sum);
    }
    const double top = TopHours(most / 3600.0);
    Axis(dc, plot, most / 3600.0, lh);
    const int n = static_cast<int>(data.days.size());
    const double slot = static_cast<double>(plot.right - plot.left) / n;
    // A label about every four line heights: lh 14 and slots of 10 px give a label on every fifth
    // day.
    const int labelEvery = std::max(1, static_cast<int>(lh * 4 / std::max(1.0, slot)));
    for (int d = 0; d < n; ++d) {
        const int x1 = plot.left + static_cast<int>(d * slot + slot * 0.15);
        // At least one pixel wide, however many days there are.
        const int x2 = std::max(x1 + 1, plot.left + static_cast<int>((d + 1) * slot - slot * 0.15));
        int y = plot.bottom;
        for (size_t c = 0; c < data.categories.size(); ++c) {
            const long long s = data.daySeconds[static_cast<size_t>(d)][c];
            if (s <= 0) continue;
            const int h =
                std::max(1, static_cast<int>(s / 3600.0 / top * (plot.bottom - plot.top)));
            const RECT r{x1, y - h, x2, y};
            CBrushDesc brush;
            brush.color = data.categories[c].colour;
            dc.SelectBrush(brush);
            dc.Rectangle(r);
            // One hit per drawn segment, with its day and category, for ChartTipAt.
            layout.hits.push_back({r, d, static_cast<int>(c), -1});
            y -= h;
        }
        if (d % labelEvery == 0)
            Text(dc, x1, plot.bottom + lh / 4, DayLabel(data.days[static_cast<size_t>(d)]));
    }
}

// One arc of a ring as short thick lines from angle a to b (radians, clockwise from the top).
void Arc(CDrawContext& dc, int cx, int cy, int radius, int width, double a, double b, COLORREF c) {
    CPenDesc pen;
    pen.width = width;
    pen.color = c;
    dc.SelectPen(pen);
    // About one segment per two degrees, at least 2: a quarter turn gives 45.
    const int steps = std::max(2, static_cast<int>((b - a) / (kPi / 90)));
    for (int i = 0; i <= steps; ++i) {
        const double t = a + (b - a) * i / steps;
        const int x = cx + static_cast<int>(std::lround(radius * std::sin(t)));
        // sin for x and minus cos for y put 0 at the top and turn clockwise, since screen y grows
        // downward.
        const int y = cy - static_cast<int>(std::lround(radius * std::cos(t)));
        if (i == 0) {
            dc.MoveTo(x, y);
        } else {
            dc.LineTo(x, y);
        }
    }
}

void Ring(CDrawContext& dc, const RECT& box, const CChartData& data, int lh) {
    Text(dc, box.left, box.top, "Share of each category and its branches");
    if (data.total <= 0) return;
    // Fourteen line heights are kept for the legend on the right.
    const int size = std::min(box.right - box.left - lh * 14, box.bottom - box.top - lh * 2);
    // Below four line heights the ring is not drawn.
    if (size < lh * 4) return;
    // width is a seventh of the ring's box, at least 4 px.
    const int outer = size / 2 - lh / 2, width = std::max(4, size / 7);
    const int cx = box.left + size / 2, cy = box.top + lh * 2 + size / 2;
    double a = 0;
    int legendY = box.top + lh * 2;
    for (const CChartCategory& c : data.categories) {
        // Each category's sweep is its share of 2π; the sweeps make the full turn because the
        // categories together hold all of total.
        const double sweep = 2 * kPi * c.seconds / data.total;
        // Centred half a width inside outer, so the thick pen stays within it.
        Arc(dc, cx, cy, outer - width / 2, width, a, a + sweep, c.colour);
        double b = a;
        int step = 0;
        for (const CChartShare& br : c.branches) {
            if (br.seconds <= 0) continue;
            const double part = 2 * kPi * br.seconds / data.total;
            // Branches start at their category's angle and, being shares of the same total, stay
            // inside its sweep; the inner ring sits one width further in with a 2 px gap, and only
            // drawn branches advance the shade.
            Arc(dc, cx, cy, outer - width * 3 / 2 - 2, width, b, b + part, Shade(c.colour, step++));
            b += part;
        }
        a += sweep;
        CBrushDesc brush;
        brush.color = c.colour;
        dc.SelectPen(CPenDesc());
        dc.SelectBrush(brush);
        const int lx = box.left + size + lh;
        // A colour swatch, then the name, share and hours: one legend row per category.
        dc.Rectangle(RECT{lx, legendY + 2, lx + lh - 2, legendY + lh});
        char pct[32];
        std::snprintf(pct, sizeof pct, " %.1f%%", 100.0 * c.seconds / data.total);
        Text(dc, lx + lh, legendY, c.name + pct + "  " + HoursText(c.seconds));
        legendY += lh + lh / 3;
    }
    dc.SelectPen(CPenDesc());
    // The total goes in the ring's middle.
    Text(dc, cx - lh * 2, cy - lh / 2, HoursText(data.total));
}

void Weeks(CDrawContext& dc, const RECT& box, const CChartData& data, int lh,
           CChartLayout& layout) {
    Text(dc, box.left, box.top, "Last twelve weeks");
    RECT plot{box.left + lh * 3, box.top + lh * 2, box.right - lh, box.bottom - lh * 2};
    // No room or no weeks: only the title is drawn.
    if (plot.right <= plot.left || plot.bottom <= plot.top || data.weekSeconds.empty()) return;
    const long long most = *std::max_element(data.weekSeconds.begin(), data.weekSeconds.end());
    const double top = TopHours(most / 3600.0);
    Axis(dc, plot, most / 3600.0, lh);
    const int n = static_cast<int>(data.weekSeconds.size());
    const double slot = static_cast<double>(plot.right - plot.left) / n;
    CBrushDesc brush;
    brush.color = Rgb(100, 140, 200);
    for (int w = 0; w < n; ++w) {
        const long long s = data.weekSeconds[static_cast<size_t>(w)];
        const int x1 = plot.left + static_cast<int>(w * slot + slot * 0.15);
        const int x2 = std::max(x1 + 1, plot.left + static_cast<int>((w + 1) * slot - slot * 0.15));
        const int h = static_cast<int>(s / 3600.0 / top * (plot.bottom - plot.top));
        const RECT r{x1, plot.bottom - h, x2, plot.bottom};
        if (h > 0) {
            dc.SelectBrush(brush);
            dc.Rectangle(r);
        }
        // The hit covers the whole column, so an empty or short week still shows its tip.
        layout.hits.push_back({RECT{x1, plot.top, x2, plot.bottom}, -1, -1, w});
        // Every second Monday is labelled.
        if (w % 2 == 0)
            Text(dc, x1, plot.bottom + lh / 4, DayLabel(data.weekStarts[static_cast<size_t>(w)]));
    }
}

}  // namespace

std::string HoursText(long long seconds) {
    char buf[32];
    // Hours do not wrap at 24: 90000 s gives "25:00:00", and 9000 s gives "2:30:00".
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

void PaintCharts(CDrawContext& dc, const RECT& area, const CChartData& data, CChartLayout& layout) {
    // Old hits are cleared first, so tips only find what this paint drew.
    layout.hits.clear();
    const CDeviceCaps caps = dc.GetDeviceCaps();
    CFontDesc font;
    // Nine points at the device's vertical resolution, at least 8: 96 dpi gives 12.
    font.size = std::max(8, caps.dpiY * 9 / 72);
    dc.SelectFont(font);
    dc.SetBkMode(BKMODE_TRANSPARENT);
    dc.SetTextColor(0);
    CTextMetrics tm;
    // 14 when the context gives no usable text height.
    const int lh = dc.GetTextMetrics(tm) >= 0 && tm.height > 0 ? tm.height : 14;
    // The day bars take the top 55%; the ring and the weeks share the rest side by side.
    const int midY = area.top + (area.bottom - area.top) * 11 / 20;
    const int midX = area.left + (area.right - area.left) / 2;
    DayBars(dc, RECT{area.left, area.top, area.right, midY}, data, lh, layout);
    Ring(dc, RECT{area.left, midY + lh, midX, area.bottom}, data, lh);
    Weeks(dc, RECT{midX, midY + lh, area.right, area.bottom}, data, lh, layout);
}

std::string ChartTipAt(const CChartData& data, const CChartLayout& layout, POINT p, int& day) {
    day = -1;
    // The first hit holding the point wins; right and bottom edges count as outside.
    for (const CChartHit& h : layout.hits) {
        if (p.x < h.rect.left || p.x >= h.rect.right || p.y < h.rect.top || p.y >= h.rect.bottom)
            continue;
        // Week hits return before day is set, so day stays -1 for them.
        if (h.week >= 0) {
            const int key = data.weekStarts[static_cast<size_t>(h.week)];
            char buf[64];
            std::snprintf(buf, sizeof buf, "Week of %d/%d/%d: ", key / 100 % 100, key % 100,
                          key / 10000);
            return buf + HoursText(data.weekSeconds[static_cast<size_t>(h.week)]);
        }
        day = h.day;
        const std::vector<long long>& secs = data.daySeconds[static_cast<size_t>(h.day)];
        long long sum = 0;
        for (const long long s : secs) sum += s;
        const int key = data.days[static_cast<size_t>(h.day)];
        char buf[64];
        // Day tips read month/day/year, then the segment's category, its time and the day's whole
        // time.
        std::snprintf(buf, sizeof buf, "%d/%d/%d ", key / 100 % 100, key % 100, key / 10000);
        return buf + data.categories[static_cast<size_t>(h.category)].name + ": " +
               HoursText(secs[static_cast<size_t>(h.category)]) + " of " + HoursText(sum);
    }
    return std::string();
}
