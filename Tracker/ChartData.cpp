// The chart figures from the event list.

#include "Tracker/ChartData.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "Tracker/TrackerModel.h"

namespace {

// A day as the integer yyyymmdd, e.g. 4 March 2008 gives 20080304; the keys sort like the days,
// which the ordered map and the day loop rely on.
int DateKey(const CHLXDateTime& t) {
    return t.GetYear() * 10000 + t.Month * 100 + t.Day;
}

CHLXDateTime DayOf(int key) {
    CHLXDateTime t;
    // The Year field counts from 1900, so 20080304 gives 108, 3 and 4, at midnight.
    t.Year = static_cast<unsigned char>(key / 10000 - 1900);
    t.Month = static_cast<unsigned char>(key / 100 % 100);
    t.Day = static_cast<unsigned char>(key % 100);
    t.SetTime(0, 0, 0);
    return t;
}

}  // namespace

int BuildChartData(CTrackerModel& model, const CHLXDateTime& from, const CHLXDateTime& to,
                   const CHLXDateTime& weeksEnd, CChartData& out) {
    out = CChartData();
    std::lock_guard<std::recursive_mutex> guard(model.lock);

    // Categories and branches in tree order.
    std::unordered_map<const CTaskItem*, int> categoryOf, branchOf;
    // Node ids run from 1 to GetNumNode; a branch whose category was not met before it is skipped.
    for (int id = 1; id <= model.tree.GetNumNode(); ++id) {
        const CTaskItem* item = model.ItemOfNode(static_cast<unsigned long>(id));
        if (!item) continue;
        if (item->level == ITEM_CATEGORY) {
            categoryOf[item] = static_cast<int>(out.categories.size());
            CChartCategory c;
            c.name = static_cast<const char*>(item->name);
            c.colour = item->colour;
            out.categories.push_back(c);
        } else if (item->level == ITEM_BRANCH && item->parent) {
            auto it = categoryOf.find(item->parent);
            if (it == categoryOf.end()) continue;
            branchOf[item] = static_cast<int>(out.categories[it->second].branches.size());
            out.categories[it->second].branches.push_back(
                {static_cast<const char*>(item->name), 0});
        }
    }

    // Twelve Mondays up to the week of weeksEnd.
    CHLXDateTime monday = weeksEnd;
    monday.SetTime(0, 0, 0);
    while (monday.GetWeekDay(1) != 0) monday.ShiftDate(-1);
    // 77 days is eleven weeks back, so the twelfth Monday is the one of weeksEnd's week.
    monday.ShiftDate(-77);
    const CHLXDateTime firstMonday = monday;
    for (int w = 0; w < 12; ++w) {
        out.weekStarts.push_back(DateKey(monday));
        monday.ShiftDate(7);
    }
    out.weekSeconds.assign(12, 0);

    std::map<int, std::vector<long long>> byDay;
    const size_t categoryCount = out.categories.size();
    std::unordered_map<const char*, CTaskItem*> itemOfPath;  // interned paths
    for (int i = 0; i < model.events.GetSize(); ++i) {
        const CTaskEvent* e = static_cast<const CTaskEvent*>(model.events[i]);
        // Null entries, negative levels and intervals with no duration count nowhere.
        if (!e || e->level < 0 || e->durationSeconds <= 0) continue;
        auto found = itemOfPath.find(e->itemPath.c_str());
        CTaskItem* item = found != itemOfPath.end()
                              ? found->second
                              : (itemOfPath[e->itemPath.c_str()] = model.FindItemForEvent(e));
        if (!item) continue;
        const CTaskItem* top = item->GetTopItem();
        const auto c = categoryOf.find(top);
        // Items whose top item is not a category count nowhere.
        if (c == categoryOf.end()) continue;

        if (e->start.Compare(&firstMonday) >= 0) {
            // Week totals ignore from and to; an interval starting 15 days after firstMonday lands
            // in week 2.
            const int w = static_cast<int>(firstMonday.GetDiffDays(&e->start)) / 7;
            if (w >= 0 && w < 12) out.weekSeconds[static_cast<size_t>(w)] += e->durationSeconds;
        }
        // The range is inclusive, and an empty end leaves that side open.
        if ((from.IsFilled() && e->start.Compare(&from) < 0) ||
            (to.IsFilled() && e->start.Compare(&to) > 0))
            continue;
        std::vector<long long>& day = byDay[DateKey(e->start)];
        // A new day gets one slot per category before the first sum.
        day.resize(categoryCount, 0);
        day[static_cast<size_t>(c->second)] += e->durationSeconds;
        CChartCategory& category = out.categories[static_cast<size_t>(c->second)];
        category.seconds += e->durationSeconds;
        const CTaskItem* branch = item;
        while (branch && branch->level > ITEM_BRANCH) branch = branch->parent;
        if (branch && branch->level == ITEM_BRANCH) {
            auto b = branchOf.find(branch);
            if (b != branchOf.end())
                category.branches[static_cast<size_t>(b->second)].seconds += e->durationSeconds;
        }
        out.total += e->durationSeconds;
    }

    // Every day from the first to the last one with time.
    if (!byDay.empty()) {
        const int last = byDay.rbegin()->first;
        // Days in between with no time get zero rows, so days has no gaps.
        for (CHLXDateTime d = DayOf(byDay.begin()->first); DateKey(d) <= last; d.ShiftDate(1)) {
            out.days.push_back(DateKey(d));
            auto it = byDay.find(DateKey(d));
            out.daySeconds.push_back(it == byDay.end() ? std::vector<long long>(categoryCount, 0)
                                                       : it->second);
        }
    }
    // Categories without time in the range are not shown.
    for (size_t c = categoryCount; c-- > 0;) {
        if (out.categories[c].seconds > 0) continue;
        out.categories.erase(out.categories.begin() + static_cast<long>(c));
        for (auto& day : out.daySeconds) day.erase(day.begin() + static_cast<long>(c));
    }
    // The number of days shown, 0 when no interval fell in the range.
    return static_cast<int>(out.days.size());
}
