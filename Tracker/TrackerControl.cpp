// CTrackerControl: starting, stopping and asking the tracker by item path.

#include "Tracker/TrackerControl.h"

#include <cstdio>
#include <unordered_set>

#include "Tracker/Duration.h"
#include "Tracker/TrackerModel.h"

namespace {

std::string PathOf(const CTaskItem* item) {
    CTxt path;
    item->GetItemPath(path);
    return std::string(path);
}

// Lowercases ASCII only, so matching ignores case for A to Z; other bytes, UTF-8 included, are
// compared as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Hours do not wrap at 24: 11700 seconds give 3:15:00, and 90000 give 25:00:00.
std::string HoursText(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::vector<CTaskItem*> AllItems(CTrackerModel& model) {
    std::vector<CTaskItem*> items;
    // Node ids run from 1 to the node count; nodes without an item give null and are skipped.
    for (int id = 1; id <= model.tree.GetNumNode(); ++id)
        if (CTaskItem* item = model.ItemOfNode(static_cast<unsigned long>(id)))
            items.push_back(item);
    return items;
}

}  // namespace

CTaskItem* CTrackerControl::FindItem(const char* text, CTxt& err, int* code) const {
    auto fail = [&](int c, const std::string& why) -> CTaskItem* {
        if (code) *code = c;
        err = why.c_str();
        return nullptr;
    };
    if (!m_model.categorySection) return fail(NO_TREE, "no document is open");
    std::string wanted = Lower(text ? text : "");
    while (!wanted.empty() && wanted.front() == '/') wanted.erase(0, 1);
    if (wanted.empty()) return fail(NOT_FOUND, "no item named");
    // Item paths end in '/', so "work/proj" is compared as "work/proj/", and an exact path wins at
    // once over longer paths it prefixes.
    const std::string whole = wanted.back() == '/' ? wanted : wanted + "/";
    std::vector<CTaskItem*> prefixed;
    for (CTaskItem* item : AllItems(m_model)) {
        const std::string path = Lower(PathOf(item));
        if (path == whole) {
            if (code) *code = OK;
            return item;
        }
        // Prefixes are compared as plain text, so "work/p" also matches "work/plan/" and
        // everything below it.
        if (path.compare(0, wanted.size(), wanted) == 0) prefixed.push_back(item);
    }
    // A prefix names the item it leads to: a branch's prefix also matches its children, so
    // only the shortest paths count when one of them holds all the others.
    if (prefixed.size() > 1) {
        // The first match stays alone only when every other match lies below it; otherwise the
        // matches remain ambiguous.
        CTaskItem* top = prefixed.front();
        for (CTaskItem* item : prefixed)
            if (item != top && !item->IsBelow(top)) top = nullptr;
        if (top) prefixed.assign(1, top);
    }
    if (prefixed.size() == 1) {
        if (code) *code = OK;
        return prefixed.front();
    }
    if (prefixed.empty()) return fail(NOT_FOUND, std::string("no item matches '") + text + "'");
    std::string names;
    // At most five paths are named, with ", ..." added when there are more.
    for (size_t i = 0; i < prefixed.size() && i < 5; ++i)
        names += (i ? ", " : "") + PathOf(prefixed[i]);
    if (prefixed.size() > 5) names += ", ...";
    return fail(AMBIGUOUS, std::string("'") + text + "' matches " + names);
}

int CTrackerControl::Start(const char* text, CTxt& err) {
    int code = OK;
    CTaskItem* item = FindItem(text, err, &code);
    if (!item) return code;
    // An item with sub items can be started only when TRK_ALLOW_PARENT_SELECT is set.
    if (item->descendantCount > 0 && !(m_model.flags & TRK_ALLOW_PARENT_SELECT)) {
        err.Format("%s has sub items: name one of those", PathOf(item).c_str());
        return HAS_CHILDREN;
    }
    // An item that is already active is not selected again, so no new interval starts.
    if (item != m_model.activeItem) m_model.Select(item, 1);
    return OK;
}

int CTrackerControl::Stop(CTxt& err) {
    if (!m_model.categorySection) {
        err = "no document is open";
        return NO_TREE;
    }
    // When the tree has a Stop task, stopping means starting it.
    if (CTaskItem* stop = StopItem()) {
        if (stop != m_model.activeItem) m_model.Select(stop, 1);
        return OK;
    }
    // A tree without a Stop task: the interval is recorded and nothing runs after it.
    CHLXDateTime now;
    now.SetNow();
    m_model.FinishActive(&now);
    // Without a Stop task, every item loses its active, hot and active-path marks, and activeItem
    // is cleared so RunningItem reports nothing.
    for (CTaskItem* item : AllItems(m_model))
        item->flags &= ~(ITEM_ACTIVE | ITEM_HOT | ITEM_ON_ACTIVE_PATH);
    m_model.activeItem = nullptr;
    return OK;
}

int CTrackerControl::Toggle(CTxt& err) {
    // RunningItem ignores the Stop task, so while Stop runs, Toggle restarts the last worked item.
    if (RunningItem()) return Stop(err);
    CTaskItem* last = LastWorkedItem();
    if (!last) {
        err = "no item was tracked before";
        return NOT_FOUND;
    }
    return Start(PathOf(last).c_str(), err);
}

CTaskItem* CTrackerControl::RunningItem() const {
    CTaskItem* item = m_model.activeItem;
    return item && !(item->flags & ITEM_STOP) ? item : nullptr;
}

CTaskItem* CTrackerControl::StopItem() const {
    for (CTaskItem* item : AllItems(m_model))
        if (item->flags & ITEM_STOP) return item;
    return nullptr;
}

CTaskItem* CTrackerControl::LastWorkedItem() const {
    // Returns the newest event whose item still exists and is not the Stop task; events with no
    // item in the tree are passed over.
    for (int i = m_model.events.GetSize() - 1; i >= 0; --i) {
        auto* ev = static_cast<CTaskEvent*>(m_model.events[i]);
        CTaskItem* item = m_model.FindItemForEvent(ev);
        if (item && !(item->flags & ITEM_STOP)) return item;
    }
    return nullptr;
}

long long CTrackerControl::TodaySeconds() const {
    CHLXDateTime now, midnight;
    now.SetNow();
    midnight = now;
    midnight.SetTime(0, 0, 0);
    long long total = 0;
    for (int i = m_model.events.GetSize() - 1; i >= 0; --i) {
        auto* ev = static_cast<CTaskEvent*>(m_model.events[i]);
        // Skips events with a negative level, events still open, and events that ended at or
        // before midnight.
        if (ev->level < 0 || !ev->end.IsFilled() || ev->end.Compare(&midnight) <= 0) continue;
        CTaskItem* item = m_model.FindItemForEvent(ev);
        if (item && (item->flags & ITEM_STOP)) continue;
        // An event with no item in the tree is still left out when its path is Stop/.
        if (!item && CompareNoCase(ev->itemPath, "Stop/", 0) == 0) continue;
        // An interval begun before midnight counts from midnight, so 23:00 to 01:30 adds 5400
        // seconds.
        const CHLXDateTime& from = ev->start.Compare(&midnight) < 0 ? midnight : ev->start;
        total += from.GetDiffSec(&ev->end);
    }
    // The running interval, which is not yet an event, counts from its start or from midnight up
    // to now.
    if (const CTaskItem* running = RunningItem()) {
        const CHLXDateTime& from =
            running->start.Compare(&midnight) < 0 ? midnight : running->start;
        total += from.GetDiffSec(&now);
    }
    return total;
}

std::string CTrackerControl::Status(bool json) const {
    const CTaskItem* running = RunningItem();
    const long long today = TodaySeconds();
    if (!running) {
        if (!json) return "Stopped";
        return "{\"running\":false,\"item\":null,\"since\":null,\"seconds\":0,\"today_seconds\":" +
               std::to_string(today) + "}";
    }
    CHLXDateTime now;
    now.SetNow();
    // Counts the whole running interval, without the clip at midnight that TodaySeconds applies.
    const long long seconds = running->start.GetDiffSec(&now);
    char since[32];
    std::snprintf(since, sizeof since, "%04d-%02d-%02dT%02d:%02d:%02d", running->start.GetYear(),
                  running->start.Month, running->start.Day, running->start.Hour,
                  running->start.Minute, running->start.Second);
    const std::string path = PathOf(running);
    if (json)
        return "{\"running\":true,\"item\":" + JsonText(path) + ",\"since\":\"" + since +
               "\",\"seconds\":" + std::to_string(seconds) +
               ",\"today_seconds\":" + std::to_string(today) + "}";
    // since + 11 skips "yyyy-mm-ddT" and leaves the time, such as "10:02:00".
    return path + " since " + (since + 11) + " (" + HoursText(seconds) + "), today " +
           HoursText(today);
}

std::vector<CTaskItem*> RecentItems(CTrackerModel& model, int count) {
    std::vector<CTaskItem*> recent;
    std::unordered_set<CTaskItem*> seen;
    auto add = [&](CTaskItem* item) {
        // seen keeps each item once, so an item worked on several times appears only at its most
        // recent place.
        if (item && !(item->flags & ITEM_STOP) && seen.insert(item).second) recent.push_back(item);
    };
    add(model.activeItem);
    // The loop stops once count items are held; the resize removes the running item again when
    // count is 0.
    for (int i = model.events.GetSize() - 1; i >= 0 && static_cast<int>(recent.size()) < count; --i)
        add(model.FindItemForEvent(static_cast<CTaskEvent*>(model.events[i])));
    if (static_cast<int>(recent.size()) > count) recent.resize(static_cast<size_t>(count));
    return recent;
}
