/*
 * Keeps SPtrArray's pointers in one calloc/realloc block, tracked by a size (slots in use) and a
 * capacity (slots allocated). SetSize is the only method that allocates or grows the block.
 * SetAtGrow, InsertAt, Copy, Append and SortInto call it before they write, and they return -1
 * with the array unchanged when it fails. Fresh and grown slots are zeroed, and RemoveAt and Copy
 * zero the slots they give up. Freeing the block or removing slots never touches the objects the
 * pointers refer to.
 */
#include "Core/Text/PtrArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultInitialSize = 10;

// Bytes of n slots; 0 when n slots cannot be addressed.
size_t SlotBytes(long long n) {
    // A return of 0 stands for failure. Callers pass positive counts, so 0 can only mean that the
    // count cannot be addressed.
    if (n <= 0 || static_cast<unsigned long long>(n) > SIZE_MAX / sizeof(void*)) return 0;
    return static_cast<size_t>(n) * sizeof(void*);
}

}  // namespace

SPtrArray::SPtrArray() = default;

SPtrArray::~SPtrArray() {
    std::free(m_data);
}

int SPtrArray::SetSize(int n) {
    if (n < 0) return -1;
    if (n == 0) {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
        return 0;
    }
    if (!m_data) {
        // The first block has at least m_initialSize slots. With the default 10, SetSize(3)
        // allocates 10 slots, while SetSize(25) allocates 25 and makes 25 the new initial size.
        const int initial = m_initialSize > n ? m_initialSize : n;
        const size_t bytes = SlotBytes(initial);
        if (bytes == 0) return -1;
        void** block =
            static_cast<void**>(std::calloc(static_cast<size_t>(initial), sizeof(void*)));
        if (!block) return -1;
        m_initialSize = initial;
        m_data = block;
        m_size = 0;
        m_capacity = initial;
        return 0;
    }
    if (n <= m_capacity) return 0;

    int g = m_growBy;
    if (g == 0) {
        // Without a set step, the array grows by an eighth of its capacity, kept within 4..1024.
        // For example, capacity 100 grows by 12 to 112, or straight to n when n asks for more.
        g = m_capacity / 8;
        if (g < 4) g = 4;
        if (g > 1024) g = 1024;
    }
    long long grown = static_cast<long long>(m_capacity) + g;
    if (grown > INT_MAX) grown = INT_MAX;
    const int capacity = grown > n ? static_cast<int>(grown) : n;
    const size_t bytes = SlotBytes(capacity);
    if (bytes == 0) return -1;
    void** block = static_cast<void**>(std::realloc(m_data, bytes));
    if (!block) return -1;  // the old block is still ours and unchanged
    std::memset(block + m_capacity, 0, static_cast<size_t>(capacity - m_capacity) * sizeof(void*));
    m_data = block;
    m_capacity = capacity;
    return 0;
}

void SPtrArray::SetSizeInit(int initial, int growBy) {
    if (growBy != -1) m_growBy = growBy;
    if (initial > 0) m_initialSize = initial;
}

int SPtrArray::SetAtGrow(int i, void* p) {
    if (i < 0 || i == INT_MAX) return -1;
    // i + 1 cannot overflow because i == INT_MAX was rejected above. SetSize runs only when i lies
    // beyond the capacity.
    if (i >= m_capacity && SetSize(i + 1) < 0) return -1;
    m_data[i] = p;
    // Writing past the size extends it. Slots skipped over stay null from the zeroing done when
    // they were allocated.
    if (i >= m_size) m_size = i + 1;
    return 0;
}

int SPtrArray::Add(void* p) {
    const int index = m_size;
    return SetAtGrow(index, p) < 0 ? -1 : index;
}

void SPtrArray::FreeExtra() {
    if (m_capacity <= m_size) return;
    // An empty array frees its block outright, since SlotBytes(0) would report failure.
    if (m_size == 0) {
        SetSize(0);
        return;
    }
    void** block = static_cast<void**>(std::realloc(m_data, SlotBytes(m_size)));
    if (!block) return;  // keeping the larger block loses nothing
    m_data = block;
    m_capacity = m_size;
}

void SPtrArray::DropData() {
    // The block is not freed here, and the settings return to the values of a new array.
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_growBy = 0;
    m_initialSize = kDefaultInitialSize;
}

int SPtrArray::InsertAt(int i, void* p, int count) {
    if (i < 0 || count < 0) return -1;
    if (count == 0) return 0;
    // Room for the last stored slot: an index between size and capacity needs i + count,
    // not size + count.
    const long long end = static_cast<long long>(i > m_size ? i : m_size) + count;
    if (end > INT_MAX) return -1;
    if (SetSize(static_cast<int>(end)) < 0) return -1;
    // Example: with size 5, i 2 and count 3, end is 8, slots 2..4 move to 5..7 and the size
    // becomes 8. With i 7 instead, end is 9, slots 5 and 6 stay null and the size becomes i +
    // count = 9.
    if (i < m_size) {
        std::memmove(m_data + i + count, m_data + i,
                     static_cast<size_t>(m_size - i) * sizeof(void*));
        m_size += count;
    }
    for (int k = i; k < i + count; ++k) m_data[k] = p;
    if (i + count > m_size) m_size = i + count;
    return 0;
}

int SPtrArray::InsertAt(int i, const SPtrArray* other) {
    if (!other || i < 0) return -1;
    const int n = other->m_size;
    if (n == 0) return 0;
    // Inserting an array into itself moves the source: take the pointers first.
    void** source = other->m_data;
    void** snapshot = nullptr;
    if (other == this) {
        snapshot = static_cast<void**>(std::malloc(SlotBytes(n)));
        if (!snapshot) return -1;
        std::memcpy(snapshot, m_data, SlotBytes(n));
        source = snapshot;
    }
    // Null slots are inserted first, so the pointers are copied in only after a successful grow.
    // The snapshot is freed on both paths.
    const int rc = InsertAt(i, nullptr, n);
    if (rc == 0) std::memcpy(m_data + i, source, SlotBytes(n));
    std::free(snapshot);
    return rc;
}

void SPtrArray::RemoveAt(int i, int count) {
    if (count <= 0) return;
    const int after = m_size - (i + count);
    if (after > 0)
        std::memmove(m_data + i, m_data + i + count, static_cast<size_t>(after) * sizeof(void*));
    m_size -= count;
    std::memset(m_data + m_size, 0, static_cast<size_t>(count) * sizeof(void*));
}

int SPtrArray::Copy(const SPtrArray& other) {
    if (&other == this) return 0;
    const int n = other.m_size;
    if (n > 0) {
        if (SetSize(n) < 0) return -1;
        std::memcpy(m_data, other.m_data, SlotBytes(n));
    }
    if (m_size > n) std::memset(m_data + n, 0, static_cast<size_t>(m_size - n) * sizeof(void*));
    m_size = n;
    return 0;
}

int SPtrArray::Append(const SPtrArray& other) {
    const int first = m_size;
    const int n = other.m_size;
    if (n == 0) return first;
    if (static_cast<long long>(first) + n > INT_MAX) return -1;
    if (SetSize(first + n) < 0) return -1;
    std::memcpy(m_data + first, other.m_data,
                SlotBytes(n));  // other.m_data is fresh if other == this
    m_size = first + n;
    return first;
}

int SPtrArray::GetPtrIndex(const void* p) const {
    for (int i = 0; i < m_size; ++i) {
        if (m_data[i] == p) return i;
    }
    return -1;
}

void SPtrArray::Sort(CompareFn cmp) {
    if (m_size < 2) return;
    std::qsort(m_data, static_cast<size_t>(m_size), sizeof(void*), cmp);
}

int SPtrArray::SortInto(CompareFn cmp, SPtrArray* target) const {
    const int n = m_size;
    if (n < 2 || !target) return 0;
    // A target of another size is rebuilt with n as both its initial size and its step, so
    // SetAtGrow(n - 1) gives it exactly n slots and size n. With target == this the sizes match,
    // and the elements are sorted in place.
    if (target->m_size != n) {
        target->RemoveAll();
        target->SetSizeInit(n, n);
        if (target->SetAtGrow(n - 1, nullptr) < 0) return -1;
    }
    if (target != this) std::memcpy(target->m_data, m_data, SlotBytes(n));
    std::qsort(target->m_data, static_cast<size_t>(n), sizeof(void*), cmp);
    return 0;
}
