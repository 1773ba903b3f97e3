/*
 * Builds one user's rows for a day. The history's intervals between 00:00:00 and 23:59:59 of that
 * date are fetched and kept only when they start on it and their path contains the filter in any
 * case. They are then ordered by start and turned into rows, with a gap row wherever one interval
 * ends before the next begins.
 */
#include "Tracker/EditHistoryRows.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace {

bool Contains(const std::string& text, const std::string& part) {
    if (part.empty()) return true;
    auto it = std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

}  // namespace

std::vector<CHistoryRow> HistoryRowsOfDay(const CHistoryText& history, const std::string& user,
                                          const CHLXDateTime& day, const std::string& filter) {
    CHLXDateTime from, to;
    const unsigned date =
        static_cast<unsigned>(CHLXDateTime::GetDateMDY(day.GetYear(), day.Month, day.Day));
    from.SetDT(date, static_cast<unsigned>(CHLXDateTime::GetTimeHMS(0, 0, 0)));
    to.SetDT(date, static_cast<unsigned>(CHLXDateTime::GetTimeHMS(23, 59, 59)));
    const std::vector<CHistoryInterval> near = history.IntervalsBetween(user.c_str(), from, to);
    std::vector<const CHistoryInterval*> list;
    for (const CHistoryInterval& iv : near)
        if (iv.start.SameDate(&day) == 0 && Contains(iv.path.c_str(), filter)) list.push_back(&iv);
    // stable_sort keeps the history's order among intervals with the same start.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto* a, const auto* b) { return a->start.Compare(&b->start) < 0; });
    std::vector<CHistoryRow> rows;
    for (const CHistoryInterval* iv : list) {
        // Overlapping or touching intervals get no gap row. rows.back() is an interval here, since
        // each gap row is followed by one.
        if (!rows.empty() && rows.back().end.Compare(&iv->start) < 0) {
            CHistoryRow gap;
            gap.gap = true;
            gap.start = rows.back().end;
            gap.end = iv->start;
            gap.seconds = gap.start.GetDiffSec(&gap.end);
            rows.push_back(gap);
        }
        CHistoryRow row;
        row.id = iv->line;
        row.start = iv->start;
        row.end = iv->end;
        row.path = iv->path;
        row.seconds = iv->start.GetDiffSec(&iv->end);
        // The rate is per hour: a rate of 60 over 5400 seconds charges 90.0, and a rate of zero or
        // below charges nothing.
        row.charge = iv->rate > 0 ? iv->rate * row.seconds / 3600.0 : 0.0;
        rows.push_back(row);
    }
    return rows;
}
