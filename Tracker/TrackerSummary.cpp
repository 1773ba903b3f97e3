// Summary report lines: a detail line per event, and daily, weekly and monthly blocks of
// totals per item, as fixed-width text.

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Text/TxtArray.h"
#include "Tracker/Duration.h"
#include "Tracker/TrackerModel.h"

namespace {

const char kBlanks9[] = "         ";

int Append(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int Append(std::string& s, const char* fmt, ...) {
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0) return n;
    if (n < static_cast<int>(sizeof buf)) {
        s.append(buf, static_cast<size_t>(n));
        return n;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(args, fmt);
    vsnprintf(big.data(), big.size(), fmt, args);
    va_end(args);
    s.append(big.data(), static_cast<size_t>(n));
    return n;
}

// "%*.2f$ " with width 7.
std::string MoneyText(float charge) {
    std::string s;
    Append(s, "%7.2f$ ", static_cast<double>(charge));
    return s;
}

// A date as mm/dd/yyyy (text form 12).
void DateLabel(int yyyymmdd, CTxt& out) {
    CHLXDateTime t;
    t.SetDT(static_cast<unsigned>(yyyymmdd), 0u);
    t.GetTxt(out, 12);
}

float EventCharge(const CTaskEvent* e) {
    return static_cast<float>(e->durationSeconds) * e->rate / 3600;
}

}  // namespace

int CTrackerModel::SummaryWidth() const {
    return pathLength + 50 + (reportOptions.user ? 16 : 0) + (reportOptions.category ? 16 : 0);
}

void CTrackerModel::SetReportOptions(const char* parameter) {
    int* fields[7] = {&reportOptions.charges,        &reportOptions.user,
                      &reportOptions.category,       &reportOptions.loginLogout,
                      &reportOptions.categoryTotals, &reportOptions.branchTotals,
                      &reportOptions.subBranchTotals};
    char buf[64];
    for (int i = 0; i < 7; ++i) {
        if (strfld(parameter ? parameter : "", '|', i + 1, i + 1, buf, sizeof buf) < 1) buf[0] = 0;
        *fields[i] = atoi(buf);
    }
}

int CTrackerModel::FormatSummaryLine(const CTaskEvent* event, CTxt& out, int pathLength,
                                     int userColumn, int categoryColumn, const char* chargeText) {
    std::string s;
    if (pathLength < 2) pathLength = 2;
    if (!event) {
        // The header: here chargeText only says whether the charges column is on.
        if (userColumn) Append(s, "%-15.15s ", "USER");
        if (categoryColumn) Append(s, "%-15.15s ", "CATEGORY");
        Append(s, "%-19.19s %-19.19s %-8.8s  %s%-*.*s", "START DATE TIME  ->", "END DATE   TIME",
               "DURATION", chargeText ? "  CHARGE " : "", pathLength, pathLength, "DETAILS");
        out = s.c_str();
        return out.GetLength();
    }
    if (userColumn) Append(s, "%-15.15s ", event->userId.c_str());
    if (categoryColumn) Append(s, "%-15.15s ", event->category.c_str());
    CTxt start, end, duration;
    if (event->start.IsValid())
        event->start.GetTxt(start, 17);
    else
        start.FillChar(' ', 19);
    if (event->end.IsValid())
        event->end.GetTxt(end, 17);
    else
        end.FillChar(' ', 19);
    if (event->level >= 0) FormatDuration(duration, event->durationSeconds);
    Append(s, "%s %s %8.8s  %s", static_cast<const char*>(start), static_cast<const char*>(end),
           static_cast<const char*>(duration), chargeText ? chargeText : "");
    // A path too long for the column keeps its tail, the most specific part.
    const char* path = event->itemPath.c_str();
    const int len = static_cast<int>(strlen(path));
    if (len <= pathLength - 2)
        Append(s, "%-*.*s", pathLength, pathLength, path);
    else
        Append(s, "..%-*.*s", pathLength - 2, pathLength - 2, path + len - (pathLength - 2));
    out = s.c_str();
    return out.GetLength();
}

CSummaryEntry* CTrackerModel::AddSummary(CTaskItem* item, int seconds, float charge) {
    if (!item) return nullptr;
    // The look-up is a cache of summaryEntries; anything that emptied the list empties it.
    if (summaryLookup.size() != static_cast<size_t>(summaryEntries.GetSize())) {
        summaryLookup.clear();
        for (int i = 0; i < summaryEntries.GetSize(); ++i) {
            CSummaryEntry* e = static_cast<CSummaryEntry*>(summaryEntries[i]);
            summaryLookup.emplace(e->item, e);
        }
    }
    auto it = summaryLookup.find(item);
    if (it != summaryLookup.end()) {
        CSummaryEntry* e = it->second;
        e->seconds += seconds;
        e->charge += charge;
        e->count += 1;
        return e;
    }
    CSummaryEntry* e = new CSummaryEntry;
    e->level = item->level;
    e->seconds = seconds;
    e->charge = charge;
    e->count = 1;
    if (item->pathCache.IsEmpty()) item->GetItemPath(item->pathCache);
    e->name = item->pathCache;
    e->item = item;
    if (summaryEntries.Add(e) < 0) {
        delete e;
        return nullptr;
    }
    summaryLookup.emplace(item, e);
    return e;
}

int CTrackerModel::SummaryBlock(SPtrArray& list, const char* title, const char* label,
                                CTxtArray& out) {
    const CReportOptions& o = reportOptions;
    const int width = SummaryWidth();
    const std::string dashes(static_cast<size_t>(width), '-');
    headerPending = 1;
    out.Add(dashes.c_str());
    RemoveSummaryEntries();
    summaryLookup.clear();

    int totalSeconds = 0, count = 0;
    float totalCharge = 0;
    for (int i = 0; i < list.GetSize(); ++i) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(list[i]);
        if (e->level < 0) continue;
        totalSeconds += e->durationSeconds;
        ++count;
        const float charge = EventCharge(e);
        totalCharge += charge;
        for (CTaskItem* item = FindItemForEvent(e); item; item = item->parent)
            AddSummary(item, e->durationSeconds, charge);
    }

    auto before = [](const void* a, const void* b) {
        const CSummaryEntry* x = static_cast<const CSummaryEntry*>(a);
        const CSummaryEntry* y = static_cast<const CSummaryEntry*>(b);
        if (x->level != y->level) return x->level > y->level;  // sub-branches first
        if (x->seconds != y->seconds) return x->seconds > y->seconds;
        return strcasecmp(x->name, y->name) < 0;
    };
    std::stable_sort(summaryEntries.GetData(), summaryEntries.GetData() + summaryEntries.GetSize(),
                     before);

    std::string line;
    CTxt levelName, duration, category;
    for (int i = 0; i < summaryEntries.GetSize(); ++i) {
        const CSummaryEntry* e = static_cast<const CSummaryEntry*>(summaryEntries[i]);
        const int shown = e->level == ITEM_CATEGORY ? o.categoryTotals
                          : e->level == ITEM_BRANCH ? o.branchTotals
                                                    : o.subBranchTotals;
        if (!shown) continue;
        const CSummaryEntry* prev =
            i > 0 ? static_cast<const CSummaryEntry*>(summaryEntries[i - 1]) : nullptr;
        if (!prev || prev->level != e->level) {
            GetLevelName(e->level, levelName);
            levelName.MakeUpper();
            levelName += " TOTALS:";
            out.Add(levelName);
        }
        line.clear();
        if (o.user) line.append(16, ' ');
        if (o.category) {
            e->item->GetCategoryName(category);
            Append(line, "%-15.15s ", static_cast<const char*>(category));
        }
        char countText[32];
        snprintf(countText, sizeof countText, e->count == 1 ? "%d Event" : "%d Events", e->count);
        FormatDuration(duration, e->seconds);
        std::string charge;
        if (o.charges) charge = e->charge > 0 ? MoneyText(e->charge) : kBlanks9;
        Append(line, "%-19.19s %-19.19s %8.8s  %s%s", "", countText,
               static_cast<const char*>(duration), charge.c_str(),
               static_cast<const char*>(e->name));
        out.Add(line.c_str());
    }

    out.Add("");
    int pad = 15 - static_cast<int>(strlen(title)) + (o.user ? 16 : 0) + (o.category ? 16 : 0);
    if (pad < 0) pad = 0;
    FormatDuration(duration, totalSeconds);
    line.clear();
    Append(line, "%s FROM%-*.*s%s          %-8.8s  %s(%d Events)", title, pad, pad, "", label,
           static_cast<const char*>(duration), o.charges ? MoneyText(totalCharge).c_str() : "",
           count);
    out.Add(line.c_str());
    for (int i = 0; i < 3; ++i) out.Add("");
    return out.GetSize();
}

int CTrackerModel::BuildSummaryLines(SPtrArray& sortedEvents, CTxtArray& out) {
    const int n = sortedEvents.GetSize();
    if (n < 1) return 0;
    const CReportOptions& o = reportOptions;
    const std::string dashes(static_cast<size_t>(SummaryWidth()), '-');
    headerPending = 1;

    SPtrArray day, week, month;
    CTxt dayLabel, weekLabel, monthLabel, line;
    const CTaskEvent* first = static_cast<const CTaskEvent*>(sortedEvents[0]);
    int dayKey = first->start.GetDate(-2);
    int weekKey = first->start.GetJulianWeek(1);
    int monthKey = dayKey / 100;
    DateLabel(dayKey, dayLabel);
    DateLabel(first->start.GetWeekStart(1), weekLabel);
    DateLabel(monthKey * 100 + 1, monthLabel);

    for (int i = 0; i < n; ++i) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(sortedEvents[i]);
        const int date = e->start.GetDate(-2);
        if (date != dayKey) {
            SummaryBlock(day, "DAILY SUMMARY", dayLabel, out);
            day.RemoveAll();
            dayKey = date;
            DateLabel(date, dayLabel);
        }
        day.Add(const_cast<CTaskEvent*>(e));
        const int weekNo = e->start.GetJulianWeek(1);
        if (weekNo != weekKey) {
            SummaryBlock(week, "WEEKLY SUMMARY", weekLabel, out);
            week.RemoveAll();
            weekKey = weekNo;
            DateLabel(e->start.GetWeekStart(1), weekLabel);
        }
        week.Add(const_cast<CTaskEvent*>(e));
        if (date / 100 != monthKey) {
            SummaryBlock(month, "MONTH SUMMARY", monthLabel, out);
            month.RemoveAll();
            monthKey = date / 100;
            DateLabel(monthKey * 100 + 1, monthLabel);
        }
        month.Add(const_cast<CTaskEvent*>(e));

        if (e->level < 0 && !o.loginLogout) continue;
        if (headerPending) {
            headerPending = 0;
            FormatSummaryLine(nullptr, line, pathLength, o.user, o.category,
                              o.charges ? "" : nullptr);
            out.Add(line);
            out.Add(dashes.c_str());
        }
        std::string charge;
        const char* chargeText = nullptr;
        if (o.charges && e->level >= 0) {
            const float c = EventCharge(e);
            charge = c > 0 ? MoneyText(c) : kBlanks9;
            chargeText = charge.c_str();
        }
        FormatSummaryLine(e, line, pathLength, o.user, o.category, chargeText);
        out.Add(line);
    }
    SummaryBlock(day, "DAILY SUMMARY", dayLabel, out);
    SummaryBlock(week, "WEEKLY SUMMARY", weekLabel, out);
    SummaryBlock(month, "MONTH SUMMARY", monthLabel, out);
    return out.GetSize();
}
