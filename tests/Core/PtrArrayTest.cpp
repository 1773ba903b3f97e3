/*
 * Checks SPtrArray, a growable array of void pointers: its growth steps, the rule that every slot
 * between size and capacity is null, insertion, removal, copying, searching and sorting, and that
 * a failed or oversized allocation returns -1 and leaves the array as it was. Elements are
 * addresses in g_values used only as distinct markers; the sort tests use int arrays of their own.
 * The failure tests lower the address-space limit so that large blocks really fail.
 */
#include "Core/Text/PtrArray.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Under AddressSanitizer a failed allocation must come back as null, as it does without it.
extern "C" const char* __asan_default_options() {
    // The failure tests expect -1 from the array, which needs the allocator to return null instead
    // of ending the process.
    return "allocator_may_return_null=1";
}

namespace {

int g_values[32];
// k must be below 32; callers that may go further take it modulo 32.
void* P(int k) {
    return &g_values[k];
}
void* const a = P(0);
void* const b = P(1);
void* const c = P(2);
void* const p = P(3);
void* const x = P(4);
void* const y = P(5);

using Ptrs = std::vector<void*>;

Ptrs Items(const SPtrArray& arr) {
    Ptrs out;
    for (int i = 0; i < arr.GetSize(); ++i) out.push_back(arr.GetAt(i));
    return out;
}

void Fill(SPtrArray& arr, const Ptrs& items) {
    // ASSERT_GE in a void helper leaves only the helper, not the test; Add returns the new index,
    // or -1 on failure.
    for (void* q : items) ASSERT_GE(arr.Add(q), 0);
}

// Every slot between size and capacity must be null.
void ExpectTailNull(const SPtrArray& arr) {
    // Reads the raw block, so it checks slots GetAt does not reach.
    for (int i = arr.GetSize(); i < arr.GetCapacity(); ++i)
        EXPECT_EQ(arr.GetData()[i], nullptr) << "slot " << i;
}

int CompareInts(const void* l, const void* r) {
    // The array passes pointers to its stored void*, so each side is dereferenced twice; (li > ri)
    // - (li < ri) yields -1, 0 or 1 without the overflow a subtraction could hit.
    const int li = **static_cast<int* const*>(l);
    const int ri = **static_cast<int* const*>(r);
    return (li > ri) - (li < ri);
}

int g_compareCalls = 0;
int CountingCompare(const void* l, const void* r) {
    ++g_compareCalls;
    return CompareInts(l, r);
}

TEST(PtrArray, NewArrayAllocatesInitialSlotsOnFirstAdd) {
    SPtrArray arr;
    EXPECT_EQ(arr.GetSize(), 0);
    EXPECT_EQ(arr.GetUpperBound(), -1);
    EXPECT_EQ(arr.GetData(), nullptr);
    EXPECT_EQ(arr.Add(a), 0);
    EXPECT_EQ(arr.GetCapacity(), 10);
    EXPECT_EQ(arr.Add(nullptr), 1);  // null elements are allowed
    EXPECT_EQ(Items(arr), (Ptrs{a, nullptr}));
    ExpectTailNull(arr);
}

// Capacities seen while adding one element at a time.
struct GrowthCase {
    const char* name;
    int initial;
    int growBy;
    std::vector<int> capacities;
};

// Default growth: 10, then 4 more while below 40, so 38 grows to 42; from there by an eighth with
// integer division: 42 + 5 = 47, 52 + 6 = 58, up to 92 + 11 = 103. A positive growBy replaces the
// step and a positive initial the first 10.
TEST(PtrArray, GrowthSequence) {
    const GrowthCase cases[] = {
        {"default: steps of 4 below 40, then an eighth",
         0,
         -1,
         {10, 14, 18, 22, 26, 30, 34, 38, 42, 47, 52, 58, 65, 73, 82, 92, 103}},
        {"fixed growBy", 0, 3, {10, 13, 16, 19}},
        {"initial size only", 5, -1, {5, 9, 13}},
        {"initial and growBy", 2, 1, {2, 3, 4, 5}},
    };
    for (const GrowthCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        SPtrArray arr;
        arr.SetSizeInit(tc.initial, tc.growBy);
        std::vector<int> seen;
        while (seen.size() < tc.capacities.size()) {
            const int next = arr.GetSize();
            ASSERT_EQ(arr.Add(P(next % 32)), next);
            // A capacity is recorded only when it changes.
            if (seen.empty() || seen.back() != arr.GetCapacity()) seen.push_back(arr.GetCapacity());
        }
        EXPECT_EQ(seen, tc.capacities);
        for (int i = 0; i < arr.GetSize(); ++i) ASSERT_EQ(arr.GetAt(i), P(i % 32));
        ExpectTailNull(arr);
    }
}

// An eighth of 9000 is 1125, capped at 1024, so one element past 9000 gives 10024.
TEST(PtrArray, GrowthStepIsCappedAt1024) {
    SPtrArray arr;
    ASSERT_EQ(arr.SetSize(9000), 0);
    for (int i = 0; i < 9000; ++i) arr.Add(a);
    EXPECT_EQ(arr.GetCapacity(), 9000);
    arr.Add(b);
    EXPECT_EQ(arr.GetCapacity(), 10024);
}

TEST(PtrArray, SetSizeReservesWithoutChangingSize) {
    SPtrArray arr;
    // SetSize reserves capacity only; the size stays 0.
    ASSERT_EQ(arr.SetSize(50), 0);
    EXPECT_EQ(arr.GetCapacity(), 50);
    EXPECT_EQ(arr.GetSize(), 0);
    EXPECT_EQ(arr.Add(a), 0);

    EXPECT_EQ(arr.SetSize(30), 0);  // below the capacity: nothing to do
    EXPECT_EQ(arr.GetCapacity(), 50);
    EXPECT_EQ(arr.SetSize(51), 0);  // grows by an eighth
    EXPECT_EQ(arr.GetCapacity(), 56);
    EXPECT_EQ(arr.SetSize(200), 0);  // more than one step: exactly n
    EXPECT_EQ(arr.GetCapacity(), 200);
    EXPECT_EQ(Items(arr), (Ptrs{a}));
    ExpectTailNull(arr);

    // The first allocation raised the initial size; it is kept for the next block.
    arr.RemoveAll();
    EXPECT_EQ(arr.GetData(), nullptr);
    EXPECT_EQ(arr.GetCapacity(), 0);
    arr.Add(a);
    EXPECT_EQ(arr.GetCapacity(), 50);
}

TEST(PtrArray, SetAtGrowPastTheEndLeavesNullSlots) {
    SPtrArray arr;
    // Setting index 20 in an empty array makes the size 21, with slots 0 to 19 null.
    ASSERT_EQ(arr.SetAtGrow(20, p), 0);
    EXPECT_EQ(arr.GetSize(), 21);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(arr.GetAt(i), nullptr);
    EXPECT_EQ(arr.GetAt(20), p);

    ASSERT_EQ(arr.SetAtGrow(3, a), 0);  // within the size: size unchanged
    EXPECT_EQ(arr.GetSize(), 21);
    EXPECT_EQ(arr.GetAt(3), a);
    ExpectTailNull(arr);
}

struct InsertCase {
    const char* name;
    int index;
    int count;
    Ptrs expected;
};

TEST(PtrArray, InsertAtCopies) {
    // Fill gives a, b, c in a block of 10. Inserting past the size pads with nulls up to the
    // index; 8 + 5 = 13 slots passes the 10 allocated. A count of 0 changes nothing and still
    // returns 0.
    const InsertCase cases[] = {
        {"middle", 1, 2, {a, p, p, b, c}},
        {"front", 0, 1, {p, a, b, c}},
        {"end", 3, 1, {a, b, c, p}},
        {"beyond the size", 5, 2, {a, b, c, nullptr, nullptr, p, p}},
        // Starts inside the capacity of 10 but ends past it.
        {"beyond the size, past the capacity",
         8,
         5,
         {a, b, c, nullptr, nullptr, nullptr, nullptr, nullptr, p, p, p, p, p}},
        {"beyond the capacity",
         12,
         1,
         {a, b, c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          p}},
        {"no copies", 1, 0, {a, b, c}},
    };
    for (const InsertCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        SPtrArray arr;
        Fill(arr, {a, b, c});
        ASSERT_EQ(arr.InsertAt(tc.index, p, tc.count), 0);
        EXPECT_EQ(Items(arr), tc.expected);
        ExpectTailNull(arr);
    }
}

TEST(PtrArray, InsertAtArray) {
    SPtrArray arr, other;
    Fill(arr, {a, b, c});
    Fill(other, {x, y});
    ASSERT_EQ(arr.InsertAt(1, &other), 0);
    EXPECT_EQ(Items(arr), (Ptrs{a, x, y, b, c}));
    EXPECT_EQ(Items(other), (Ptrs{x, y}));

    SPtrArray self;
    Fill(self, {a, b, c});
    // Inserting the array into itself inserts its three elements as they were before the call.
    ASSERT_EQ(self.InsertAt(1, &self), 0);
    EXPECT_EQ(Items(self), (Ptrs{a, a, b, c, b, c}));
}

struct RemoveCase {
    int index;
    int count;
    Ptrs expected;
};

TEST(PtrArray, RemoveAtMovesTheRestDown) {
    const RemoveCase cases[] = {
        {0, 2, {c}},
        {1, 1, {a, c}},
        {2, 1, {a, b}},
        {0, 3, {}},
    };
    for (const RemoveCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << "RemoveAt(" << tc.index << ", " << tc.count << ")");
        SPtrArray arr;
        Fill(arr, {a, b, c});
        arr.RemoveAt(tc.index, tc.count);
        EXPECT_EQ(Items(arr), tc.expected);
        ExpectTailNull(arr);
    }
    // Growing again after a removal shows the vacated slots as null.
    SPtrArray arr;
    Fill(arr, {a, b, c});
    arr.RemoveAt(0, 2);
    arr.SetAtGrow(3, p);
    EXPECT_EQ(Items(arr), (Ptrs{c, nullptr, nullptr, p}));
}

TEST(PtrArray, AppendAndCopy) {
    SPtrArray arr, other, empty;
    Fill(arr, {a});
    Fill(other, {x, y});
    // Append returns the index where the appended elements start: 1 after one element, and the
    // current size, 3, for an empty source. Appending the array to itself doubles it.
    EXPECT_EQ(arr.Append(other), 1);
    EXPECT_EQ(Items(arr), (Ptrs{a, x, y}));
    EXPECT_EQ(arr.Append(empty), 3);
    EXPECT_EQ(arr.Append(arr), 3);
    EXPECT_EQ(Items(arr), (Ptrs{a, x, y, a, x, y}));

    // Copying a shorter array leaves no stale elements behind its size.
    ASSERT_EQ(arr.Copy(other), 0);
    EXPECT_EQ(Items(arr), (Ptrs{x, y}));
    ExpectTailNull(arr);
    ASSERT_EQ(arr.Copy(empty), 0);
    EXPECT_EQ(arr.GetSize(), 0);
    ASSERT_EQ(empty.Copy(other), 0);
    EXPECT_EQ(Items(empty), (Ptrs{x, y}));
}

TEST(PtrArray, GetPtrIndex) {
    SPtrArray arr;
    EXPECT_EQ(arr.GetPtrIndex(a), -1);  // empty, no block
    Fill(arr, {a, b, nullptr, b});
    EXPECT_EQ(arr.GetPtrIndex(b), 1);  // the first of equal elements
    EXPECT_EQ(arr.GetPtrIndex(nullptr), 2);
    EXPECT_EQ(arr.GetPtrIndex(p), -1);
}

TEST(PtrArray, Sort) {
    int v[] = {5, 1, 4, 1, 3};
    SPtrArray arr;
    for (int& k : v) arr.Add(&k);
    arr.Sort(CompareInts);
    std::vector<int> sorted;
    for (int i = 0; i < arr.GetSize(); ++i) sorted.push_back(*static_cast<int*>(arr.GetAt(i)));
    EXPECT_EQ(sorted, (std::vector<int>{1, 1, 3, 4, 5}));

    SPtrArray one;
    one.Add(&v[0]);
    g_compareCalls = 0;
    // With one element Sort makes no comparison.
    one.Sort(CountingCompare);
    EXPECT_EQ(g_compareCalls, 0);
    EXPECT_EQ(Items(one), (Ptrs{&v[0]}));
}

// By value 10, 20, 30 the sorted order is v[1], v[2], v[0].
TEST(PtrArray, SortIntoLeavesTheSourceAsItIs) {
    int v[] = {30, 10, 20};
    SPtrArray src;
    for (int& k : v) src.Add(&k);
    const Ptrs before = Items(src);
    const Ptrs sorted = {&v[1], &v[2], &v[0]};

    SPtrArray empty;
    ASSERT_EQ(src.SortInto(CompareInts, &empty), 0);
    EXPECT_EQ(Items(empty), sorted);
    EXPECT_EQ(Items(src), before);

    SPtrArray larger;  // a different size: emptied and rebuilt to exactly three slots
    Fill(larger, {a, b, c, x, y});
    ASSERT_EQ(src.SortInto(CompareInts, &larger), 0);
    EXPECT_EQ(Items(larger), sorted);
    ExpectTailNull(larger);

    SPtrArray same;  // the same size: overwritten in place
    Fill(same, {a, b, c});
    ASSERT_EQ(src.SortInto(CompareInts, &same), 0);
    EXPECT_EQ(Items(same), sorted);

    SPtrArray one, target;  // fewer than two elements: the target is not touched
    one.Add(&v[0]);
    Fill(target, {a, b});
    ASSERT_EQ(one.SortInto(CompareInts, &target), 0);
    EXPECT_EQ(Items(target), (Ptrs{a, b}));
}

TEST(PtrArray, SetSizeInitWithNoValuesChangesNothing) {
    SPtrArray arr;
    arr.SetSizeInit(3, 2);
    // An initial size or growBy of 0 or below leaves the earlier values: 3 slots, then steps of 2,
    // so four adds end at 5.
    arr.SetSizeInit(0, -1);
    arr.SetSizeInit(-5, -1);
    for (int i = 0; i < 4; ++i) arr.Add(a);
    EXPECT_EQ(arr.GetCapacity(), 5);  // still 3, then + 2
}

TEST(PtrArray, FreeExtraTrimsToTheSize) {
    SPtrArray arr;
    // Eleven adds pass 10 and reach 14; FreeExtra trims to 11, and the next Add takes the default
    // step of 4 to 15.
    for (int i = 0; i < 11; ++i) arr.Add(P(i));
    ASSERT_EQ(arr.GetCapacity(), 14);
    arr.FreeExtra();
    EXPECT_EQ(arr.GetCapacity(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(arr.GetAt(i), P(i));
    arr.Add(a);
    EXPECT_EQ(arr.GetCapacity(), 15);

    arr.RemoveAt(0, arr.GetSize());
    arr.FreeExtra();  // nothing in use: no block at all
    EXPECT_EQ(arr.GetCapacity(), 0);
    EXPECT_EQ(arr.GetData(), nullptr);
    EXPECT_EQ(arr.Add(b), 0);
}

TEST(PtrArray, DropDataHandsTheBlockOver) {
    SPtrArray arr;
    arr.SetSizeInit(50, 7);
    Fill(arr, {a, b});
    void** block = arr.GetData();
    arr.DropData();
    EXPECT_EQ(arr.GetData(), nullptr);
    EXPECT_EQ(arr.GetSize(), 0);
    EXPECT_EQ(arr.GetCapacity(), 0);
    // The test releases the block with std::free, so it comes from the C allocator.
    EXPECT_EQ(block[0], a);  // still valid: the caller owns it now
    EXPECT_EQ(block[1], b);
    std::free(block);

    // Back to the construction defaults: 10 slots, then steps of 4.
    for (int i = 0; i < 11; ++i) arr.Add(c);
    EXPECT_EQ(arr.GetCapacity(), 14);
}

// Lowers the address-space limit for the scope so that large allocations fail.
class CAddressSpaceLimit {
  public:
    // Reads the first field of /proc/self/statm, the program's size in pages, and sets the soft
    // address-space limit to that size, taken as 4096-byte pages, plus headroom. Ok is false when
    // the read or setrlimit fails; the destructor puts the old limit back.
    explicit CAddressSpaceLimit(size_t headroom) {
        getrlimit(RLIMIT_AS, &m_old);
        unsigned long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        rlimit lowered = m_old;
        lowered.rlim_cur = pages * 4096 + headroom;
        m_ok = pages > 0 && setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~CAddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    bool Ok() const { return m_ok; }

  private:
    rlimit m_old{};
    bool m_ok = false;
};

TEST(PtrArray, FailedGrowthStoresNothingAndReportsIt) {
    SPtrArray arr;
    Fill(arr, {a, b, c});
    for (int i = 3; i < 10; ++i) arr.Add(p);  // full: the next element needs a new block
    arr.SetSizeInit(0, INT_MAX / 2);          // and that block needs about 8 GiB
    const Ptrs before = Items(arr);
    {
        CAddressSpaceLimit limit(size_t{512} << 20);
        ASSERT_TRUE(limit.Ok());
        // Each growing call fails with -1: Add, SetAtGrow at 10, InsertAt, self-Append and
        // SetSize; a fresh array gets no block either.
        EXPECT_EQ(arr.Add(x), -1);
        EXPECT_EQ(arr.SetAtGrow(10, x), -1);
        EXPECT_EQ(arr.InsertAt(1, x, 1), -1);
        EXPECT_EQ(arr.Append(arr), -1);
        EXPECT_EQ(arr.SetSize(INT_MAX), -1);

        SPtrArray fresh;
        EXPECT_EQ(fresh.SetSize(INT_MAX), -1);
        EXPECT_EQ(fresh.SetAtGrow(INT_MAX - 1, x), -1);
        EXPECT_EQ(fresh.GetData(), nullptr);
        EXPECT_EQ(fresh.GetSize(), 0);
    }
    // The failures left elements and capacity as they were.
    EXPECT_EQ(Items(arr), before);
    EXPECT_EQ(arr.GetCapacity(), 10);
}

TEST(PtrArray, SlotCountsBeyondIntAreRefused) {
    SPtrArray arr;
    Fill(arr, {a});
    // Index INT_MAX needs INT_MAX + 1 slots, and the two InsertAt calls a count past INT_MAX,
    // which int can't hold; negative sizes and indexes are refused too. None of these allocate, so
    // no limit is set.
    EXPECT_EQ(arr.SetAtGrow(INT_MAX, x), -1);
    EXPECT_EQ(arr.InsertAt(INT_MAX, x, 2), -1);
    EXPECT_EQ(arr.InsertAt(1, x, INT_MAX), -1);
    EXPECT_EQ(arr.SetSize(-1), -1);
    EXPECT_EQ(arr.SetAtGrow(-1, x), -1);
    EXPECT_EQ(Items(arr), (Ptrs{a}));
    EXPECT_EQ(arr.GetCapacity(), 10);
}

}  // namespace
