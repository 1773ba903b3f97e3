// Statistics ranges: their names, the date arithmetic, their text on the command line, the
// Lookback setting and the range command of the View menu.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Core/Runtime/Ini.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/Prompt.h"
#include "Tracker/TrackerModel.h"

namespace {

// Indexed by the RANGE_* values, so the order must match them. ParseRangeText matches user text
// against these names with only letters and digits kept, and lower-cased, so renaming one changes
// what the command line accepts.
const char* const kRangeNames[CTrackerModel::RANGE_COUNT] = {
    "Today",        "Yesterday",           "Yesterday+Today", "This Week",
    "Prev Week",    "Prev Week+This Week", "This Month",      "Prev Month",
    "This Quarter", "Prev Quarter",        "This Year",       "Prev Year",
    "All Data",     "Custom Date Range",   "Current Setting",
};

// The ini section that holds the Lookback value read by ComputeRange and IsCurrentRange and
// written by WriteLookback.
const char kSection[] = "KRNMgr";
// Range index 3 (This Week in kRangeNames) with empty from and to fields. The layout is
// "index|from|to|".
const char kLookbackDefault[] = "3|||";

// Field n (1-based) of a '|' list.
std::string Field(const char* text, int n) {
    // Sized so any ini value fits. A strfld result below 1 counts as no field, so the empty fields
    // of kLookbackDefault give an empty string.
    char buf[INI_VALUE_MAX + 1];
    if (strfld(text, '|', n, n, buf, sizeof buf) < 1) return std::string();
    return buf;
}

// Steps back one day at a time, at most six times, and keeps the time of day. A start set to
// 00:00:00 on a Wednesday (weekday 2) ends on Monday 00:00:00 after two steps.
void BackToMonday(CHLXDateTime& t) {
    // Weeks begin on Monday, weekday 0 when counted Monday first.
    while (t.GetWeekDay(1) != 0) t.ShiftDate(-1);
}

// Letters and digits only, lower case: "Prev Week+This Week" and "prev-week-this-week" meet.
std::string Folded(const char* text) {
    // Empty or all-punctuation input gives an empty string. ParseRangeText's name loop refuses to
    // match that.
    std::string out;
    for (const char* p = text; *p; ++p)
        if (isalnum(static_cast<unsigned char>(*p)))
            out += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
    return out;
}

// "YYYY-MM-DD[ HH:MM[:SS]]" (also with 'T'), or any text form of the tracker's dates. An end
// without a time of day is the last second of its day.
bool ReadRangeDate(const std::string& text, bool end, CHLXDateTime& out) {
    // The time fields start at zero, so a bare date reads as midnight. used receives the offset
    // just past the date.
    int y, mo, d, h = 0, mi = 0, sec = 0, used = 0;
    char sep = 0;
    // %n adds nothing to the count but %c does. "YYYY-MM-DD" gives n = 3 with used = 10, and
    // "YYYY-MM-DD HH:MM" gives n = 6. The separator character is never checked.
    const int n =
        sscanf(text.c_str(), "%4d-%2d-%2d%n%c%2d:%2d:%2d", &y, &mo, &d, &used, &sep, &h, &mi, &sec);
    // A bare date is taken only if it is the whole text, so trailing junk falls through to
    // SetDT(text). With a time, at least hours and minutes must have been read.
    if (n >= 3 && (n == 3 ? used == static_cast<int>(text.size()) : n >= 6)) {
        // Packed as yyyymmdd and hhmmss, so 17:30 becomes 173000.
        if (out.SetDT(static_cast<unsigned>(y * 10000 + mo * 100 + d),
                      static_cast<unsigned>(h * 10000 + mi * 100 + sec)) < 0 ||
            !out.IsValid())
            return false;
    } else if (out.SetDT(text.c_str()) != 0 || !out.IsValid()) {
        return false;
    }
    // This also applies to the other text forms: any end text with a colon keeps its own time, and
    // one without becomes the last second of its day.
    if (end && text.find(':') == std::string::npos) out.SetTime(23, 59, 59);
    return true;
}

}  // namespace

// An index outside the table gives "Rng?" and the number, so 20 gives "Rng?20". Returns the length
// of the text.
int CTrackerModel::GetRangeName(int index, CTxt& out) {
    if (index >= 0 && index < RANGE_COUNT)
        out = kRangeNames[index];
    else
        out.Format("Rng?%d", index);
    return out.GetLength();
}

// Sets start and end for a range index and returns 0 on every path. Only RANGE_CUSTOM leaves the
// passed-in dates alone.
int CTrackerModel::ComputeRange(int index, CHLXDateTime& start, CHLXDateTime& end) {
    // The stored from and to are loaded here, but they survive only when the stored index is
    // RANGE_CUSTOM, because every other index is rebuilt from the clock below.
    if (index == RANGE_CURRENT) {
        CTxt lookback;
        IniReadTxt(kSection, "Lookback", kLookbackDefault, lookback);
        // Written back at once, so a missing value is stored as the default on first use.
        IniWriteTxt(kSection, "Lookback", lookback);
        index = atoi(Field(lookback, 1).c_str());
        start.SetDT(Field(lookback, 2).c_str());
        end.SetDT(Field(lookback, 3).c_str());
        // A stored RANGE_CURRENT would point at itself, so Today is used instead.
        if (index == RANGE_CURRENT) index = RANGE_TODAY;
    }
    // The default pair is today 00:00:00 to tomorrow 23:59:59. Ranges that run up to now keep that
    // end, and past ranges replace it.
    if (index != RANGE_CUSTOM) {
        start.SetNow();
        start.SetTime(0, 0, 0);
        end = start;
        end.SetTime(23, 59, 59);
        end.ShiftDate(1);  // the default end is tomorrow 23:59:59
    }
    switch (index) {
        case RANGE_YESTERDAY:
            start.ShiftDate(-1);
            end.ShiftDate(-1);
            break;
        case RANGE_YESTERDAY_TODAY:
            start.ShiftDate(-1);
            break;
        case RANGE_THIS_WEEK:
            // The start is Monday 00:00:00 of this week, and the end stays at the default.
            BackToMonday(start);
            break;
        case RANGE_PREV_WEEK:
            BackToMonday(start);
            // The start is the Monday a week earlier. The end is that Monday plus 7 days less one
            // second, so Sunday 23:59:59.
            start.ShiftDate(-7);
            end = start;
            end.ShiftTime(7 * 86400 - 1);
            break;
        case RANGE_PREV_WEEK_THIS_WEEK:
            BackToMonday(start);
            start.ShiftDate(-7);
            break;
        case RANGE_THIS_MONTH:
            // Only the day changes, and the time is already 00:00:00.
            start.Day = 1;
            break;
        case RANGE_PREV_MONTH:
            // The end is one second before the first of this month, the last second of the
            // previous month. The start then moves back a whole month.
            start.Day = 1;
            end = start;
            end.ShiftTime(-1);
            start.ShiftMonth(-1);
            break;
        case RANGE_THIS_QUARTER:
        case RANGE_PREV_QUARTER:
            start.Day = 1;
            // The first month of the quarter: month 5 gives (4 / 3) * 3 + 1 = 4, and month 12
            // gives 10.
            start.Month = static_cast<unsigned char>((start.Month - 1) / 3 * 3 + 1);
            if (index == RANGE_PREV_QUARTER) {
                end = start;
                end.ShiftTime(-1);
                // Same pattern as Prev Month: the end is the last second before this quarter, and
                // the start moves back three months.
                start.ShiftMonth(-3);
            }
            break;
        case RANGE_THIS_YEAR:
            start.Month = start.Day = 1;
            break;
        case RANGE_PREV_YEAR:
            start.Month = start.Day = 1;
            end = start;
            end.ShiftTime(-1);
            start.ShiftYear(-1);
            break;
        case RANGE_ALL_DATA:
            start.SetDT(19000101u, 0u);
            break;
        default:  // today, a custom range and unknown indexes stay as they are
            break;
    }
    return 0;
}

// A text with ".." is split there. Only without ".." is "~" tried, and width is the separator's
// length. A 10-character FROM puts cut at 10 and TO at 12 for "..", or at 11 for "~".
int CTrackerModel::ParseRangeText(const char* text, CHLXDateTime& from, CHLXDateTime& to,
                                  CTxt& err) {
    const std::string range = text ? text : "";
    size_t cut = range.find("..");
    const size_t width = cut == std::string::npos ? 1 : 2;
    if (cut == std::string::npos) cut = range.find('~');  // the team summary's first form
    bool reversed = false;
    if (cut != std::string::npos) {
        CHLXDateTime a, b;
        if (ReadRangeDate(range.substr(0, cut), false, a) &&
            ReadRangeDate(range.substr(cut + width), true, b)) {
            // Equal moments are accepted. A reversed pair falls through to the error, with a note
            // added.
            reversed = a.Compare(&b) > 0;
            if (!reversed) {
                from = a;
                to = b;
                return 0;
            }
        }
    } else {
        std::string wanted = Folded(range.c_str());
        if (wanted == "all") wanted = "alldata";
        CTxt name;
        // Only names below RANGE_CUSTOM can be chosen by name, so the custom and current entries
        // are never matched.
        for (int i = 0; i < RANGE_CUSTOM && !wanted.empty(); ++i) {
            GetRangeName(i, name);
            if (Folded(name) == wanted) return ComputeRange(i, from, to) < 0 ? -1 : 0;
        }
    }
    // Reached for an unreadable FROM or TO, a reversed pair, or an unknown name. from and to are
    // left untouched.
    err.Format(
        "unknown range '%s'%s: a range name (Today, This Week, Prev Month, All Data or all ...) "
        "or FROM..TO (FROM~TO too), e.g. 2026-01-01..2026-01-31",
        range.c_str(), reversed ? " (it ends before it starts)" : "");
    return -1;
}

// Returns 1 when the stored index equals index. With no Lookback stored, the stored index counts
// as 0, so index 0 reads as current.
int CTrackerModel::IsCurrentRange(int index) const {
    // Read without writing back: the menu's check marks must never disturb stored dates.
    std::string lookback;
    int stored = 0;
    if (IniFindValue(kSection, "Lookback", lookback, nullptr))
        stored = atoi(Field(lookback.c_str(), 1).c_str());
    return stored == index ? 1 : 0;
}

// Stores "index|from|to|" from the model's current rangeStart and rangeEnd. It must run after
// SetRangeAndCompute so the stored dates belong to the new range.
int CTrackerModel::WriteLookback(int index) {
    CTxt from, to, text;
    rangeStart.GetTxt(from, DTF_MM_DD_YYYY_TIME);
    rangeEnd.GetTxt(to, DTF_MM_DD_YYYY_TIME);
    text.Format("%d|%s|%s|", index, static_cast<const char*>(from), static_cast<const char*>(to));
    return IniWriteTxt(kSection, "Lookback", text);
}

// answer is "start<TAB>end" as the prompt returns it. With no tab, the end part is empty and
// reported missing. Returns -1 for a missing or unreadable date, -2 for a bad time, -3 for a
// reversed range, and 0 on success. start and end are set only on success.
int ReadCustomRange(const char* answer, CHLXDateTime& start, CHLXDateTime& end, CTxt& problem) {
    const std::string text = answer ? answer : "";
    const size_t tab = text.find('\t');
    const std::string part[2] = {text.substr(0, tab),
                                 tab == std::string::npos ? std::string() : text.substr(tab + 1)};
    CHLXDateTime value[2];
    for (int i = 0; i < 2; ++i) {
        const char* what = i ? "End Date" : "Start Date";
        std::string p = part[i];
        // An all-blank part is cleared entirely here. The next erase then removes nothing.
        p.erase(0, p.find_first_not_of(" \t"));
        p.erase(p.find_last_not_of(" \t") + 1);
        if (p.empty()) {
            problem.Format(
                "The %s is missing.\r\n\r\nWrite it as month/day/year, for example "
                "12/10/2026 or 12/10/2026 17:30.",
                what);
            return -1;
        }
        // A text that is no date leaves the value empty; a date the calendar lacks is invalid.
        const int rc = value[i].SetDT(p.c_str());
        // From SetDT, -2 is taken to mean the time of day is out of range.
        if (rc == -2) {
            problem.Format("The time of the %s '%s' is not a time of day (00:00 to 23:59:59).",
                           what, p.c_str());
            return -2;
        }
        if (rc != 0 || !value[i].IsFilled() || !value[i].IsValid()) {
            problem.Format(
                "The %s '%s' is not a date.\r\n\r\nWrite it as month/day/year, for "
                "example 12/10/2026 or 12/10/2026 17:30.",
                what, p.c_str());
            return -1;
        }
        // An end date without a time means the whole of that day.
        if (i == 1 && p.find(':') == std::string::npos && CompareNoCase(p.c_str(), "now", 0) &&
            CompareNoCase(p.c_str(), "nowest", 0))
            value[i].SetTime(23, 59, 59);
    }
    // A positive value is treated as the end lying before the start. Equal moments are accepted.
    if (value[1].GetDiffSecBig(&value[0]) > 0) {
        CTxt a, b;
        value[0].GetTxt(a, DTF_MM_DD_YYYY_TIME);
        value[1].GetTxt(b, DTF_MM_DD_YYYY_TIME);
        problem.Format("The End Date %s lies before the Start Date %s.",
                       static_cast<const char*>(b), static_cast<const char*>(a));
        return -3;
    }
    start = value[0];
    end = value[1];
    return 0;
}

// Returns 1 if the custom prompt is cancelled, leaving the range and Lookback unchanged. Otherwise
// it returns 0 after the range is computed, stored and redrawn.
int CTrackerModel::RangeCommand(int index) {
    if (index == RANGE_CUSTOM) {
        CTxt from, to, values;
        rangeStart.GetTxt(from, DTF_MM_DD_YYYY_TIME);
        rangeEnd.GetTxt(to, DTF_MM_DD_YYYY_TIME);
        // Prefilled with the current range, tab-separated in the form ReadCustomRange splits.
        values.Format("%s\t%s", static_cast<const char*>(from), static_cast<const char*>(to));
        CHLXDateTime s, e;
        // Until both parts read as a range, or the user cancels: the prompt comes back with
        // what was typed, after a message that says what was wrong.
        for (;;) {
            if (DoPrompt("Enter Custom Date Range", "Start Date:|20\tEnd Date:|20", values) != 0)
                return 1;
            CTxt problem;
            if (ReadCustomRange(values, s, e, problem) == 0) break;
            GetUiHost().MessageBox(problem, GetProgramTitle(), MB_OK | MB_ICONERROR);
        }
        // The custom dates are used as entered, since SetRangeAndCompute skips ComputeRange for
        // RANGE_CUSTOM.
        SetRangeAndCompute(RANGE_CUSTOM, &s, &e);
    } else {
        SetRangeAndCompute(index, nullptr, nullptr);
    }
    // This comes after SetRangeAndCompute, so rangeStart and rangeEnd are the new range's.
    WriteLookback(index);
    GetUiHost().Invalidate();
    return 0;
}
