/*
 * Keeps a copy of the event list sorted by start for time-range lookups. Each Entry holds the
 * start key, the event's list index, its duration and a number for its (item path, level) pair;
 * keys lists those pairs, m_keyIds finds their numbers, and m_pos maps a list index to its place
 * in sorted. Sync checks the list against the index, clears it when the list shrank or changed,
 * then adds entries for new events, on one thread or several, and re-sorts only what came out of
 * order. Slice binary-searches sorted for a time range.
 */
#include "Tracker/EventRangeIndex.h"

#include <algorithm>
#include <barrier>
#include <cassert>
#include <cstring>
#include <thread>

#include "Tracker/TaskEvent.h"

namespace {

// Numbers (path, level) pairs in the order they are met - the per-event step of a first
// index build, so an open-addressing table keyed by the interned path's address.
class CPairNumbers {
  public:
    struct Pair {
        const char* path;
        int level;
    };

    // The table grows before it would pass half full, so linear probing always reaches an empty
    // slot. With 256 slots, the 128th pair still fits, since (127 + 1) * 2 = 256; the 129th pair
    // gives 258 and doubles the table to 512. Pairs match by path address, so equal texts at
    // different addresses get different numbers.
    int Number(const char* path, int level) {
        if ((m_met.size() + 1) * 2 > m_slots.size()) Grow();
        for (size_t i = SlotOf(path, level);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            // An id of -1 marks an empty slot. A new pair's number is its place in m_met, so
            // numbers run 0, 1, 2 in the order met.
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
        // The level goes into the top byte before the multiply. Shifting by m_shift keeps as many
        // top bits as the slot count needs: 56 gives 8 bits for 256 slots.
        const uint64_t h = (reinterpret_cast<uintptr_t>(path) ^
                            static_cast<uint64_t>(static_cast<uint32_t>(level)) << 56) *
                           0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> m_shift);  // the top bits
    }

    // Re-inserts every pair under its old number; m_shift drops by one so SlotOf yields one bit
    // more for the doubled size.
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

// After Rebuild m_pos is empty, so Append starts at 0 and builds the whole index; otherwise only
// events past the indexed count are added.
void CEventRangeIndex::Sync(const SPtrArray& events) {
    const int n = events.GetSize();
    if (!m_valid || n < static_cast<int>(m_pos.size()) || !LooksSameAsBefore(events)) Rebuild();
    if (n > static_cast<int>(m_pos.size())) {
        Append(events, static_cast<int>(m_pos.size()));
        assert(SameAsBefore(events));  // else the next call builds it all again
    }
    m_valid = true;
}

void CEventRangeIndex::Slice(const CHLXDateTime& from, const CHLXDateTime& to, size_t& lo,
                             size_t& hi) const {
    // [lo, hi) covers the entries whose start key lies from from to to, both ends included; an
    // unfilled bound leaves that end open.
    lo = 0;
    hi = sorted.size();
    if (from.IsFilled()) {
        const uint64_t k = EventTimeKey(from);
        lo = static_cast<size_t>(std::partition_point(sorted.begin(), sorted.end(),
                                                      [k](const Entry& e) { return e.start < k; }) -
                                 sorted.begin());
    }
    if (to.IsFilled()) {
        const uint64_t k = EventTimeKey(to);
        // The search starts at lo, so hi is never below lo and a to before from gives an empty
        // slice.
        hi = static_cast<size_t>(
            std::partition_point(sorted.begin() + static_cast<std::ptrdiff_t>(lo), sorted.end(),
                                 [k](const Entry& e) { return e.start <= k; }) -
            sorted.begin());
    }
}

bool CEventRangeIndex::LooksSameAsBefore(const SPtrArray& events) const {
    constexpr size_t kLooks = 64;
    const size_t n = m_pos.size();
    // Larger lists are sampled: with n = 1000, n / 64 = 15, so events 0, 15, …, 945 and the last
    // one, 999, are compared.
    if (n <= kLooks) return SameAsBefore(events);
    for (size_t k = 0; k <= kLooks; ++k)
        if (!SameAt(events, k == kLooks ? n - 1 : k * (n / kLooks))) return false;
    return true;
}

bool CEventRangeIndex::SameAt(const SPtrArray& events, size_t i) const {
    // i is a list index; m_pos[i] gives its entry's place in sorted, and the path is compared by
    // address.
    const CTaskEvent* e = EventAt(events, static_cast<int>(i));
    const Entry& s = sorted[static_cast<size_t>(m_pos[i])];
    const Key& k = keys[static_cast<size_t>(s.key)];
    return EventTimeKey(e->start) == s.start && e->durationSeconds == s.seconds &&
           e->itemPath.c_str() == k.path && e->level == k.level;
}

bool CEventRangeIndex::SameAsBefore(const SPtrArray& events) const {
    for (size_t i = 0; i < m_pos.size(); ++i)
        if (!SameAt(events, i)) return false;
    return true;
}

void CEventRangeIndex::Rebuild() {
    keys.clear();
    sorted.clear();
    m_pos.clear();
    m_keyIds.clear();
}

// Entries before from did not move, so only the list indices from there on get their new
// positions.
void CEventRangeIndex::NumberPositions(size_t from) {
    m_pos.resize(sorted.size());
    for (size_t j = from; j < sorted.size(); ++j)
        m_pos[static_cast<size_t>(sorted[j].listIndex)] = static_cast<int>(j);
}

int CEventRangeIndex::KeyOf(const CTaskEvent* e) {
    const char* path = e->itemPath.c_str();
    // Levels are -1 .. 2; anything else still gets a key of its own.
    auto [it, added] = m_keyIds.try_emplace(KeyHash{path, e->level}, 0);
    // Numbers are given in the order pairs are met, so a number is also the pair's index in keys.
    if (added) {
        it->second = static_cast<int>(keys.size());
        keys.push_back({path, e->level});
    }
    return it->second;
}

void CEventRangeIndex::Append(const SPtrArray& events, int from) {
    const int n = events.GetSize();
    // Since oldSize equals from, a new event's list index i is also its place in sorted while the
    // entries stay in order, which makes m_pos.push_back(i) correct.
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
            const uint64_t start = EventTimeKey(e->start);
            sorted.push_back({start, i, e->durationSeconds, KeyOf(e)});
            m_pos.push_back(i);
            if (start < last) inOrder = false;
            last = start;
        }
    }
    if (inOrder) return;  // the usual case: history and live events come in time order
    const auto mid = sorted.begin() + static_cast<std::ptrdiff_t>(oldSize);
    // Sorts the new entries among themselves; the returned position is where the first moved entry
    // lies.
    size_t moved = SortNearlyInOrder(oldSize);
    // A merge with the old part is needed only when the earliest new entry comes before the last
    // old one.
    if (oldSize > 0 && ByStart(*mid, mid[-1])) {
        // Entries before the place of the first new one stay where they are.
        const auto at = std::upper_bound(sorted.begin(), mid, *mid, ByStart);
        moved = static_cast<size_t>(at - sorted.begin());
        std::inplace_merge(sorted.begin(), mid, sorted.end(), ByStart);
    }
    NumberPositions(moved);
}

// Ties on start are ordered by list index, so the order is total and the same on every build.
bool CEventRangeIndex::ByStart(const Entry& a, const Entry& b) {
    return a.start != b.start ? a.start < b.start : a.listIndex < b.listIndex;
}

// Sorts [from, end). The leading run already in order stays put; each later entry either extends
// that run or, when it comes before the run's last entry, moves aside into late. Example: new
// starts 1, 2, 5, 3, 6 give the run 1, 2, 5, 6 and late = {3}. One late entry is not more than 5 /
// 4 = 1, so 3 is merged back from the back, and the function returns from + 2.
size_t CEventRangeIndex::SortNearlyInOrder(size_t from) {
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

// Splits the new range into up to eight contiguous parts; a hardware_concurrency of 0 is clamped
// to one part. Each thread numbers its pairs locally, writes its entries and positions, then waits
// at the barrier. The barrier's completion step merges the local numbers in part order, so the
// global numbers equal those a single pass would give. After that, only the parts whose numbers
// changed rewrite their keys.
bool CEventRangeIndex::FillInParallel(const SPtrArray& events, int from, uint64_t last) {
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
        // With count 10 and 4 parts, the bounds are 0, 2, 5, 7, 10.
        p.begin = count * static_cast<size_t>(t) / static_cast<size_t>(parts);
        p.end = count * static_cast<size_t>(t + 1) / static_cast<size_t>(parts);
    }
    bool inOrder = true;
    // Between the two passes, on one thread: the numbers made global in list order.
    auto numberKeys = [&]() noexcept {
        uint64_t prev = last;
        for (Part& p : part) {
            for (size_t k = 0; k < p.keys.size(); ++k) {
                auto [it, added] = m_keyIds.try_emplace(p.keys[k], static_cast<int>(keys.size()));
                if (added) keys.push_back({p.keys[k].path, p.keys[k].level});
                p.global.push_back(it->second);
                // A part needs renumbering as soon as any local number differs from its global
                // one.
                if (it->second != static_cast<int>(k)) p.renumber = true;
            }
            if (p.begin == p.end) continue;
            // Each part's first start is checked against the previous part's last, and the first
            // part against the index's old last start; the very first entry of an empty index has
            // nothing before it. Empty parts are skipped, so prev carries over them.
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
            const uint64_t start = EventTimeKey(e->start);
            if (j == p.begin)
                p.first = start;
            else if (start < prev)
                p.inOrder = false;
            prev = start;
            sorted[base + j] = {start, from + static_cast<int>(j), e->durationSeconds, id};
            // base equals from, so the list index equals the position while the entries stay in
            // order.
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
    // Part 0 runs on the calling thread, which also counts toward the barrier's parts.
    work(part[0]);
    for (std::thread& th : threads) th.join();
    return inOrder;
}
