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

#include "Core/Runtime/UiHost.h"
#include "Core/Text/Txt.h"
#include "Tracker/Duration.h"
#include "Tracker/TrackerModel.h"

namespace {

// A date-time as one number that orders like the field-by-field comparison.
uint64_t TimeKey(const CHLXDateTimePlain& t) {
    return static_cast<uint64_t>(t.Year) << 40 | static_cast<uint64_t>(t.Month) << 32 |
           static_cast<uint64_t>(t.Day) << 24 | static_cast<uint64_t>(t.Hour) << 16 |
           static_cast<uint64_t>(t.Minute) << 8 | static_cast<uint64_t>(t.Second);
}

// Leaves the elements a vector grows by unset, for arrays that are filled right after.
template <class T>
struct NoInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = NoInitAllocator<U>;
    };
    NoInitAllocator() = default;
    template <class U>
    NoInitAllocator(const NoInitAllocator<U>&) {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Numbers (path, level) pairs in the order they are met - the per-event step of a first
// index build, so an open-addressing table keyed by the interned path's address.
class CPairNumbers {
  public:
    struct Pair {
        const char* path;
        int level;
    };

    int Number(const char* path, int level) {
        if ((m_met.size() + 1) * 2 > m_slots.size()) Grow();
        for (size_t i = SlotOf(path, level);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            if (s.id < 0) {
                s = {path, level, static_cast<int>(m_met.size())};
                m_met.push_back({path, level});
                return s.id;
            }
            if (s.path == path && s.level == level) return s.id;
        }
    }
    const std::vector<Pair>& Met() const { return m_met; }

  private:
    struct Slot {
        const char* path = nullptr;
        int level = 0;
        int id = -1;
    };

    size_t SlotOf(const char* path, int level) const {
        const uint64_t h = (reinterpret_cast<uintptr_t>(path) ^
                            static_cast<uint64_t>(static_cast<uint32_t>(level)) << 56) *
                           0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> m_shift);  // the top bits
    }

    void Grow() {
        m_slots.assign(m_slots.size() * 2, Slot());
        --m_shift;
        for (size_t id = 0; id < m_met.size(); ++id) {
            size_t i = SlotOf(m_met[id].path, m_met[id].level);
            while (m_slots[i].id >= 0) i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = {m_met[id].path, m_met[id].level, static_cast<int>(id)};
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(256);
    int m_shift = 64 - 8;
    std::vector<Pair> m_met;
};

const CTaskEvent* EventAt(const SPtrArray& events, int i) {
    return static_cast<const CTaskEvent*>(events.GetAt(i));
}

}  // namespace

// The events sorted by start, with each event's distinct (path, level) pair numbered.
class CTrackerModel::CEventRangeIndex {
  public:
    struct Key {
        const char* path;  // interned
        int level;
    };
    struct Entry {
        uint64_t start;
        int listIndex;
        int seconds;
        int key;
    };

    std::vector<Key> keys;
    std::vector<Entry, NoInitAllocator<Entry>> sorted;  // by start, then list position

    // Brings the index in line with the event list: events appended since the last call are
    // merged in; anything else (events removed, replaced or changed) rebuilds it.
    void Sync(const SPtrArray& events) {
        const int n = events.GetSize();
        if (!valid || n < static_cast<int>(m_pos.size()) || !SameAsBefore(events)) Rebuild();
        if (n > static_cast<int>(m_pos.size())) {
            Append(events, static_cast<int>(m_pos.size()));
            assert(SameAsBefore(events));  // else the next call builds it all again
        }
        valid = true;
    }

    // The entries whose start lies in the range (an empty bound is no bound).
    void Slice(const CHLXDateTime& from, const CHLXDateTime& to, size_t& lo, size_t& hi) const {
        lo = 0;
        hi = sorted.size();
        if (from.IsFilled()) {
            const uint64_t k = TimeKey(from);
            lo = static_cast<size_t>(
                std::partition_point(sorted.begin(), sorted.end(),
                                     [k](const Entry& e) { return e.start < k; }) -
                sorted.begin());
        }
        if (to.IsFilled()) {
            const uint64_t k = TimeKey(to);
            hi = static_cast<size_t>(
                std::partition_point(sorted.begin() + static_cast<std::ptrdiff_t>(lo), sorted.end(),
                                     [k](const Entry& e) { return e.start <= k; }) -
                sorted.begin());
        }
    }

    bool valid = false;

  private:
    // Whether the first events of the list are still those the index holds. The contents
    // count, not the addresses: a reload may put other events at the very same addresses,
    // and an event equal in all the index holds changes nothing.
    bool SameAsBefore(const SPtrArray& events) const {
        for (size_t i = 0; i < m_pos.size(); ++i) {
            const CTaskEvent* e = EventAt(events, static_cast<int>(i));
            const Entry& s = sorted[static_cast<size_t>(m_pos[i])];
            const Key& k = keys[static_cast<size_t>(s.key)];
            if (TimeKey(e->start) != s.start || e->durationSeconds != s.seconds ||
                e->itemPath.c_str() != k.path || e->level != k.level)
                return false;
        }
        return true;
    }

    void Rebuild() {
        keys.clear();
        sorted.clear();
        m_pos.clear();
        m_keyIds.clear();
    }

    // m_pos for the entries from sorted[from] on, after they moved.
    void NumberPositions(size_t from) {
        m_pos.resize(sorted.size());
        for (size_t j = from; j < sorted.size(); ++j)
            m_pos[static_cast<size_t>(sorted[j].listIndex)] = static_cast<int>(j);
    }

    int KeyOf(const CTaskEvent* e) {
        const char* path = e->itemPath.c_str();
        // Levels are -1 .. 2; anything else still gets a key of its own.
        auto [it, added] = m_keyIds.try_emplace(KeyHash{path, e->level}, 0);
        if (added) {
            it->second = static_cast<int>(keys.size());
            keys.push_back({path, e->level});
        }
        return it->second;
    }

    void Append(const SPtrArray& events, int from) {
        const int n = events.GetSize();
        const size_t oldSize = sorted.size();  // = from: one entry per event
        sorted.reserve(static_cast<size_t>(n));
        m_pos.reserve(static_cast<size_t>(n));
        bool inOrder = true;
        uint64_t last = sorted.empty() ? 0 : sorted.back().start;
        if (n - from >= kParallelFrom) {
            inOrder = FillInParallel(events, from, last);
        } else {
            for (int i = from; i < n; ++i) {
                const CTaskEvent* e = EventAt(events, i);
                const uint64_t start = TimeKey(e->start);
                sorted.push_back({start, i, e->durationSeconds, KeyOf(e)});
                m_pos.push_back(i);
                if (start < last) inOrder = false;
                last = start;
            }
        }
        if (inOrder) return;  // the usual case: history and live events come in time order
        const auto mid = sorted.begin() + static_cast<std::ptrdiff_t>(oldSize);
        size_t moved = SortNearlyInOrder(oldSize);
        if (oldSize > 0 && ByStart(*mid, mid[-1])) {
            // Entries before the place of the first new one stay where they are.
            const auto at = std::upper_bound(sorted.begin(), mid, *mid, ByStart);
            moved = static_cast<size_t>(at - sorted.begin());
            std::inplace_merge(sorted.begin(), mid, sorted.end(), ByStart);
        }
        NumberPositions(moved);
    }

    static bool ByStart(const Entry& a, const Entry& b) {
        return a.start != b.start ? a.start < b.start : a.listIndex < b.listIndex;
    }

    // Sorts sorted[from, end) (in list order). A history is in time order but for a few
    // events - a Logout carries the start of its session - so the events that come before
    // the latest start seen so far are taken out, sorted on their own and merged back.
    // The first entry that may have moved.
    size_t SortNearlyInOrder(size_t from) {
        std::vector<Entry> late;
        // The part in order from the start stays where it is.
        size_t keep = std::min(from + 1, sorted.size());
        while (keep < sorted.size() && !ByStart(sorted[keep], sorted[keep - 1])) ++keep;
        const size_t moved = keep;
        for (size_t i = keep; i < sorted.size(); ++i) {
            const Entry& e = sorted[i];
            if (keep > from && ByStart(e, sorted[keep - 1]))
                late.push_back(e);
            else
                sorted[keep++] = e;
        }
        if (late.size() > (sorted.size() - from) / 4) {
            // Far from time order: a plain sort is as good.
            std::copy(late.begin(), late.end(), sorted.begin() + static_cast<std::ptrdiff_t>(keep));
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(from), sorted.end(), ByStart);
            return from;
        }
        std::sort(late.begin(), late.end(), ByStart);
        // Merged from the back into the room the late entries left.
        size_t out = sorted.size(), i = keep, j = late.size();
        while (j > 0) {
            if (i > from && ByStart(late[j - 1], sorted[i - 1]))
                sorted[--out] = sorted[--i];
            else
                sorted[--out] = late[--j];
        }
        // Taking the late entries out moved those after the first of them; merging them back
        // moved those from the place of the earliest on.
        return std::min(moved, out);
    }

    struct KeyHash {
        const char* path;
        int level;
        bool operator==(const KeyHash& o) const { return path == o.path && level == o.level; }
    };
    struct KeyHasher {
        size_t operator()(const KeyHash& k) const {
            return std::hash<const void*>()(k.path) * 31u + static_cast<size_t>(k.level + 1);
        }
    };

    // A first load appends a million events at once: reading them (one cache miss each) is
    // shared among threads, each numbering its keys in the order it meets them; the numbers
    // are then made global in list order, so they come out as a single pass gives them.
    static constexpr int kParallelFrom = 200000;

    bool FillInParallel(const SPtrArray& events, int from, uint64_t last) {
        const size_t base = sorted.size();
        const size_t count = static_cast<size_t>(events.GetSize() - from);
        // Left unset here: each thread is the first to touch the pages of its part.
        sorted.resize(base + count);
        m_pos.resize(base + count);
        const int parts = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        struct Part {
            size_t begin = 0, end = 0;
            std::vector<KeyHash> keys;  // in the order met
            std::vector<int> global;    // the global number of each
            bool renumber = false;
            bool inOrder = true;
            uint64_t first = 0, final = 0;  // starts of the part's first and last event
        };
        std::vector<Part> part(static_cast<size_t>(parts));
        for (int t = 0; t < parts; ++t) {
            Part& p = part[static_cast<size_t>(t)];
            p.begin = count * static_cast<size_t>(t) / static_cast<size_t>(parts);
            p.end = count * static_cast<size_t>(t + 1) / static_cast<size_t>(parts);
        }
        bool inOrder = true;
        // Between the two passes, on one thread: the numbers made global in list order.
        auto numberKeys = [&]() noexcept {
            uint64_t prev = last;
            for (Part& p : part) {
                for (size_t k = 0; k < p.keys.size(); ++k) {
                    auto [it, added] =
                        m_keyIds.try_emplace(p.keys[k], static_cast<int>(keys.size()));
                    if (added) keys.push_back({p.keys[k].path, p.keys[k].level});
                    p.global.push_back(it->second);
                    if (it->second != static_cast<int>(k)) p.renumber = true;
                }
                if (p.begin == p.end) continue;
                if (!p.inOrder || (base + p.begin > 0 && p.first < prev)) inOrder = false;
                prev = p.final;
            }
        };
        std::barrier<decltype(numberKeys)> between(parts, numberKeys);
        auto work = [&](Part& p) {
            CPairNumbers ids;
            uint64_t prev = 0;
            for (size_t j = p.begin; j < p.end; ++j) {
                const CTaskEvent* e = EventAt(events, from + static_cast<int>(j));
                const int id = ids.Number(e->itemPath.c_str(), e->level);
                const uint64_t start = TimeKey(e->start);
                if (j == p.begin)
                    p.first = start;
                else if (start < prev)
                    p.inOrder = false;
                prev = start;
                sorted[base + j] = {start, from + static_cast<int>(j), e->durationSeconds, id};
                m_pos[base + j] = static_cast<int>(base + j);
            }
            for (const CPairNumbers::Pair& k : ids.Met()) p.keys.push_back({k.path, k.level});
            p.final = prev;
            between.arrive_and_wait();
            if (!p.renumber) return;
            for (size_t j = p.begin; j < p.end; ++j) {
                int& key = sorted[base + j].key;
                key = p.global[static_cast<size_t>(key)];
            }
        };
        std::vector<std::thread> threads;
        for (int t = 1; t < parts; ++t)
            threads.emplace_back(work, std::ref(part[static_cast<size_t>(t)]));
        work(part[0]);
        for (std::thread& th : threads) th.join();
        return inOrder;
    }

    // Where each event's entry is in sorted, in list order.
    std::vector<int, NoInitAllocator<int>> m_pos;
    std::unordered_map<KeyHash, int, KeyHasher> m_keyIds;
};

void CTrackerModel::InvalidateEventIndex() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (eventIndex) eventIndex->valid = false;
}

CTrackerModel::CEventRangeIndex& CTrackerModel::SyncEventIndex() {
    if (!eventIndex) eventIndex = std::make_shared<CEventRangeIndex>();
    eventIndex->Sync(events);
    return *eventIndex;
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

    CEventRangeIndex& idx = SyncEventIndex();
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
    CEventRangeIndex& idx = SyncEventIndex();
    size_t lo, hi;
    idx.Slice(rangeStart, rangeEnd, lo, hi);

    // The item's own events and those below it: paths that begin with its path.
    std::vector<char> keyMatches(idx.keys.size());
    for (size_t k = 0; k < idx.keys.size(); ++k)
        keyMatches[k] = CompareNoCase(path, idx.keys[k].path, 2) == 0 ? 1 : 0;
    std::vector<int> listed;
    for (size_t i = lo; i < hi; ++i) {
        const CEventRangeIndex::Entry& e = idx.sorted[i];
        if (keyMatches[static_cast<size_t>(e.key)]) listed.push_back(e.listIndex);
    }
    // Only the events shown need their list order: a tooltip shows the first few of maybe
    // a hundred thousand.
    size_t shown = listed.size();
    if (limited) shown = std::min(shown, static_cast<size_t>(std::max(maxTipEvents - 1, 0)));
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
        e->start.GetTxt(from, 17);
        e->end.GetTxt(to, 17);
        line.Format("%03d. (%9.9s) %s -> %s (%s)\r\n", n, static_cast<const char*>(duration),
                    static_cast<const char*>(from), static_cast<const char*>(to),
                    e->itemPath.c_str());
        text += static_cast<const char*>(line);
        total += e->durationSeconds;
    }
    n = static_cast<int>(listed.size());
    if (limited && n >= maxTipEvents) {
        line.Format("%03d. .........  (%d Events skipped)\r\n", maxTipEvents, n - maxTipEvents + 1);
        text += static_cast<const char*>(line);
    }
    if (const CTaskItem* active = IsActiveUnder(item)) {
        const int running = active->start.GetDiffSec(nullptr);
        CTxt activePath;
        active->GetItemPath(activePath);
        FormatShownDuration(duration, running, totalsInHours);
        item->start.GetTxt(from, 17);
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
        const uint64_t xs = TimeKey(x->start), ys = TimeKey(y->start);
        if (xs != ys) return xs < ys;
        if (x->level != y->level) return x->level > y->level;  // the more specific first
        return TimeKey(x->end) < TimeKey(y->end);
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
