// Statistics ranges: their names, the date arithmetic, the Lookback setting and the range
// command of the View menu.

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

const char* const kRangeNames[CTrackerModel::RANGE_COUNT] = {
    "Today",        "Yesterday",           "Yesterday+Today", "This Week",
    "Prev Week",    "Prev Week+This Week", "This Month",      "Prev Month",
    "This Quarter", "Prev Quarter",        "This Year",       "Prev Year",
    "All Data",     "Custom Date Range",   "Current Setting",
};

const char kSection[] = "KRNMgr";
const char kLookbackDefault[] = "3|||";

// Field n (1-based) of a '|' list.
std::string Field(const char* text, int n) {
    char buf[INI_VALUE_MAX + 1];
    if (strfld(text, '|', n, n, buf, sizeof buf) < 1) return std::string();
    return buf;
}

void BackToMonday(CHLXDateTime& t) {
    // Weeks begin on Monday, weekday 0 when counted Monday first.
    while (t.GetWeekDay(1) != 0) t.ShiftDate(-1);
}

}  // namespace

int CTrackerModel::GetRangeName(int index, CTxt& out) {
    if (index >= 0 && index < RANGE_COUNT)
        out = kRangeNames[index];
    else
        out.Format("Rng?%d", index);
    return out.GetLength();
}

int CTrackerModel::ComputeRange(int index, CHLXDateTime& start, CHLXDateTime& end) {
    if (index == RANGE_CURRENT) {
        CTxt lookback;
        IniReadTxt(kSection, "Lookback", kLookbackDefault, lookback);
        IniWriteTxt(kSection, "Lookback", lookback);
        index = atoi(Field(lookback, 1).c_str());
        start.SetDT(Field(lookback, 2).c_str());
        end.SetDT(Field(lookback, 3).c_str());
        if (index == RANGE_CURRENT) index = RANGE_TODAY;
    }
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
            BackToMonday(start);
            break;
        case RANGE_PREV_WEEK:
            BackToMonday(start);
            start.ShiftDate(-7);
            end = start;
            end.ShiftTime(7 * 86400 - 1);
            break;
        case RANGE_PREV_WEEK_THIS_WEEK:
            BackToMonday(start);
            start.ShiftDate(-7);
            break;
        case RANGE_THIS_MONTH:
            start.Day = 1;
            break;
        case RANGE_PREV_MONTH:
            start.Day = 1;
            end = start;
            end.ShiftTime(-1);
            start.ShiftMonth(-1);
            break;
        case RANGE_THIS_QUARTER:
        case RANGE_PREV_QUARTER:
            start.Day = 1;
            start.Month = static_cast<unsigned char>((start.Month - 1) / 3 * 3 + 1);
            if (index == RANGE_PREV_QUARTER) {
                end = start;
                end.ShiftTime(-1);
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

int CTrackerModel::IsCurrentRange(int index) const {
    // Read without writing back: the menu's check marks must never disturb stored dates.
    std::string lookback;
    int stored = 0;
    if (IniFindValue(kSection, "Lookback", lookback, nullptr))
        stored = atoi(Field(lookback.c_str(), 1).c_str());
    return stored == index ? 1 : 0;
}

int CTrackerModel::WriteLookback(int index) {
    CTxt from, to, text;
    rangeStart.GetTxt(from, 17);
    rangeEnd.GetTxt(to, 17);
    text.Format("%d|%s|%s|", index, static_cast<const char*>(from), static_cast<const char*>(to));
    return IniWriteTxt(kSection, "Lookback", text);
}

int CTrackerModel::RangeCommand(int index) {
    if (index == RANGE_CUSTOM) {
        CTxt from, to, values;
        rangeStart.GetTxt(from, 17);
        rangeEnd.GetTxt(to, 17);
        values.Format("%s\t%s", static_cast<const char*>(from), static_cast<const char*>(to));
        if (DoPrompt("Enter Custom Date Range", "Start Date:|20\tEnd Date:|20", values) != 0)
            return 1;
        std::string answer = static_cast<const char*>(values);
        const size_t tab = answer.find('\t');
        const std::string first = answer.substr(0, tab);
        const std::string second =
            tab == std::string::npos ? std::string() : answer.substr(tab + 1);
        // A part that does not read as a date leaves that end of the range as it was.
        CHLXDateTime s = rangeStart, e = rangeEnd, t = rangeStart;
        if (t.SetDT(first.c_str()) == 0) s = t;
        t = rangeEnd;
        if (t.SetDT(second.c_str()) == 0) e = t;
        SetRangeAndCompute(RANGE_CUSTOM, &s, &e);
    } else {
        SetRangeAndCompute(index, nullptr, nullptr);
    }
    WriteLookback(index);
    GetUiHost().Invalidate();
    return 0;
}
