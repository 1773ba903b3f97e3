// Statistics: the item totals of a range and the event list of an item.
//
// A history may hold a million events, and the user changes ranges and hovers items all the
// time, so both work on an index of the events sorted by start: a range is a slice found by
// binary search, and the slice is summed per distinct (item path, level) before anything is
// spread over the items and their ancestors. Results are the same as walking the event list
// in its own order.

#include <algorithm>
#include <barrier>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Core/Runtime/Parts.h"
#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/Duration.h"
#include "Tracker/EventRangeIndex.h"
#include "Tracker/TrackerModel.h"

namespace {

const CTaskEvent* EventAt(const SPtrArray& events, int i) {
    return static_cast<const CTaskEvent*>(events.GetAt(i));
}

}  // namespace

void CTrackerModel::InvalidateEventIndex() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    m_eventStore.InvalidateIndex();
}

int CTrackerModel::SetRangeAndCompute(int index, const CHLXDateTime* start,
                                      const CHLXDateTime* end) {
    std::lock_guard<std::recursive_mutex> guard(lock);

    // The items in node order, and where each sits in that order.
    std::vector<CTaskItem*> items;
    std::unordered_map<const CTaskItem*, int> position;
    for (int id = 1; id <= tree.GetNumNode(); ++id) {
        CTaskItem* item = ItemOfNode(static_cast<unsigned long>(id));
        if (!item) continue;
        position.emplace(item, static_cast<int>(items.size()));
        items.push_back(item);
    }
    // The running interval stays on the active item and its ancestors.
    auto onActivePath = [this](const CTaskItem* item) {
        return activeItem && (item == activeItem || activeItem->IsBelow(item));
    };
    for (CTaskItem* item : items) {
        if (!onActivePath(item)) item->currentSeconds = 0;
        item->totalSeconds = 0;
    }

    CHLXDateTime from = start ? *start : rangeStart;
    CHLXDateTime to = end ? *end : rangeEnd;
    if (index != RANGE_CUSTOM) ComputeRange(index, from, to);
    rangeStart = from;
    rangeEnd = to;

    const CEventRangeIndex& idx = m_eventStore.RangeIndex();
    size_t lo, hi;
    idx.Slice(rangeStart, rangeEnd, lo, hi);

    // Seconds and the last event (in list order) per distinct path and level.
    const size_t keyCount = idx.keys.size();
    std::vector<long long> keySeconds(keyCount, 0);
    std::vector<int> keyLast(keyCount, -1);
    for (size_t i = lo; i < hi; ++i) {
        const CEventRangeIndex::Entry& e = idx.sorted[i];
        keySeconds[static_cast<size_t>(e.key)] += e.seconds;
        int& last = keyLast[static_cast<size_t>(e.key)];
        if (e.listIndex > last) last = e.listIndex;
    }

    // Spread over each key's item and its ancestors.
    std::vector<long long> itemSeconds(items.size(), 0);
    std::vector<int> itemLast(items.size(), -1);
    for (size_t k = 0; k < keyCount; ++k) {
        if (keyLast[k] < 0) continue;
        const CEventRangeIndex::Key& key = idx.keys[k];
        for (CTaskItem* item = FindItemByPath(key.level, key.path); item; item = item->parent) {
            auto it = position.find(item);
            if (it == position.end()) break;
            const size_t p = static_cast<size_t>(it->second);
            itemSeconds[p] += keySeconds[k];
            if (keyLast[k] > itemLast[p]) itemLast[p] = keyLast[k];
        }
    }

    for (size_t p = 0; p < items.size(); ++p) {
        if (itemLast[p] < 0) continue;
        CTaskItem* item = items[p];
        // A 32-bit total, wrapping as adding one event at a time would.
        item->totalSeconds = static_cast<int>(static_cast<uint32_t>(itemSeconds[p]));
        const CTaskEvent* last = EventAt(events, itemLast[p]);
        item->end = last->end;
        if (!onActivePath(item)) {
            item->start = last->start;
            item->currentSeconds = 0;
        }
    }
    return 0;
}

int CTrackerModel::GetEventList(CTaskItem* item, CTxt& out, int limited) {
    out.Empty();
    if (!item) return 0;
    // Asked for by the user interface (tooltips): never wait for a background run, which
    // may itself be waiting for the user interface. -1 while one holds the lock.
    std::unique_lock<std::recursive_mutex> guard(lock, std::try_to_lock);
    if (!guard.owns_lock()) return -1;
    GetUiHost().SetWaitCursor(1);

    CTxt path;
    item->GetItemPath(path);
    const CEventRangeIndex& idx = m_eventStore.RangeIndex();
    size_t lo, hi;
    idx.Slice(rangeStart, rangeEnd, lo, hi);

    // The item's own events and those below it: paths that begin with its path.
    std::vector<char> keyMatches(idx.keys.size());
    for (size_t k = 0; k < idx.keys.size(); ++k)
        keyMatches[k] = CompareNoCase(path, idx.keys[k].path, 2) == 0 ? 1 : 0;
    // Only the events shown need their list order: a tooltip shows the first few of maybe
    // a million, so each part of the slice keeps only its first few (a heap of the largest
    // kept on top) and counts the rest; long slices are shared among threads.
    const size_t keep = limited ? static_cast<size_t>(std::max(maxTipEvents - 1, 0)) : hi - lo;
    struct Part {
        size_t count = 0;
        std::vector<int> first;
    };
    auto scan = [&](size_t from, size_t to, Part& part) {
        for (size_t i = from; i < to; ++i) {
            const CEventRangeIndex::Entry& e = idx.sorted[i];
            if (!keyMatches[static_cast<size_t>(e.key)]) continue;
            ++part.count;
            if (!limited) {
                part.first.push_back(e.listIndex);
            } else if (part.first.size() < keep) {
                part.first.push_back(e.listIndex);
                std::push_heap(part.first.begin(), part.first.end());
            } else if (keep > 0 && e.listIndex < part.first.front()) {
                std::pop_heap(part.first.begin(), part.first.end());
                part.first.back() = e.listIndex;
                std::push_heap(part.first.begin(), part.first.end());
            }
        }
    };
    constexpr size_t kPerThread = 100000;
    const size_t threads =
        limited ? std::clamp<size_t>((hi - lo) / kPerThread, 1,
                                     std::max(1u, std::thread::hardware_concurrency()))
                : 1;
    std::vector<Part> parts(std::min<size_t>(threads, 8));
    {
        const size_t step = (hi - lo) / parts.size();
        RunInParts(parts.size(), [&](size_t k) {
            scan(lo + k * step, k + 1 == parts.size() ? hi : lo + (k + 1) * step, parts[k]);
        });
    }
    std::vector<int> listed;
    size_t matching = 0;
    for (const Part& part : parts) {
        matching += part.count;
        listed.insert(listed.end(), part.first.begin(), part.first.end());
    }
    const size_t shown = std::min(keep, listed.size());
    const auto shownEnd = listed.begin() + static_cast<std::ptrdiff_t>(shown);
    if (shown < listed.size()) std::nth_element(listed.begin(), shownEnd, listed.end());
    std::sort(listed.begin(), shownEnd);

    // Built as one string: the text class grows by exactly what is added.
    std::string text;
    CTxt line, duration, from, to;
    long long total = 0;
    int n = 0;
    for (auto it = listed.begin(); it != shownEnd; ++it) {
        ++n;
        const CTaskEvent* e = EventAt(events, *it);
        FormatShownDuration(duration, e->durationSeconds, totalsInHours);
        e->start.GetTxt(from, DTF_MM_DD_YYYY_TIME);
        e->end.GetTxt(to, DTF_MM_DD_YYYY_TIME);
        line.Format("%03d. (%9.9s) %s -> %s (%s)\r\n", n, static_cast<const char*>(duration),
                    static_cast<const char*>(from), static_cast<const char*>(to),
                    e->itemPath.c_str());
        text += static_cast<const char*>(line);
        total += e->durationSeconds;
    }
    n = static_cast<int>(matching);
    if (limited && n >= maxTipEvents) {
        line.Format("%03d. .........  (%d Events skipped)\r\n", maxTipEvents, n - maxTipEvents + 1);
        text += static_cast<const char*>(line);
    }
    if (const CTaskItem* active = IsActiveUnder(item)) {
        const int running = active->start.GetDiffSec(nullptr);
        CTxt activePath;
        active->GetItemPath(activePath);
        FormatShownDuration(duration, running, totalsInHours);
        item->start.GetTxt(from, DTF_MM_DD_YYYY_TIME);
        line.Format("     (%9.9s) %s -> -----IN PROGRESS----(%s)\r\n",
                    static_cast<const char*>(duration), static_cast<const char*>(from),
                    static_cast<const char*>(activePath));
        text += static_cast<const char*>(line);
        total += running;
    }

    const int totalSeconds = static_cast<int>(static_cast<uint32_t>(total));
    CTxt rateText, chargeText;
    const float rate = item->GetEffectiveRate();
    if (rate > 0) rateText.Format(" Rate=%.2f", static_cast<double>(rate));
    const double charge = item->GetCharge(totalSeconds);
    if (charge > 0) chargeText.Format(" Charge=%.2f$", charge);
    if (n > 0) {
        FormatShownDuration(duration, totalSeconds, totalsInHours);
        // With events skipped the time is that of the listed ones alone: say so.
        CTxt only;
        if (limited && n >= maxTipEvents)
            only.Format(", time of the %d listed only", maxTipEvents - 1);
        line.Format("     (%9.9s) Total %4d Events%s (%s)%s%s", static_cast<const char*>(duration),
                    n, static_cast<const char*>(only), static_cast<const char*>(path),
                    static_cast<const char*>(rateText), static_cast<const char*>(chargeText));
    } else {
        line.Format("No Events found - (%s)%s%s", static_cast<const char*>(path),
                    static_cast<const char*>(rateText), static_cast<const char*>(chargeText));
    }
    text += static_cast<const char*>(line);

    out = text.c_str();
    GetUiHost().SetWaitCursor(0);
    return out.GetLength();
}

int CTrackerModel::SortedEventsCopy(SPtrArray& out) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (out.Copy(events) < 0) return -1;
    auto before = [](const void* a, const void* b) {
        const CTaskEvent* x = static_cast<const CTaskEvent*>(a);
        const CTaskEvent* y = static_cast<const CTaskEvent*>(b);
        const uint64_t xs = EventTimeKey(x->start), ys = EventTimeKey(y->start);
        if (xs != ys) return xs < ys;
        if (x->level != y->level) return x->level > y->level;  // the more specific first
        return EventTimeKey(x->end) < EventTimeKey(y->end);
    };
    // Stable, so events alike in all three keep their list order. A history is in time order
    // but for a few events (every Logout): those are set apart, sorted and merged back, ties
    // going by list position as in a stable sort. Many out of order: the plain sort.
    void** data = out.GetData();
    const int n = out.GetSize();
    std::vector<std::pair<void*, int>> apart;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (kept > 0 && before(data[i], data[kept - 1])) {
            apart.emplace_back(data[i], i);
            if (apart.size() > static_cast<size_t>(n / 8 + 64)) break;
        } else {
            data[kept++] = data[i];
        }
    }
    if (apart.size() > static_cast<size_t>(n / 8 + 64)) {
        if (out.Copy(events) < 0) return -1;
        std::stable_sort(out.GetData(), out.GetData() + n, before);
        return n;
    }
    std::vector<int> positions;  // ascending
    positions.reserve(apart.size());
    for (const auto& a : apart) positions.push_back(a.second);
    std::stable_sort(apart.begin(), apart.end(),
                     [&before](const auto& x, const auto& y) { return before(x.first, y.first); });
    // Merged from the back; orig is the list position of data[i], the last kept event not yet
    // placed.
    int i = kept - 1, j = static_cast<int>(apart.size()) - 1;
    int orig = n - 1, p = static_cast<int>(positions.size()) - 1;
    auto skipApart = [&]() {
        while (p >= 0 && positions[static_cast<size_t>(p)] > orig) --p;
        while (p >= 0 && positions[static_cast<size_t>(p)] == orig) {
            --orig;
            --p;
        }
    };
    skipApart();
    for (int w = n - 1; j >= 0; --w) {
        void* other = apart[static_cast<size_t>(j)].first;
        bool keptLast;
        if (i < 0)
            keptLast = false;
        else if (before(other, data[i]))
            keptLast = true;
        else if (before(data[i], other))
            keptLast = false;
        else
            keptLast = orig > apart[static_cast<size_t>(j)].second;
        if (keptLast) {
            data[w] = data[i--];
            --orig;
            skipApart();
        } else {
            data[w] = other;
            --j;
        }
    }
    return n;
}
