// CTaskEvent's allocation: events are cut one after the other from slabs of 256 KiB that
// each thread fills on its own, with no lock and no per-event bookkeeping. A slab is aligned
// on its size, so an event finds its slab's header from its own address; the header counts
// the slots not yet given back and the slab is released with the last. Empty slabs are kept
// for the next load, up to a limit.

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "Tracker/TaskEvent.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EVENT_SLABS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EVENT_SLABS_ASAN 1
#endif
#ifdef EVENT_SLABS_ASAN
#include <sanitizer/asan_interface.h>
#define EVENT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define EVENT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define EVENT_POISON(p, n) ((void)(p), (void)(n))
#define EVENT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kSlabBytes = 256u << 10;  // a power of two
constexpr size_t kHeader = 64;
constexpr size_t kPerSlab = (kSlabBytes - kHeader) / sizeof(CTaskEvent);
constexpr size_t kMaxKept = 256;  // empty slabs kept (64 MiB)

struct Slab {
    // Slots still to come back, plus one while a thread is filling the slab.
    std::atomic<size_t> owed;
};

char* SlotsOf(Slab* s) {
    return reinterpret_cast<char*>(s) + kHeader;
}

Slab* SlabOf(void* event) {
    return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(event) & ~(kSlabBytes - 1));
}

// Slabs are mapped eight at a time, 2 MiB aligned and marked for a huge page: the kernel then
// gives the memory of eight slabs in one fault instead of 512, where each fault is dear.
constexpr size_t kRegionBytes = 2u << 20;
constexpr size_t kSlabsPerRegion = kRegionBytes / kSlabBytes;

void* MapAligned(size_t bytes) {
    // Twice the size, then the unaligned ends given back.
    void* p = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (at + bytes - 1) & ~(bytes - 1);
    if (aligned > at) munmap(p, aligned - at);
    const uintptr_t tail = at + 2 * bytes - (aligned + bytes);
    if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
}

class CSlabStore {
  public:
    void* Get() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (!m_empty.empty()) {
                void* p = m_empty.back();
                m_empty.pop_back();
                return p;
            }
        }
        char* region = static_cast<char*>(MapAligned(kRegionBytes));
        if (!region) return nullptr;
        madvise(region, kRegionBytes, MADV_HUGEPAGE);  // a hint: without it, small pages
        std::lock_guard<std::mutex> guard(m_mutex);
        for (size_t i = kSlabsPerRegion; i-- > 1;) m_empty.push_back(region + i * kSlabBytes);
        return region;
    }
    void Put(void* slab) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_empty.size() < kMaxKept) {
                m_empty.push_back(slab);
                return;
            }
        }
        munmap(slab, kSlabBytes);
    }

  private:
    std::mutex m_mutex;
    std::vector<void*> m_empty;
};

CSlabStore& Store() {
    static CSlabStore* store = new CSlabStore;  // never destroyed: events may end during exit
    return *store;
}

void Release(Slab* s, size_t n) {
    if (s->owed.fetch_sub(n, std::memory_order_acq_rel) != n) return;
    EVENT_UNPOISON(s, kSlabBytes);
    Store().Put(s);
}

// The slab a thread is filling; its unused slots are given up when the thread ends.
struct ThreadSlab {
    Slab* slab = nullptr;
    size_t used = 0;
    ~ThreadSlab() {
        if (slab) Release(slab, kPerSlab - used + 1);
    }
};

thread_local ThreadSlab t_slab;

}  // namespace

void* CTaskEvent::operator new(std::size_t size) {
    if (size != sizeof(CTaskEvent)) return ::operator new(size);
    ThreadSlab& t = t_slab;
    if (!t.slab || t.used == kPerSlab) {
        Slab* s = static_cast<Slab*>(Store().Get());
        if (!s) throw std::bad_alloc();
        new (s) Slab;
        s->owed.store(kPerSlab + 1, std::memory_order_relaxed);
        EVENT_POISON(SlotsOf(s), kPerSlab * sizeof(CTaskEvent));
        if (t.slab) Release(t.slab, 1);  // full: only its events keep it
        t.slab = s;
        t.used = 0;
    }
    void* p = SlotsOf(t.slab) + t.used++ * sizeof(CTaskEvent);
    EVENT_UNPOISON(p, sizeof(CTaskEvent));
    return p;
}

void CTaskEvent::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size != sizeof(CTaskEvent)) {
        ::operator delete(p);
        return;
    }
    EVENT_POISON(p, sizeof(CTaskEvent));
    Release(SlabOf(p), 1);
}
