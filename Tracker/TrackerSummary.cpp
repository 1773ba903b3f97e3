// Summary report lines: a detail line per event, and daily, weekly and monthly blocks of
// totals per item, as fixed-width text. A report over a long history makes millions of
// them, so the columns are written by hand (printf only for the rare header) into one buffer
// and handed on one at a time.

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Text/TxtArray.h"
#include "Report/NumberText.h"
#include "Tracker/Duration.h"
#include "Tracker/SummaryLines.h"
#include "Tracker/TrackerModel.h"

namespace {

// Nine characters, the width of AppendMoney's "%7.2f$ ". It keeps the columns after the charge
// aligned when there is no charge.
const char kBlanks9[] = "         ";

int Append(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 1024-byte stack buffer. When vsnprintf reports a longer result, it formats again
// into a string of exactly that size, restarting va_start because the first va_list is used up. A
// negative result appends nothing and is returned.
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

// "%7.2f$ ".
void AppendMoney(std::string& s, float charge) {
    // 12.5 becomes "  12.50$ ", padded to seven characters before the "$ ".
    AppendFixed2(s, static_cast<double>(charge), 7);
    s += "$ ";
}

// FormatDuration's text; by hand below a day.
void AppendDuration(std::string& s, int seconds) {
    // Negative values and those over a day go to FormatDuration. The rest are written here without
    // building a CTxt.
    if (seconds < 0 || static_cast<float>(seconds) * (1.0f / 86400.0f) > 1.0f) {
        CTxt text;
        FormatDuration(text, seconds);
        s += static_cast<const char*>(text);
        return;
    }
    const int r = seconds % 86400;
    // Up to a minute, only the number of seconds is written: 45 gives "45".
    if (r <= 60) {
        AppendInt(s, seconds);
        return;
    }
    // "%d:%02d", or "%d:%02d:%02d" from an hour on.
    if (r >= 3600) {
        AppendInt(s, r / 3600);
        s += ':';
    }
    const int m = (r % 3600) / 60, sec = r % 60;
    if (r >= 3600 || m >= 10) s += static_cast<char>('0' + m / 10);
    s += static_cast<char>('0' + m % 10);
    s += ':';
    s += static_cast<char>('0' + sec / 10);
    s += static_cast<char>('0' + sec % 10);
}

// "%8.8s" of a duration, or of nothing.
void AppendDurationColumn(std::string& s, int seconds, bool shown) {
    // A duration below a day is only a few characters, so it fits the string's inline storage.
    std::string text;  // short: no allocation
    if (shown) AppendDuration(text, seconds);
    // Padded or cut to exactly eight characters. When shown is false, the column is eight blanks.
    AppendPadded(s, text.c_str(), 8, 8, false);
}

// "%-15.15s ".
void AppendColumn15(std::string& s, const char* text) {
    AppendPadded(s, text, 15, 15, true);
    s += ' ';
}

// printf's "%0*d" for a field of a date (never negative).
void AppendDigits(std::string& s, int v, int width) {
    // Digits are collected in reverse, at most eight. Then zeros are added up to width: 7 at width
    // 2 gives "07", and 123 at width 4 gives "0123".
    char buf[8];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 8);
    for (int k = n; k < width; ++k) s += '0';
    while (n > 0) s += buf[--n];
}

// Text form 17 of a date-time, "mm/dd/yyyy hh:mm:ss", written straight into the line.
void AppendStamp(std::string& s, const CHLXDateTime& t) {
    const int year = t.GetYear();
    // The fixed 19-byte layout is used only when every field fits its width. Otherwise
    // AppendDigits writes wider fields in full.
    if (t.Month < 100 && t.Day < 100 && t.Hour < 100 && t.Minute < 100 && t.Second < 100 &&
        year < 10000) {
        // Every field in its width: 19 characters in one go.
        char b[19];
        auto two = [](char* p, int v) {
            p[0] = static_cast<char>('0' + v / 10);
            p[1] = static_cast<char>('0' + v % 10);
        };
        two(b, t.Month);
        b[2] = '/';
        two(b + 3, t.Day);
        b[5] = '/';
        // The year is split into two pairs: 2026 gives "20" and "26".
        two(b + 6, year / 100);
        two(b + 8, year % 100);
        b[10] = ' ';
        two(b + 11, t.Hour);
        b[13] = ':';
        two(b + 14, t.Minute);
        b[16] = ':';
        two(b + 17, t.Second);
        s.append(b, sizeof b);
        return;
    }
    AppendDigits(s, t.Month, 2);
    s += '/';
    AppendDigits(s, t.Day, 2);
    s += '/';
    AppendDigits(s, t.GetYear(), 4);
    s += ' ';
    AppendDigits(s, t.Hour, 2);
    s += ':';
    AppendDigits(s, t.Minute, 2);
    s += ':';
    AppendDigits(s, t.Second, 2);
}

// A date as mm/dd/yyyy (text form 12).
void DateLabel(int yyyymmdd, CTxt& out) {
    CHLXDateTime t;
    // The time is set to zero, since only the date part is shown.
    t.SetDT(static_cast<unsigned>(yyyymmdd), 0u);
    t.GetTxt(out, DTF_MM_DD_YYYY);
}

float EventCharge(const CTaskEvent* e) {
    // seconds times the hourly rate, divided by 3600. 5400 s at rate 20 gives 30.
    return static_cast<float>(e->durationSeconds) * e->rate / 3600;
}

// The header line (chargeColumn: the charge column is on).
void AppendSummaryHeader(std::string& s, int pathLength, int userColumn, int categoryColumn,
                         bool chargeColumn) {
    // The minimum of 2 keeps room for the ".." that AppendSummaryEvent puts before a shortened
    // path.
    if (pathLength < 2) pathLength = 2;
    if (userColumn) Append(s, "%-15.15s ", "USER");
    if (categoryColumn) Append(s, "%-15.15s ", "CATEGORY");
    Append(s, "%-19.19s %-19.19s %-8.8s  %s%-*.*s", "START DATE TIME  ->", "END DATE   TIME",
           "DURATION", chargeColumn ? "  CHARGE " : "", pathLength, pathLength, "DETAILS");
}

// The line of one event.
void AppendSummaryEvent(std::string& s, const CTaskEvent* event, int pathLength, int userColumn,
                        int categoryColumn, const char* chargeText) {
    if (pathLength < 2) pathLength = 2;
    if (userColumn) AppendColumn15(s, event->userId.c_str());
    if (categoryColumn) AppendColumn15(s, event->category.c_str());
    // An invalid stamp becomes 19 blanks, so the following columns stay in place.
    for (const CHLXDateTime* t : {&event->start, &event->end}) {
        if (t->IsValid())
            AppendStamp(s, *t);
        else
            s.append(19, ' ');
        s += ' ';
    }
    // Events with a negative level show a blank duration column.
    AppendDurationColumn(s, event->durationSeconds, event->level >= 0);
    s += "  ";
    if (chargeText) s += chargeText;
    // A path too long for the column keeps its tail, the most specific part.
    const char* path = event->itemPath.c_str();
    const int len = static_cast<int>(strlen(path));
    // With pathLength 10 and a 12-character path, the line gets ".." and the path's last 8
    // characters.
    if (len <= pathLength - 2) {
        AppendPadded(s, path, pathLength, pathLength, true);
    } else {
        s += "..";
        AppendPadded(s, path + len - (pathLength - 2), pathLength - 2, pathLength - 2, true);
    }
}

// Keeps the lines in a text list.
class CListSink : public CSummaryLineSink {
  public:
    explicit CListSink(CTxtArray& out) : m_out(out) {}
    // The length and shared flags are ignored, and each line is copied into the list.
    void Line(const char* text, size_t, bool) override { m_out.Add(text); }

  private:
    CTxtArray& m_out;
};

}  // namespace

int CTrackerModel::SummaryWidth() const {
    // 50 is the width of the fixed columns. user and category each add a 15-wide column and a
    // space.
    return pathLength + 50 + (reportOptions.user ? 16 : 0) + (reportOptions.category ? 16 : 0);
}

void CTrackerModel::SetReportOptions(const char* parameter) {
    // The order of the '|' fields in parameter: "1|0|1" sets charges and category to 1 and all the
    // other fields to 0.
    int* fields[7] = {&reportOptions.charges,        &reportOptions.user,
                      &reportOptions.category,       &reportOptions.loginLogout,
                      &reportOptions.categoryTotals, &reportOptions.branchTotals,
                      &reportOptions.subBranchTotals};
    char buf[64];
    for (int i = 0; i < 7; ++i) {
        // A missing or empty field reads as 0, and a null parameter sets all seven to 0.
        if (strfld(parameter ? parameter : "", '|', i + 1, i + 1, buf, sizeof buf) < 1) buf[0] = 0;
        *fields[i] = atoi(buf);
    }
}

int CTrackerModel::FormatSummaryLine(const CTaskEvent* event, CTxt& out, int pathLength,
                                     int userColumn, int categoryColumn, const char* chargeText) {
    std::string s;
    if (!event) {
        // The header: here chargeText only says whether the charges column is on.
        AppendSummaryHeader(s, pathLength, userColumn, categoryColumn, chargeText != nullptr);
    } else {
        AppendSummaryEvent(s, event, pathLength, userColumn, categoryColumn, chargeText);
    }
    out = s.c_str();
    return out.GetLength();
}

// Accumulates into one entry per item for the current block. New entries are registered with
// NoteSummary so FindSummary finds them for the next event. Returns nullptr for a null item, or
// when Add fails, in which case the new entry is deleted.
CSummaryEntry* CTrackerModel::AddSummary(CTaskItem* item, int seconds, float charge) {
    if (!item) return nullptr;
    if (CSummaryEntry* e = m_eventStore.FindSummary(summaryEntries, item)) {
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
    // The path is built once and cached on the item for later blocks.
    if (item->pathCache.IsEmpty()) item->GetItemPath(item->pathCache);
    e->name = item->pathCache;
    e->item = item;
    if (summaryEntries.Add(e) < 0) {
        delete e;
        return nullptr;
    }
    m_eventStore.NoteSummary(e);
    return e;
}

// Lines put: a dashed rule, a heading and one line per shown total, then a footer and three empty
// lines. Returns the number of lines, including count-only ones.
int MakeSummaryBlock(CTrackerModel& model, SPtrArray& list, const char* title, const char* label,
                     CSummaryLineSink& sink) {
    const CReportOptions& o = model.reportOptions;
    int lines = 0;
    std::string line;
    auto put = [&](bool shared) {
        sink.Line(line.c_str(), line.size(), shared);
        ++lines;
    };
    line.assign(static_cast<size_t>(model.SummaryWidth()), '-');
    put(true);
    // Both the entry list and the store's lookup are cleared, so no totals carry over from the
    // previous block.
    model.RemoveSummaryEntries();
    model.EventStore().ForgetSummaries();

    int totalSeconds = 0, count = 0;
    float totalCharge = 0;
    for (int i = 0; i < list.GetSize(); ++i) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(list[i]);
        // Events with a negative level count toward nothing: no time, charge or event count.
        if (e->level < 0) continue;
        totalSeconds += e->durationSeconds;
        ++count;
        const float charge = EventCharge(e);
        totalCharge += charge;
        // Each event is added to its item and every ancestor, so a category's total includes all
        // its branches.
        for (CTaskItem* item = model.FindItemForEvent(e); item; item = item->parent)
            model.AddSummary(item, e->durationSeconds, charge);
    }

    SPtrArray& entries = model.summaryEntries;
    // Higher levels come first, then more seconds, then names compared case-insensitively. The
    // stable sort keeps insertion order for full ties.
    auto before = [](const void* a, const void* b) {
        const CSummaryEntry* x = static_cast<const CSummaryEntry*>(a);
        const CSummaryEntry* y = static_cast<const CSummaryEntry*>(b);
        if (x->level != y->level) return x->level > y->level;  // sub-branches first
        if (x->seconds != y->seconds) return x->seconds > y->seconds;
        return strcasecmp(x->name, y->name) < 0;
    };
    std::stable_sort(entries.GetData(), entries.GetData() + entries.GetSize(), before);

    CTxt levelName, category;
    for (int i = 0; i < entries.GetSize(); ++i) {
        const CSummaryEntry* e = static_cast<const CSummaryEntry*>(entries[i]);
        const int shown = e->level == ITEM_CATEGORY ? o.categoryTotals
                          : e->level == ITEM_BRANCH ? o.branchTotals
                                                    : o.subBranchTotals;
        if (!shown) continue;
        const CSummaryEntry* prev =
            i > 0 ? static_cast<const CSummaryEntry*>(entries[i - 1]) : nullptr;
        // The entries are grouped by level and each level's entries share one shown flag, so each
        // shown level gets exactly one heading.
        if (!prev || prev->level != e->level) {
            GetLevelName(e->level, levelName);
            levelName.MakeUpper();
            levelName += " TOTALS:";
            line = static_cast<const char*>(levelName);
            put(true);
        }
        // A sink that only counts gets no text, so the line is not built.
        if (sink.CountOnly()) {
            sink.Line(nullptr, 0, true);
            ++lines;
            continue;
        }
        // "%-19.19s %-19.19s %8.8s  %s%s": nothing, the count, the time, the charge, the item.
        line.clear();
        if (o.user) line.append(16, ' ');
        if (o.category) {
            e->item->GetCategoryName(category);
            AppendColumn15(line, category);
        }
        // 20 blanks fill the empty start column; the count goes in a 20-wide field. A count of 3
        // gives "3 Events" and 12 spaces.
        line.append(20, ' ');
        const size_t countAt = line.size();
        AppendInt(line, e->count);
        line += e->count == 1 ? " Event" : " Events";
        if (line.size() - countAt > 19) line.resize(countAt + 19);
        line.append(countAt + 20 - line.size(), ' ');
        AppendDurationColumn(line, e->seconds, true);
        line += "  ";
        if (o.charges) {
            if (e->charge > 0)
                AppendMoney(line, e->charge);
            else
                line += kBlanks9;
        }
        line += static_cast<const char*>(e->name);
        put(true);
    }

    line.clear();
    put(true);
    // The period label lines up with the item column. "DAILY SUMMARY" has 13 characters, giving
    // pad 2, plus 16 for each optional column.
    int pad = 15 - static_cast<int>(strlen(title)) + (o.user ? 16 : 0) + (o.category ? 16 : 0);
    if (pad < 0) pad = 0;
    std::string duration;
    AppendDuration(duration, totalSeconds);
    std::string money;
    if (o.charges) AppendMoney(money, totalCharge);
    // "%s FROM%-*.*s%s          %-8.8s  %s(%d Events)".
    line = title;
    line += " FROM";
    line.append(static_cast<size_t>(pad), ' ');
    line += label;
    line.append(10, ' ');
    AppendPadded(line, duration.c_str(), 8, 8, true);
    line += "  ";
    line += money;
    line += '(';
    AppendInt(line, count);
    line += " Events)";
    put(true);
    line.clear();
    for (int i = 0; i < 3; ++i) put(true);
    return lines;
}

int CTrackerModel::SummaryBlock(SPtrArray& list, const char* title, const char* label,
                                CTxtArray& out) {
    CListSink sink(out);
    MakeSummaryBlock(*this, list, title, label, sink);
    return out.GetSize();
}

// An empty list marks the maker done, so the first Next returns false. Otherwise the day
// (yyyymmdd), week and month (yyyymm) keys and labels start from the first event.
CSummaryLineMaker::CSummaryLineMaker(CTrackerModel& model, SPtrArray& sortedEvents)
    : m_model(model), m_events(sortedEvents) {
    if (m_events.GetSize() < 1) {
        m_done = true;
        return;
    }
    m_dashes.assign(static_cast<size_t>(model.SummaryWidth()), '-');
    const CTaskEvent* first = static_cast<const CTaskEvent*>(m_events[0]);
    m_dayKey = first->start.GetDate(-2);
    m_weekKey = first->start.GetJulianWeek(1);
    m_monthKey = m_dayKey / 100;
    DateLabel(m_dayKey, m_dayLabel);
    DateLabel(first->start.GetWeekStart(1), m_weekLabel);
    DateLabel(m_monthKey * 100 + 1, m_monthLabel);
}

int CSummaryLineMaker::Block(SPtrArray& list, const char* title, const char* label,
                             CSummaryLineSink& sink) {
    // The event lines after each block of totals start with the header again.
    m_headerPending = true;
    return MakeSummaryBlock(m_model, list, title, label, sink);
}

// Handles one event per call. When the day, week or month changes, the finished group's block is
// emitted before the event joins the new group, in day, week, month order. After the last event,
// all three blocks are flushed and false is returned.
bool CSummaryLineMaker::Next(CSummaryLineSink& sink) {
    if (m_done) return false;
    CTrackerModel& model = m_model;
    if (m_next >= m_events.GetSize()) {
        m_lines += Block(m_day, "DAILY SUMMARY", m_dayLabel, sink);
        m_lines += Block(m_week, "WEEKLY SUMMARY", m_weekLabel, sink);
        m_lines += Block(m_month, "MONTH SUMMARY", m_monthLabel, sink);
        m_done = true;
        return false;
    }
    const CReportOptions& o = model.reportOptions;
    const CTaskEvent* e = static_cast<const CTaskEvent*>(m_events[m_next++]);
    const int date = e->start.GetDate(-2);
    if (date != m_dayKey) {
        m_lines += Block(m_day, "DAILY SUMMARY", m_dayLabel, sink);
        // Emptied right after its block, so each event is summed in only one daily block.
        m_day.RemoveAt(0, m_day.GetSize());  // the slots stay for the next block
        m_dayKey = date;
        DateLabel(date, m_dayLabel);
    }
    m_day.Add(const_cast<CTaskEvent*>(e));
    const int weekNo = e->start.GetJulianWeek(1);
    if (weekNo != m_weekKey) {
        m_lines += Block(m_week, "WEEKLY SUMMARY", m_weekLabel, sink);
        m_week.RemoveAt(0, m_week.GetSize());  // the slots stay for the next block
        m_weekKey = weekNo;
        DateLabel(e->start.GetWeekStart(1), m_weekLabel);
    }
    m_week.Add(const_cast<CTaskEvent*>(e));
    if (date / 100 != m_monthKey) {
        m_lines += Block(m_month, "MONTH SUMMARY", m_monthLabel, sink);
        m_month.RemoveAt(0, m_month.GetSize());  // the slots stay for the next block
        m_monthKey = date / 100;
        DateLabel(m_monthKey * 100 + 1, m_monthLabel);
    }
    m_month.Add(const_cast<CTaskEvent*>(e));

    // These events still joined the day, week and month lists, but MakeSummaryBlock skips them in
    // its totals.
    if (e->level < 0 && !o.loginLogout) return true;
    if (m_headerPending) {
        m_headerPending = false;
        // Built on the first use and reused, since the options cannot change during a run.
        if (m_header.empty())
            AppendSummaryHeader(m_header, model.pathLength, o.user, o.category, o.charges != 0);
        sink.Line(m_header.c_str(), m_header.size(), true);
        sink.Line(m_dashes.c_str(), m_dashes.size(), true);
        m_lines += 2;
    }
    ++m_lines;
    if (sink.CountOnly()) {
        sink.Line(nullptr, 0, false);
        return true;
    }
    const char* chargeText = nullptr;
    // Events with a negative level get no charge text, so the column is left out of their lines.
    if (o.charges && e->level >= 0) {
        m_charge.clear();
        const float c = EventCharge(e);
        if (c > 0)
            AppendMoney(m_charge, c);
        else
            m_charge = kBlanks9;
        chargeText = m_charge.c_str();
    }
    m_line.clear();
    AppendSummaryEvent(m_line, e, model.pathLength, o.user, o.category, chargeText);
    sink.Line(m_line.c_str(), m_line.size(), false);
    return true;
}

// Drives the maker until it finishes and returns its line total, including block lines.
int MakeSummaryLines(CTrackerModel& model, SPtrArray& sortedEvents, CSummaryLineSink& sink) {
    CSummaryLineMaker maker(model, sortedEvents);
    while (maker.Next(sink)) {
    }
    return maker.Lines();
}

int CTrackerModel::BuildSummaryLines(SPtrArray& sortedEvents, CTxtArray& out) {
    // An empty list would produce no lines anyway, so it returns early without building a sink.
    if (sortedEvents.GetSize() < 1) return 0;
    CListSink sink(out);
    MakeSummaryLines(*this, sortedEvents, sink);
    return out.GetSize();
}
