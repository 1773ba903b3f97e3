#pragma once
// CEventRangeIndex: the events of the list sorted by start, with each event's distinct (item
// path, level) pair numbered, so a range is a slice found by binary search and a slice is
// summed per pair before anything is spread over the items. Events appended to the list are
// merged in; any other change rebuilds it (a first build of a long history reads the events
// on several threads).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/PtrArray.h"

class CTaskEvent;

// A date-time as one number that orders like the field-by-field comparison.
inline uint64_t EventTimeKey(const CHLXDateTimePlain& t) {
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

class CEventRangeIndex {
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
    // merged in. Whoever removes, replaces or changes events calls Invalidate; a list that
    // plainly is another one (shorter, or other events at a few places looked at) is rebuilt
    // all the same.
    void Sync(const SPtrArray& events);

    // The entries whose start lies in the range (an empty bound is no bound).
    void Slice(const CHLXDateTime& from, const CHLXDateTime& to, size_t& lo, size_t& hi) const;

    // The next Sync builds the index again (events were removed or replaced).
    void Invalidate() { m_valid = false; }

  private:
    // Whether the first events of the list are still those the index holds. The contents
    // count, not the addresses: a reload may put other events at the very same addresses,
    // and an event equal in all the index holds changes nothing.
    bool SameAsBefore(const SPtrArray& events) const;
    // SameAsBefore at 65 places spread over the list: a whole pass over ten million events
    // would cost more than the range it serves.
    bool LooksSameAsBefore(const SPtrArray& events) const;
    bool SameAt(const SPtrArray& events, size_t i) const;

    void Rebuild();

    // m_pos for the entries from sorted[from] on, after they moved.
    void NumberPositions(size_t from);

    int KeyOf(const CTaskEvent* e);

    void Append(const SPtrArray& events, int from);

    static bool ByStart(const Entry& a, const Entry& b);

    // Sorts sorted[from, end) (in list order). A history is in time order but for a few
    // events - a Logout carries the start of its session - so the events that come before
    // the latest start seen so far are taken out, sorted on their own and merged back.
    // The first entry that may have moved.
    size_t SortNearlyInOrder(size_t from);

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

    bool FillInParallel(const SPtrArray& events, int from, uint64_t last);

    bool m_valid = false;
    // Where each event's entry is in sorted, in list order.
    std::vector<int, NoInitAllocator<int>> m_pos;
    std::unordered_map<KeyHash, int, KeyHasher> m_keyIds;
};
